/*
 * Checks and settles the input of a community run before anything is solved. The local driver goes
 * through table check, settling and options check in that order, because settling can replace
 * values that the last check would refuse; the engine path uses the table check alone. The checks
 * change nothing, while settling writes into the caller's options.
 */
#include "community/solve/comm_run_checks.h"

#include <cmath>
#include <limits>

#include "community/comm_messages.h"
#include "core/link_table/link_table.h"
#include "core/settings/settings_report.h"
#include "host/status.h"

namespace {

constexpr int32_t kAlgorithmMultiLevel = 10;
constexpr int32_t kAlgorithmLabelPropagation = 11;
constexpr double kResolutionTolerance = 1e-8;

// The first entry is overwritten too: a list of 2.0 and 0.5 becomes the single value 1.0, not 2.0.
void use_one_resolution(CommOptions* options) {
  options->resolution_count = 1;
  options->resolutions[0] = 1.0;
}

bool ends_inside(const int32_t* ends, int64_t links, int32_t nodes) {
  for (int64_t i = 0; i < links; ++i)
    if (ends[i] < 0 || ends[i] >= nodes) return false;
  return true;
}

}  // namespace

int32_t CommRun_CheckTable(const GraphLinkTable* table, const CommOptions* options) {
  const int64_t links = table->link_count;
  if (links < 0 || table->node_count < 0 || links > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  if (links > 0 && (table->from == nullptr || table->to == nullptr)) return kStatusBadArgument;
  // Null columns get this far only when there are no links, and then neither is read. With 5 nodes
  // the accepted ends are 0 to 4.
  if (!ends_inside(table->from, links, table->node_count) || !ends_inside(table->to, links, table->node_count))
    return kStatusBadArgument;
  // The file mode is not settled yet at this point, so the algorithm tells whether the run will be
  // paged. Freeing needs the table's settings to reach its pool.
  const bool frees_columns = options->free_link_arrays != 0 && options->algorithm != kAlgorithmLabelPropagation;
  if (frees_columns && table->settings == nullptr) return kStatusBadArgument;
  return kStatusOk;
}

void CommRun_SettleOptions(CommOptions* options) {
  const GraphExtSettings* settings = options->settings;
  if (options->algorithm == kAlgorithmLabelPropagation) {
    const int32_t count = options->resolution_count;
    // A single resolution within 1e-8 of 1.0 is settled without a warning, and so is a count of 0.
    if (count > 1 || (count == 1 && std::fabs(options->resolutions[0] - 1.0) > kResolutionTolerance))
      Settings_Report(settings, kLevelWarning, HostCode(kMessageCommLabelPropagationResolution));
    use_one_resolution(options);
    options->file_mode = 0;
  } else {
    options->file_mode = 1;
  }
  if (options->size_limit == 0 && options->diameter_limit == 0) return;
  // Label propagation already has one resolution by now, so this warning can only concern the
  // other algorithms.
  if (options->resolution_count > 1) {
    Settings_Report(settings, kLevelWarning, HostCode(kMessageCommLimitOneResolution));
    use_one_resolution(options);
  }
  if (options->community_links != 0) {
    Settings_Report(settings, kLevelWarning, HostCode(kMessageCommLimitNoCommunityLinks));
    options->community_links = 0;
  }
}

int32_t CommRun_CheckOptions(const CommOptions* options) {
  // Above 20 the solve would read past the resolutions; at 0 it would store no level.
  if (options->resolution_count < 1 || options->resolution_count > kCommMaxResolutions) return kStatusBadArgument;
  if (options->pass_limit < 1) return kStatusBadArgument;
  if (options->algorithm != kAlgorithmMultiLevel && options->algorithm != kAlgorithmLabelPropagation)
    return kStatusBadArgument;
  return kStatusOk;
}
