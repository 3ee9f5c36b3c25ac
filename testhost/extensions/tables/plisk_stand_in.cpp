#include "testhost/extensions/tables/plisk_stand_in.h"

#include <cstdlib>
#include <cstring>

#include "host/wide_str.h"
#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr uint32_t kSerialMark = 0x4b534c50u;  // "PLSK"
constexpr uint64_t kHandleMark = 0x6b73696c70ULL;

int32_t misuse(const std::string& what) {
  record_misuse("plisk: " + what);
  return kBadArgument;
}

// The byte form: mark, name, label, columns (type, length, name), rows of
// cells in column order (texts as length and units), zeros to a multiple of 8.
class Writer {
 public:
  void word(uint32_t value) { put(&value, 4); }
  void text(const std::u16string& text) {
    // The length counts UTF-16 units, not bytes, and no terminator is written: a text of 2 units
    // takes 4 + 4 bytes.
    word(static_cast<uint32_t>(text.size()));
    put(text.data(), 2 * text.size());
  }
  void number(double value) { put(&value, 8); }
  std::vector<uint8_t> finish() {
    // Rounds the size up to a multiple of 8: 20 bytes become 27 / 8 * 8 = 24, while 24 stay 24.
    // The buffer is then moved out, so a writer is good for one finish.
    bytes_.resize((bytes_.size() + 7) / 8 * 8, 0);
    return std::move(bytes_);
  }

 private:
  void put(const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<uint8_t> bytes_;
};

class Reader {
 public:
  Reader(const void* bytes, int64_t length) : p_(static_cast<const uint8_t*>(bytes)), left_(length) {}
  bool word(uint32_t* value) { return get(value, 4); }
  bool text(std::u16string* text) {
    uint32_t units = 0;
    // The product is taken in 64 bits and cannot wrap for a 32-bit count. Testing it before the
    // resize keeps a false length from asking for a huge string.
    if (!word(&units) || int64_t{2} * units > left_) return false;
    text->resize(units);
    return get(text->data(), 2 * static_cast<int64_t>(units));
  }
  bool number(double* value) { return get(value, 8); }

 private:
  bool get(void* out, int64_t size) {
    // A read that does not fit fails before anything is copied or the position moves.
    if (size > left_) return false;
    std::memcpy(out, p_, static_cast<std::size_t>(size));
    p_ += size;
    left_ -= size;
    return true;
  }
  const uint8_t* p_;
  int64_t left_;
};

// Parses in the order serialise_slot writes. On false the table may be partly filled, so the
// caller must discard it. Bytes after the last row are not examined, which lets the padding zeros
// through.
bool read_table(const void* bytes, int64_t length, PliskStandIn::Table* table) {
  Reader in(bytes, length);
  uint32_t mark = 0;
  uint32_t columns = 0;
  uint32_t rows = 0;
  if (!in.word(&mark) || mark != kSerialMark || !in.text(&table->name) || !in.text(&table->label) ||
      !in.word(&columns) || columns > 1024)
    return false;
  for (uint32_t c = 0; c < columns; ++c) {
    PliskStandIn::Column column;
    uint32_t type = 0;
    uint32_t width = 0;
    if (!in.word(&type) || !in.word(&width) || !in.text(&column.name)) return false;
    // The type decides how the column's cells are read below, so an unknown one has to end the
    // parse here.
    if (type != kPliskColumnText && type != kPliskColumnDouble) return false;
    column.type = static_cast<int32_t>(type);
    column.length = static_cast<int32_t>(width);
    table->columns.push_back(std::move(column));
  }
  if (!in.word(&rows)) return false;
  for (uint32_t r = 0; r < rows; ++r) {
    std::vector<PliskStandIn::Cell> row;
    for (const auto& column : table->columns) {
      if (column.type == kPliskColumnText) {
        std::u16string text;
        if (!in.text(&text)) return false;
        row.emplace_back(std::move(text));
      } else {
        double value = 0.0;
        if (!in.number(&value)) return false;
        row.emplace_back(value);
      }
    }
    table->rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace

struct PliskStandIn::Service : PliskTableService {
  PliskStandIn* owner;
};

// Callers hold this as an opaque PliskTable pointer made by reinterpret_cast, so the mark is what
// tells a handle from other memory.
struct PliskStandIn::Handle {
  uint64_t mark;
  PliskStandIn* owner;
  bool dropped;
  Table table;
  std::vector<Cell> pending;  // the row being filled
};

PliskStandIn::PliskStandIn() : handles_(this, "plisk") {}
// Defined here because the unique_ptr members need the complete Service and Handle types to delete
// them.
PliskStandIn::~PliskStandIn() = default;

HostExtension* PliskStandIn::load() {
  HostExtension* table = handles_.load(sizeof(PliskExtension));
  if (table != nullptr) plisk_of(table)->open_table_service = open_slot;
  return table;
}

const PliskStandIn::Table* PliskStandIn::table(const PliskTable* handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Compares addresses without reading through the caller's pointer, so an unknown pointer just
  // finds no match. Dropped tables are found too.
  for (const auto& t : tables_)
    if (reinterpret_cast<const PliskTable*>(t.get()) == handle) return &t->table;
  return nullptr;
}

PliskStandIn::Service* PliskStandIn::service_of(PliskTableService* service) {
  return static_cast<Service*>(service);
}

PliskStandIn::Handle* PliskStandIn::handle_of(PliskTable* table) {
  auto* handle = reinterpret_cast<Handle*>(table);
  if (handle == nullptr || handle->mark != kHandleMark || handle->dropped) {
    misuse("call on something that is not a live table");
    return nullptr;
  }
  return handle;
}

PliskStandIn::Handle* PliskStandIn::add_table(Table table) {
  auto handle = std::make_unique<Handle>();
  handle->mark = kHandleMark;
  handle->owner = this;
  handle->dropped = false;
  handle->table = std::move(table);
  std::lock_guard<std::mutex> lock(mutex_);
  tables_.push_back(std::move(handle));
  // The vector may move its unique_ptrs as it grows, but the handle itself stays where it is, so
  // the pointer given out remains valid.
  return tables_.back().get();
}

PliskTableService* PliskStandIn::open_slot(PliskExtension* extension, const PliskServiceSpec* spec) {
  auto* self = static_cast<PliskStandIn*>(ExtensionHandles::service_of(&extension->head, "plisk"));
  if (self == nullptr) return nullptr;
  if (spec == nullptr || spec->version != 1) {
    misuse("table service asked without the description 1");
    return nullptr;
  }
  int32_t code = 0;
  if (self->faults_.next_call_fails(&code)) return nullptr;
  auto service = std::make_unique<Service>();
  std::memset(static_cast<PliskTableService*>(service.get()), 0, sizeof(PliskTableService));
  service->owner = self;
  service->create_table = create_table_slot;
  service->add_column = add_column_slot;
  service->drop_table = drop_table_slot;
  service->set_text = set_text_slot;
  service->set_double = set_double_slot;
  service->append_row = append_row_slot;
  service->serialise = serialise_slot;
  service->allocate = allocate_slot;
  service->free = free_slot;
  service->rebuild = rebuild_slot;
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->services_.push_back(std::move(service));
  return self->services_.back().get();
}

PliskTable* PliskStandIn::create_table_slot(PliskTableService* service, const char16_t* name, const char16_t* label) {
  PliskStandIn* self = service_of(service)->owner;
  int32_t code = 0;
  // A null name or label answers null without a ledger entry and without reaching the fault check.
  if (name == nullptr || label == nullptr || self->faults_.next_call_fails(&code)) return nullptr;
  Table table;
  table.name = std::u16string(name, static_cast<std::size_t>(WideStr_Length(name)));
  table.label = std::u16string(label, static_cast<std::size_t>(WideStr_Length(label)));
  return reinterpret_cast<PliskTable*>(self->add_table(std::move(table)));
}

int32_t PliskStandIn::add_column_slot(PliskTable* table, const char16_t* name, int32_t type, int32_t length) {
  Handle* h = handle_of(table);
  if (h == nullptr) return kBadArgument;
  if (name == nullptr || (type != kPliskColumnText && type != kPliskColumnDouble) || length < 0)
    return misuse("bad column");
  // Stored rows have a cell for each column known when they were appended, so a later column would
  // leave them short.
  if (!h->table.rows.empty()) return misuse("column added after the first row");
  int32_t code = 0;
  if (h->owner->faults_.next_call_fails(&code)) return code;
  h->table.columns.push_back({std::u16string(name, static_cast<std::size_t>(WideStr_Length(name))), type, length});
  // Adding a column resets the whole pending row, so cells set earlier are lost. Cell{} is an
  // empty text, which is why double columns get 0.0 below: serialise_slot picks the byte form from
  // the kind of the cell, read_table from the column type, and the two must agree.
  h->pending.assign(h->table.columns.size(), Cell{});
  for (std::size_t c = 0; c < h->table.columns.size(); ++c)
    if (h->table.columns[c].type == kPliskColumnDouble) h->pending[c] = 0.0;
  return 0;
}

int32_t PliskStandIn::drop_table_slot(PliskTable* table) {
  Handle* h = handle_of(table);
  if (h == nullptr) return kBadArgument;
  // Only flagged: table() still shows the contents, while handle_of refuses further calls.
  h->dropped = true;
  return 0;
}

int32_t PliskStandIn::set_text_slot(PliskTable* table, int32_t column, const char16_t* text) {
  Handle* h = handle_of(table);
  if (h == nullptr) return kBadArgument;
  if (column < 0 || column >= static_cast<int32_t>(h->table.columns.size()) || text == nullptr ||
      h->table.columns[column].type != kPliskColumnText)
    return misuse("text cell of no text column");
  std::u16string value(text, static_cast<std::size_t>(WideStr_Length(text)));
  // The column length is a limit in UTF-16 units. With length 3 a text of 3 units fits, and one of
  // 4 is refused and leaves the pending cell as it was.
  if (value.size() > static_cast<std::size_t>(h->table.columns[column].length)) return misuse("text past its column");
  h->pending[column] = std::move(value);
  return 0;
}

int32_t PliskStandIn::set_double_slot(PliskTable* table, int32_t column, double value) {
  Handle* h = handle_of(table);
  if (h == nullptr) return kBadArgument;
  if (column < 0 || column >= static_cast<int32_t>(h->table.columns.size()) ||
      h->table.columns[column].type != kPliskColumnDouble)
    return misuse("double cell of no double column");
  h->pending[column] = value;
  return 0;
}

int32_t PliskStandIn::append_row_slot(PliskTable* table) {
  Handle* h = handle_of(table);
  if (h == nullptr) return kBadArgument;
  if (h->table.columns.empty()) return misuse("row of a table without columns");
  // The pending row is copied and stays filled, so a cell not set again carries its value into the
  // next row. Setting 1.0 once and appending twice gives two rows with 1.0.
  h->table.rows.push_back(h->pending);
  return 0;
}

int32_t PliskStandIn::serialise_slot(PliskTable* table, void** bytes, int64_t* length) {
  Handle* h = handle_of(table);
  if (h == nullptr) return kBadArgument;
  if (bytes == nullptr || length == nullptr) return misuse("serialise without outputs");
  int32_t code = 0;
  if (h->owner->faults_.next_call_fails(&code)) return code;
  Writer out;
  out.word(kSerialMark);
  out.text(h->table.name);
  out.text(h->table.label);
  out.word(static_cast<uint32_t>(h->table.columns.size()));
  for (const auto& column : h->table.columns) {
    out.word(static_cast<uint32_t>(column.type));
    out.word(static_cast<uint32_t>(column.length));
    out.text(column.name);
  }
  out.word(static_cast<uint32_t>(h->table.rows.size()));
  for (const auto& row : h->table.rows)
    for (const Cell& cell : row) {
      if (const auto* text = std::get_if<std::u16string>(&cell)) out.text(*text);
      else out.number(std::get<double>(cell));
    }
  const std::vector<uint8_t> serial = out.finish();
  // The size is never zero: even without columns and rows there are the mark, two empty texts and
  // two counts, 20 bytes padded to 24.
  void* block = std::malloc(serial.size());
  if (block == nullptr) return static_cast<int32_t>(0x803fc002u);
  std::memcpy(block, serial.data(), serial.size());
  // Counted only once the block exists. The outputs are written last, so a failed call leaves them
  // untouched.
  ++h->owner->live_blocks_;
  *bytes = block;
  *length = static_cast<int64_t>(serial.size());
  return 0;
}

void* PliskStandIn::allocate_slot(PliskTableService* service, int64_t length) {
  PliskStandIn* self = service_of(service)->owner;
  int32_t code = 0;
  if (length <= 0 || self->faults_.next_call_fails(&code)) return nullptr;
  void* block = std::malloc(static_cast<std::size_t>(length));
  if (block != nullptr) ++self->live_blocks_;
  return block;
}

int32_t PliskStandIn::free_slot(PliskTableService* service, void* bytes) {
  PliskStandIn* self = service_of(service)->owner;
  if (bytes == nullptr) return misuse("free of nothing");
  // Blocks from serialise_slot and allocate_slot both come from malloc and share one count, so
  // this slot releases either kind.
  std::free(bytes);
  --self->live_blocks_;
  return 0;
}

PliskTable* PliskStandIn::rebuild_slot(PliskTableService* service, const void* bytes, int64_t length) {
  PliskStandIn* self = service_of(service)->owner;
  Table table;
  // The table holds copies, so the bytes remain the caller's to free. Malformed bytes give null
  // without a ledger entry, and the half-read local table is discarded.
  if (bytes == nullptr || !read_table(bytes, length, &table)) return nullptr;
  return reinterpret_cast<PliskTable*>(self->add_table(std::move(table)));
}

}  // namespace testhost
