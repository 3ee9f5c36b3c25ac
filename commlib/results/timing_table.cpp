/*
 * Loads the table service and fills a table through it. Columns are declared first; then each row
 * is built by setting its three cells and appending it. The times are summed before the first row,
 * since each relative time needs the total.
 */
#include "commlib/results/timing_table.h"

#include <cstring>

#include "host/host_kernel.h"

namespace {

// Indexed by the same row number as the caller's times, so both must keep the same task order.
const char16_t* const kTaskNames[kCommTasks] = {
    u"Grid Setup",
    u"Read Link Data",
    u"Update Node Label",
    u"Gather Community Ids",
    u"Compute Number of Nodes in Communities",
    u"Reset Number of Nodes in Communities",
    u"Find Connected Components",
    u"Compute Modularity",
    u"Recursive Run",
};

// These positions must match the order of the add_column calls.
constexpr int32_t kTaskColumn = 0;
constexpr int32_t kTimeColumn = 1;
constexpr int32_t kRelTimeColumn = 2;
constexpr int32_t kTaskTextLength = 128;

// Copying the bits keeps the exact pattern, which a numeric conversion would not.
double missing_value() {
  double value;
  const uint64_t bits = kTimingMissingBits;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

PliskTableService* openTimingService() {
  HostExtension* plisk = host_load_extension(kPliskName, nullptr);
  if (plisk == nullptr) return nullptr;
  PliskServiceSpec spec{};
  spec.version = 1;
  return plisk_of(plisk)->open_table_service(plisk_of(plisk), &spec);
}

PliskTable* buildTimingTable(PliskTableService* service, const double (&times)[kCommTasks]) {
  PliskTable* table = service->create_table(service, u"Timing", u"Timing");
  if (table == nullptr) return nullptr;
  if (service->add_column(table, u"Task", kPliskColumnText, kTaskTextLength) != 0 ||
      service->add_column(table, u"Time", kPliskColumnDouble, 0) != 0 ||
      service->add_column(table, u"RelTime", kPliskColumnDouble, 0) != 0) {
    service->drop_table(table);
    return nullptr;
  }
  double total = 0.0;
  for (double t : times) total += t;
  for (int32_t row = 0; row < kCommTasks; ++row) {
    service->set_text(table, kTaskColumn, kTaskNames[row]);
    service->set_double(table, kTimeColumn, times[row]);
    // Times of 3 and 1 give 0.75 and 0.25; a zero total would otherwise divide by zero.
    service->set_double(table, kRelTimeColumn, total > 0.0 ? times[row] / total : missing_value());
    service->append_row(table);
  }
  return table;
}
