// The stand-in for the host's grid extension "wenzo": the start of a grid
// process (with a switch that makes it refuse on chosen ranks), the
// information items the grid roles ask for, and this process's input rows,
// given by the test or read from a text file: from label, to label and, as
// the layout asks, a weight and a link key, one row per line. Rows are packed
// as from label, to label (zero-padded), the weight at the next multiple of 8,
// then the key; the row width is a multiple of 8. The output tables go to a
// recorder (wenzo_tables.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/wenzo.h"
#include "testhost/extensions/base/extension_handles.h"
#include "testhost/extensions/grid/wenzo_tables.h"

namespace testhost {

class WenzoStandIn {
 public:
  WenzoStandIn();

  HostExtension* load();
  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }

  // The start refuses (answers 1) on this rank.
  void fail_start_on_rank(int32_t rank);
  int64_t starts() const { return starts_.load(); }
  // Item 6's worker count, item 22's rows per read and item 39's flag and name.
  void set_default_threads(int32_t threads) { process_.default_threads = threads; }
  void set_rows_per_read(int32_t rows) { rows_per_read_ = rows; }
  void set_engine(bool flag, const char* name);

  struct InputLayout {
    int32_t from_width = 8;
    int32_t to_width = 8;
    bool weights = false;
    bool keys = false;
  };
  struct Row {
    std::string from;
    std::string to;
    double weight = 1.0;
    uint64_t key = 0;
  };
  // False for a label wider than its column.
  bool set_input(const InputLayout& layout, const std::vector<Row>& rows);
  // False for a file that cannot be read or a line that is no row, with the
  // reason in why when given: the system's for the file, else "line L: "
  // and what is wrong (a label wider than its column, a missing or
  // unreadable field, a field past the last column). A weight is a number as
  // strtod reads it, or "missing" for the missing value; blank lines are
  // skipped.
  bool load_input(const InputLayout& layout, const std::string& path, std::string* why = nullptr);
  // The k-th read from now (1 = the next) reports a failure; 0 disarms.
  void fail_read_at(int64_t k) { fail_read_at_ = k == 0 ? 0 : reads_.load() + k; }
  int64_t reads() const { return reads_.load(); }
  int32_t row_width() const { return table_.row_width; }

  // The output tables this process wrote.
  WenzoTableRecorder& output() { return output_; }

 private:
  static WenzoStandIn* service_of(WenzoExtension* extension);
  static const void* item_slot(WenzoExtension* extension, int32_t item);
  static int32_t start_slot(WenzoExtension* extension, CommEngineInterface* record, int32_t rank, HostGrid* grid);
  static const void* describe_slot(WenzoExtension* extension, int32_t code, const void* definition);
  static int32_t read_rows_slot(WenzoExtension* extension, void* buffer, int32_t rows, int32_t zero, int32_t* status);
  static int32_t stage_slot(WenzoExtension* extension, int32_t stage, int32_t table);
  static int32_t write_slot(WenzoExtension* extension, const void* buffer, int64_t bytes);
  static int32_t write_request_slot(WenzoExtension* extension, const WenzoTableDefinition* request);

  ExtensionHandles handles_;
  std::mutex mutex_;
  std::set<int32_t> failing_ranks_;
  std::atomic<int64_t> starts_{0};
  WenzoProcessInfo process_{};
  int32_t rows_per_read_ = -1;
  WenzoEngineInfo engine_{};
  WenzoTableInfo table_{};
  std::vector<WenzoColumn> columns_;
  std::vector<uint8_t> rows_;  // packed
  int64_t next_row_ = 0;
  std::atomic<int64_t> reads_{0};
  std::atomic<int64_t> fail_read_at_{0};
  WenzoTableRecorder output_;
};

}  // namespace testhost
