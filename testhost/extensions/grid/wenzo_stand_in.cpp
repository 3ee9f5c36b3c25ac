/*
 * Serves a function table for "wenzo" whose slots answer from state set on the object that owns
 * it. load() fills the table, and each slot finds its object again through service_of. Input
 * enters through set_input, directly or by way of load_input, which builds the column list and a
 * packed row buffer; describe_slot and item_slot give their layout, and read_rows_slot hands out
 * the rows from a position that the next set_input rewinds. The output slots only pass their
 * arguments on to the recorder, which has its own lock.
 */
#include "testhost/extensions/grid/wenzo_stand_in.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/util/missing_value.h"
#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

WenzoStandIn::WenzoStandIn() : handles_(this, "wenzo") {
  process_.default_threads = 2;
  // This field is separate from rows_per_read_, which item_slot serves as an item of its own;
  // set_rows_per_read changes that one and leaves the 1000 here.
  process_.rows_per_read = 1000;
}

HostExtension* WenzoStandIn::load() {
  HostExtension* table = handles_.load(sizeof(WenzoExtension));
  if (table == nullptr) return nullptr;
  WenzoExtension* wenzo = wenzo_of(table);
  wenzo->item = item_slot;
  wenzo->describe = describe_slot;
  wenzo->start = start_slot;
  wenzo->read_rows = read_rows_slot;
  wenzo->stage = stage_slot;
  wenzo->write = write_slot;
  wenzo->write_request = write_request_slot;
  return table;
}

void WenzoStandIn::fail_start_on_rank(int32_t rank) {
  std::lock_guard<std::mutex> lock(mutex_);
  failing_ranks_.insert(rank);
}

void WenzoStandIn::set_engine(bool flag, const char* name) {
  engine_ = WenzoEngineInfo{};
  engine_.flag = flag ? 1 : 0;
  // The record was just zeroed and its last byte is not copied into, so the name stays
  // zero-terminated; a longer name is cut.
  std::strncpy(engine_.name, name, sizeof engine_.name - 1);
}

WenzoStandIn* WenzoStandIn::service_of(WenzoExtension* extension) {
  return static_cast<WenzoStandIn*>(ExtensionHandles::service_of(&extension->head, "wenzo"));
}

// The answers point into this object, so a caller that keeps one sees later changes by the
// setters. A kept column pointer does not outlast the next set_input, which rebuilds the vector.
const void* WenzoStandIn::item_slot(WenzoExtension* extension, int32_t item) {
  WenzoStandIn* self = service_of(extension);
  if (self == nullptr) return nullptr;
  switch (item) {
    case kWenzoItemProcess:
      return &self->process_;
    case kWenzoItemRowsPerRead:
      return &self->rows_per_read_;
    case kWenzoItemEngine:
      return &self->engine_;
    case kWenzoItemColumns:
      // The first column heads a list linked through next. Before any input is set the answer is
      // null, and that is no misuse.
      return self->columns_.empty() ? nullptr : &self->columns_[0];
    default:
      record_misuse("wenzo item the stand-in does not know");
      return nullptr;
  }
}

namespace {

// Rounds a byte count up to a multiple of 8: 11 gives 18 / 8 * 8 = 16, and 16 stays 16.
int32_t aligned8(int32_t bytes) { return (bytes + 7) / 8 * 8; }

WenzoColumn column(const char16_t* name, int32_t offset, int32_t width, int32_t type) {
  WenzoColumn c{};
  c.offset = offset;
  c.width = width;
  c.type = type;
  // At most 31 units are copied and the rest of a longer name is dropped; the zeros after them
  // come from the initialized record.
  for (int32_t i = 0; name[i] != 0 && i < 31; ++i) c.name[i] = name[i];
  return c;
}

}  // namespace

// Lays out the columns, then packs the rows. With label widths 5 and 6, a weight and a key, the
// labels end at 11, the weight sits at 16, the key at 24, and the row is 32 bytes wide.
bool WenzoStandIn::set_input(const InputLayout& layout, const std::vector<Row>& rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  columns_.clear();
  columns_.push_back(column(u"from", 0, layout.from_width, kWenzoColumnText));
  columns_.push_back(column(u"to", layout.from_width, layout.to_width, kWenzoColumnText));
  int32_t end = layout.from_width + layout.to_width;
  if (layout.weights) {
    columns_.push_back(column(u"weight", aligned8(end), 8, kWenzoColumnDouble));
    end = aligned8(end) + 8;
  }
  if (layout.keys) {
    columns_.push_back(column(u"key", aligned8(end), 8, kWenzoColumnKey));
    end = aligned8(end) + 8;
  }
  // The links are set only once all columns are in, because a push_back may move the elements and
  // leave earlier pointers dangling. The last column keeps its null next.
  for (std::size_t c = 0; c + 1 < columns_.size(); ++c) columns_[c].next = &columns_[c + 1];
  table_ = WenzoTableInfo{};
  table_.row_width = aligned8(end);
  // Filling with zeros supplies the padding behind short labels and between columns. A label as
  // wide as its column has no zero after it.
  rows_.assign(rows.size() * static_cast<std::size_t>(table_.row_width), 0);
  next_row_ = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    // The former input is already replaced at this point, so a false answer does not bring it
    // back.
    if (row.from.size() > static_cast<std::size_t>(layout.from_width) ||
        row.to.size() > static_cast<std::size_t>(layout.to_width))
      return false;
    uint8_t* at = rows_.data() + r * static_cast<std::size_t>(table_.row_width);
    std::memcpy(at, row.from.data(), row.from.size());
    std::memcpy(at + layout.from_width, row.to.data(), row.to.size());
    for (const WenzoColumn& c : columns_) {
      if (c.type == kWenzoColumnDouble) std::memcpy(at + c.offset, &row.weight, 8);
      if (c.type == kWenzoColumnKey) std::memcpy(at + c.offset, &row.key, 8);
    }
  }
  return true;
}

namespace {

// A weight as strtod reads it ("nan" and "inf" too), or "missing" for the missing value.
bool read_weight(const std::string& token, double* weight) {
  if (token == "missing") {
    *weight = MissingValue();
    return true;
  }
  char* end = nullptr;
  *weight = std::strtod(token.c_str(), &end);
  // At least one character must be read and none left over, so "1.5x" is refused although strtod
  // reads 1.5 from it.
  return end != token.c_str() && *end == '\0';
}

bool read_key(const std::string& token, uint64_t* key) {
  // strtoull would also take leading blanks and signs, and would wrap "-1" to the largest value,
  // so the first character must be a digit.
  if (token.empty() || token[0] < '0' || token[0] > '9') return false;
  char* end = nullptr;
  // An overflow shows only in errno, which strtoull leaves alone on success; an old error would
  // otherwise refuse a good key.
  errno = 0;
  *key = std::strtoull(token.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// One line's row, or what is wrong with it.
std::string read_row(const std::string& line, const WenzoStandIn::InputLayout& layout, WenzoStandIn::Row* row) {
  std::istringstream fields(line);
  // Fields are split at white space, so a label cannot hold a blank, and the line's ending falls
  // away by itself.
  if (!(fields >> row->from >> row->to)) return "no to label";
  if (row->from.size() > static_cast<std::size_t>(layout.from_width))
    return "the from label \"" + row->from + "\" is wider than " + std::to_string(layout.from_width) + " bytes";
  if (row->to.size() > static_cast<std::size_t>(layout.to_width))
    return "the to label \"" + row->to + "\" is wider than " + std::to_string(layout.to_width) + " bytes";
  std::string token;
  if (layout.weights) {
    if (!(fields >> token)) return "no weight";
    if (!read_weight(token, &row->weight)) return "the weight \"" + token + "\" is not a number";
  }
  if (layout.keys) {
    if (!(fields >> token)) return "no link key";
    if (!read_key(token, &row->key)) return "the link key \"" + token + "\" is not a whole number";
  }
  // With a layout of labels only, "a b 0.5" is refused here because of "0.5".
  if (fields >> token) return "the field \"" + token + "\" follows the row's last column";
  return {};
}

}  // namespace

// Collects every row before calling set_input, so a refused file leaves the former input in place.
// Label widths are checked line by line in read_row, which lets the message name the line.
bool WenzoStandIn::load_input(const InputLayout& layout, const std::string& path, std::string* why) {
  std::string refusal;
  std::vector<Row> rows;
  if (std::FILE* in = std::fopen(path.c_str(), "r")) {
    char* text = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    int64_t number = 0;
    while (refusal.empty() && (length = getline(&text, &capacity, in)) >= 0) {
      // Blank lines are counted before they are skipped, so the number in a message matches the
      // file.
      ++number;
      const std::string line(text, static_cast<std::size_t>(length));
      if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      Row row;
      const std::string wrong = read_row(line, layout, &row);
      if (wrong.empty()) rows.push_back(std::move(row));
      else refusal = "line " + std::to_string(number) + ": " + wrong;
    }
    // A folder opens, and its first read fails.
    if (refusal.empty() && std::ferror(in)) refusal = std::strerror(errno);
    // getline allocates and grows this one buffer across all lines, so it is freed once, after the
    // loop, even when no line was read.
    std::free(text);
    std::fclose(in);
  } else {
    refusal = std::strerror(errno);
  }
  if (why != nullptr) *why = refusal;
  return refusal.empty() && set_input(layout, rows);
}

const void* WenzoStandIn::describe_slot(WenzoExtension* extension, int32_t code, const void* definition) {
  WenzoStandIn* self = service_of(extension);
  if (self == nullptr) return nullptr;
  // One code serves two purposes: with a definition it defines the selected output table, without
  // one it asks for the input table's row width.
  if (code == kWenzoDescribeTable && definition != nullptr)
    return self->output_.define(static_cast<const WenzoTableDefinition*>(definition));
  if (code != kWenzoDescribeTable) {
    record_misuse("wenzo description the stand-in does not know");
    return nullptr;
  }
  return &self->table_;
}

int32_t WenzoStandIn::read_rows_slot(WenzoExtension* extension, void* buffer, int32_t rows, int32_t zero,
                                     int32_t* status) {
  WenzoStandIn* self = service_of(extension);
  // A null buffer with 0 rows is allowed, as a null buffer means skipping; a real buffer with 0
  // rows is not.
  if (self == nullptr || status == nullptr || zero != 0 || rows < 0 || (buffer != nullptr && rows == 0)) {
    record_misuse("wenzo row read with bad arguments");
    if (status != nullptr) *status = 1;
    return -1;
  }
  *status = 0;
  const int64_t read = ++self->reads_;
  const int64_t fail_at = self->fail_read_at_.load();
  // Once reached, the failure persists until it is disarmed: after 3 reads, fail_read_at(2) gives
  // 5, so reads 5, 6 and later fail. A failed read does not move the position.
  if (fail_at != 0 && read >= fail_at) {
    *status = 1;
    return -1;
  }
  std::lock_guard<std::mutex> lock(self->mutex_);
  const int64_t width = self->table_.row_width;
  // The width is 0 until input is set, which then counts as no rows left and avoids a division by
  // zero.
  const int64_t left = width > 0 ? static_cast<int64_t>(self->rows_.size()) / width - self->next_row_ : 0;
  // Without a buffer every row left is read and dropped.
  const int64_t count = buffer == nullptr ? left : std::min<int64_t>(rows, left);
  if (buffer != nullptr && count > 0)
    std::memcpy(buffer, self->rows_.data() + self->next_row_ * width, static_cast<std::size_t>(count * width));
  // Reading 2500 rows by 1000 answers 1000, 1000, 500 and then 0, which marks the end.
  self->next_row_ += count;
  return buffer == nullptr ? 0 : static_cast<int32_t>(count);
}

int32_t WenzoStandIn::start_slot(WenzoExtension* extension, CommEngineInterface* record, int32_t rank,
                                 HostGrid* grid) {
  WenzoStandIn* self = service_of(extension);
  if (self == nullptr) return 1;
  // The misuse is only recorded; the start is still counted and answered by its rank.
  if (record == nullptr || grid == nullptr) record_misuse("wenzo start without a record or a grid binding");
  ++self->starts_;
  std::lock_guard<std::mutex> lock(self->mutex_);
  return self->failing_ranks_.count(rank) != 0 ? 1 : 0;
}

int32_t WenzoStandIn::stage_slot(WenzoExtension* extension, int32_t stage, int32_t table) {
  WenzoStandIn* self = service_of(extension);
  return self == nullptr ? 1 : self->output_.stage(stage, table);
}

int32_t WenzoStandIn::write_slot(WenzoExtension* extension, const void* buffer, int64_t bytes) {
  WenzoStandIn* self = service_of(extension);
  return self == nullptr ? 1 : self->output_.write(buffer, bytes);
}

int32_t WenzoStandIn::write_request_slot(WenzoExtension* extension, const WenzoTableDefinition* request) {
  WenzoStandIn* self = service_of(extension);
  return self == nullptr ? 1 : self->output_.request(request);
}

}  // namespace testhost
