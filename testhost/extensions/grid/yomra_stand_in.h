// The stand-in for the host's row-store extension "yomra". A store takes one
// cursor, opened with {row width, 100000, 13}; rows are appended through it
// and read back by number. A store is used by one thread at a time; a call
// on a closed store, a second cursor, a foreign object or two threads in one
// store at once is recorded as a misuse. Switches fail the k-th store or
// cursor opening, the k-th append or the k-th read.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/yomra.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

class YomraStandIn {
 public:
  YomraStandIn();
  ~YomraStandIn();
  YomraStandIn(const YomraStandIn&) = delete;
  YomraStandIn& operator=(const YomraStandIn&) = delete;

  HostExtension* load();
  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  // Stores opened and not closed.
  int64_t live_stores() const { return live_stores_.load(); }
  int64_t stores_opened() const { return stores_opened_.load(); }

  // A failing opening (store or cursor) answers null; a failing append or
  // read answers the code and changes nothing.
  CallFaults& open_faults() { return open_faults_; }
  CallFaults& append_faults() { return append_faults_; }
  CallFaults& read_faults() { return read_faults_; }

 private:
  struct Store;
  struct Cursor;
  class Use;
  static Store* store_of(YomraStore* store, const char* call);
  static Cursor* cursor_of(YomraCursor* cursor, const char* call);

  static YomraStore* open_store_slot(YomraExtension* extension);
  static int32_t close_slot(YomraStore* store);
  static YomraCursor* open_cursor_slot(YomraStore* store, const YomraCursorSpec* spec);
  static int32_t append_slot(YomraCursor* cursor, const void* row);
  static int64_t row_count_slot(YomraCursor* cursor);
  static int32_t read_rows_slot(YomraCursor* cursor, int64_t first, int64_t count, void* buffer);

  ExtensionHandles handles_;
  CallFaults open_faults_;
  CallFaults append_faults_;
  CallFaults read_faults_;
  std::atomic<int64_t> live_stores_{0};
  std::atomic<int64_t> stores_opened_{0};
  std::mutex mutex_;
  std::vector<Store*> stores_;  // closed ones stay until the stand-in goes
};

}  // namespace testhost
