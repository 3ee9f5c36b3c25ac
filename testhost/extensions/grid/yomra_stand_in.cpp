#include "testhost/extensions/grid/yomra_stand_in.h"

#include <cstring>
#include <string>

#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr uint64_t kStoreMark = 0x65726f74736d6f79ULL;   // "yomstore"
constexpr uint64_t kCursorMark = 0x7275636d6f79ULL;      // "yomcur"
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr char kExtension[] = "yomra";
// Wider rows than any grid input uses are taken for a wrong width word.
constexpr int32_t kWidestRow = 4096;

int32_t misuse(const std::string& what) {
  record_misuse(std::string("yomra: ") + what);
  return kBadArgument;
}

}  // namespace

// Derives from the host's record, so the pointer a caller holds can be cast back to reach the
// private fields behind it; the mark tells whether it really is one of these.
struct YomraStandIn::Cursor : YomraCursor {
  uint64_t mark;
  struct Store* store;
};

struct YomraStandIn::Store : YomraStore {
  uint64_t mark;
  YomraStandIn* owner;
  bool closed;
  bool has_cursor;
  int32_t row_width;
  std::atomic<int32_t> users{0};
  std::vector<uint8_t> rows;
  // Part of the store, so the cursor lives exactly as long and its pointer back to the store stays
  // valid.
  Cursor cursor;
};

// Marks a store busy for one call: a second thread inside it is a misuse.
class YomraStandIn::Use {
 public:
  explicit Use(Store* store) : store_(store) {
    // fetch_add answers the former count, so the second thread gets 1 and is recorded. Nothing is
    // blocked: the call goes on regardless.
    if (store_->users.fetch_add(1) != 0) misuse("two threads in one store at once");
  }
  ~Use() { store_->users.fetch_sub(1); }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  Store* store_;
};

YomraStandIn::YomraStandIn() : handles_(this, kExtension) {}

YomraStandIn::~YomraStandIn() {
  // Frees closed and open stores alike, so no store or cursor may be used after this.
  for (Store* store : stores_) delete store;
}

HostExtension* YomraStandIn::load() {
  HostExtension* table = handles_.load(sizeof(YomraExtension));
  if (table != nullptr) yomra_of(table)->open_store = open_store_slot;
  return table;
}

YomraStandIn::Store* YomraStandIn::store_of(YomraStore* store, const char* call) {
  auto* record = static_cast<Store*>(store);
  if (record == nullptr || record->mark != kStoreMark) {
    misuse(std::string(call) + " on something that is not a store");
    return nullptr;
  }
  if (record->closed) {
    misuse(std::string(call) + " on a closed store");
    return nullptr;
  }
  return record;
}

YomraStandIn::Cursor* YomraStandIn::cursor_of(YomraCursor* cursor, const char* call) {
  auto* record = static_cast<Cursor*>(cursor);
  if (record == nullptr || record->mark != kCursorMark) {
    misuse(std::string(call) + " on something that is not a cursor");
    return nullptr;
  }
  // Reading the flag is possible because closing a store does not free it.
  if (record->store->closed) {
    misuse(std::string(call) + " through the cursor of a closed store");
    return nullptr;
  }
  return record;
}

YomraStore* YomraStandIn::open_store_slot(YomraExtension* extension) {
  auto* self = static_cast<YomraStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return nullptr;
  int32_t code = 0;
  // Asked before anything is allocated, so a failed open leaves the counts and the list unchanged.
  if (self->open_faults_.next_call_fails(&code)) return nullptr;
  // The braces zero the fields without initializers, among them closed, has_cursor and row_width.
  auto* store = new Store{};
  store->close = close_slot;
  store->open_cursor = open_cursor_slot;
  store->mark = kStoreMark;
  store->owner = self;
  store->cursor.mark = kCursorMark;
  store->cursor.store = store;
  store->cursor.append = append_slot;
  store->cursor.row_count = row_count_slot;
  store->cursor.read_rows = read_rows_slot;
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->stores_.push_back(store);
  ++self->live_stores_;
  ++self->stores_opened_;
  return store;
}

int32_t YomraStandIn::close_slot(YomraStore* store) {
  Store* record = store_of(store, "close");
  if (record == nullptr) return kBadArgument;
  Use use(record);
  record->closed = true;
  // Assigning a fresh vector gives the rows' memory back, which clear() need not do; the record
  // itself stays.
  record->rows = std::vector<uint8_t>{};
  --record->owner->live_stores_;
  return 0;
}

YomraCursor* YomraStandIn::open_cursor_slot(YomraStore* store, const YomraCursorSpec* spec) {
  Store* record = store_of(store, "open cursor");
  if (record == nullptr) return nullptr;
  Use use(record);
  int32_t code = 0;
  // Shares its counter with the opening of stores, so both kinds of call count towards the same
  // armed failure.
  if (record->owner->open_faults_.next_call_fails(&code)) return nullptr;
  if (record->has_cursor) {
    misuse("second cursor on one store");
    return nullptr;
  }
  // The width must lie between 1 and 4096. Refusing 0 here also protects the divisions by
  // row_width in the row count and the read, as a cursor is handed out only after this check.
  if (spec == nullptr || spec->row_width <= 0 || spec->row_width > kWidestRow ||
      spec->rows_per_block != kYomraRowsPerBlock || spec->kind != kYomraFixedRows) {
    misuse("cursor not opened with {row width, 100000, 13}");
    return nullptr;
  }
  // Set only on success, so a refused open can be tried again. It is not reset, which limits a
  // store to one cursor for its whole life.
  record->has_cursor = true;
  record->row_width = spec->row_width;
  return &record->cursor;
}

int32_t YomraStandIn::append_slot(YomraCursor* cursor, const void* row) {
  Cursor* record = cursor_of(cursor, "append");
  if (record == nullptr) return kBadArgument;
  Store* store = record->store;
  Use use(store);
  int32_t code = 0;
  if (store->owner->append_faults_.next_call_fails(&code)) return code;
  if (row == nullptr) return misuse("append without a row");
  const auto* bytes = static_cast<const uint8_t*>(row);
  // The call carries no length, so the caller's row must hold at least row_width bytes.
  store->rows.insert(store->rows.end(), bytes, bytes + store->row_width);
  return 0;
}

int64_t YomraStandIn::row_count_slot(YomraCursor* cursor) {
  Cursor* record = cursor_of(cursor, "row count");
  // There is no code to answer with here, so a misuse looks like an empty store to the caller and
  // shows only in the ledger.
  if (record == nullptr) return 0;
  Use use(record->store);
  return static_cast<int64_t>(record->store->rows.size()) / record->store->row_width;
}

int32_t YomraStandIn::read_rows_slot(YomraCursor* cursor, int64_t first, int64_t count, void* buffer) {
  Cursor* record = cursor_of(cursor, "read");
  if (record == nullptr) return kBadArgument;
  Store* store = record->store;
  Use use(store);
  int32_t code = 0;
  if (store->owner->read_faults_.next_call_fails(&code)) return code;
  const int64_t width = store->row_width;
  const int64_t held = static_cast<int64_t>(store->rows.size()) / width;
  // Subtracting avoids the overflow that first + count could cause. With 10 rows held, first 8
  // allows a count of 2 but not 3, and first 10 allows only 0.
  if (buffer == nullptr || first < 0 || count < 0 || first > held || count > held - first)
    return misuse("read of rows the store does not hold, or without a buffer");
  // An empty store's data() may be null, which memcpy must not be given even for 0 bytes.
  if (count > 0) std::memcpy(buffer, store->rows.data() + first * width, static_cast<std::size_t>(count * width));
  return 0;
}

}  // namespace testhost
