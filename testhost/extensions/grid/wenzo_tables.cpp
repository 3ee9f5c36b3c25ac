/*
 * Records output tables through a fixed order of calls. stage opens a table, define gives it
 * columns and a row width, and then either a run of write calls closed by an empty one, or one
 * request that pulls rows from a producer, fills and ends it. The last entry of tables_ is the
 * open one until it is marked ended, and current() tells the calls what is allowed. Each of the
 * four calls takes the lock and counts itself before its checks, so an armed failure goes ahead of
 * any misuse.
 */
#include "testhost/extensions/grid/wenzo_tables.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "commlib/columns/var_list.h"
#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/text_fields.h"

namespace testhost {

namespace {

constexpr int32_t kRefused = static_cast<int32_t>(0x803fc003u);
// A producer that keeps giving rows past this is not ending.
constexpr int64_t kMaxRequestBytes = int64_t{1} << 32;

int32_t misuse(const std::string& what) {
  record_misuse("wenzo table: " + what);
  return kRefused;
}

// The name is taken by its length and not up to a zero; a length of 0 or less gives an empty name.
std::u16string name_of(const VarListEntry* e) {
  return e->name_length > 0 ? std::u16string(e->name, e->name + e->name_length) : std::u16string();
}

// The list's entries, or false for a list whose links or count disagree.
bool read_list(const VarList* list, std::vector<const VarListEntry*>* entries) {
  const VarListEntry* previous = nullptr;
  for (const VarListEntry* e = list->first; e != nullptr; e = e->next) {
    // The count is checked before an entry is added, which also ends a list that loops: with
    // entry_count 2, a third entry answers false.
    if (e->previous != previous || static_cast<int32_t>(entries->size()) >= list->entry_count) return false;
    entries->push_back(e);
    previous = e;
  }
  // Catches a list that is shorter than its count or whose last pointer is off. An empty list
  // passes when its last is null and its count 0.
  return list->last == previous && static_cast<int32_t>(entries->size()) == list->entry_count;
}

// Columns inside the row, numeric ones 8 bytes at a multiple of 8, none overlapping.
bool columns_fit(std::vector<RecordedColumn> columns, int64_t row_width) {
  for (const RecordedColumn& c : columns) {
    if (c.position < 0 || c.width < 1 || c.position + c.width > row_width) return false;
    if (c.numeric == 1 && (c.width != 8 || c.position % 8 != 0)) return false;
  }
  std::sort(columns.begin(), columns.end(),
            [](const RecordedColumn& a, const RecordedColumn& b) { return a.position < b.position; });
  // After sorting by position, comparing neighbours is enough: a column at 0 of width 8 may be
  // followed by one at 8, but a width of 9 overlaps it.
  for (std::size_t i = 1; i < columns.size(); ++i)
    if (columns[i - 1].position + columns[i - 1].width > columns[i].position) return false;
  return true;
}

// Column names are ASCII; a unit beyond it shows as '?'.
std::string narrow(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return out;
}

}  // namespace

std::vector<std::u16string> RecordedTable::column_names() const {
  std::vector<std::u16string> names;
  for (const RecordedColumn& c : columns) names.push_back(c.name);
  return names;
}

double RecordedTable::value(int64_t row, std::size_t column) const {
  double value = 0.0;
  // Copied because a byte buffer promises no alignment for a double. The row must be below rows(),
  // as only the column index is checked, by at().
  std::memcpy(&value, bytes.data() + row * row_width + columns.at(column).position, sizeof value);
  return value;
}

std::string RecordedTable::text(int64_t row, std::size_t column) const {
  const RecordedColumn& c = columns.at(column);
  const auto* at = reinterpret_cast<const char*>(bytes.data() + row * row_width + c.position);
  // The length is bounded by the width, since a text that fills its column has no zero after it.
  return std::string(at, strnlen(at, static_cast<std::size_t>(c.width)));
}

bool WenzoTableRecorder::failing_call() {
  ++calls_;
  // Only the call that hits the number exactly fails: with 4 calls made, k = 2 sets 6, so the
  // sixth call fails and the seventh works again.
  return fail_at_ != 0 && calls_ == fail_at_;
}

RecordedTable* WenzoTableRecorder::current() {
  if (tables_.empty() || tables_.back().ended) return nullptr;
  return &tables_.back();
}

// Needs the lock held and an open table. The file is written only now, when all rows are in; a
// later table of the same number replaces it.
void WenzoTableRecorder::end_current() {
  RecordedTable& t = tables_.back();
  t.ended = true;
  if (directory_.empty()) return;
  std::ofstream out(directory_ + "/table" + std::to_string(t.number) + ".rank" + std::to_string(rank_) + ".tsv");
  for (std::size_t c = 0; c < t.columns.size(); ++c) out << (c > 0 ? "\t" : "") << narrow(t.columns[c].name);
  out << '\n';
  for (int64_t r = 0; r < t.rows(); ++r) {
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      out << (c > 0 ? "\t" : "") << (t.columns[c].numeric == 1 ? double_text(t.value(r, c)) : t.text(r, c));
    out << '\n';
  }
}

int32_t WenzoTableRecorder::stage(int32_t stage, int32_t table) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_call()) return fail_code_;
  // A table must be ended before anything else is selected, the input stage included.
  if (current() != nullptr) return misuse("a stage call while a table is open");
  // The input stage opens no table. It only leaves a flag, which the next selected table takes
  // over and clears, so a second table after it does not carry the mark.
  if (stage == kWenzoStageInput && table == 0) {
    input_stage_ = true;
    return 0;
  }
  if (stage != kWenzoStageTable || table < 1 || table > 6) return misuse("an unknown stage or table");
  RecordedTable t;
  t.number = table;
  t.after_input_stage = input_stage_;
  input_stage_ = false;
  tables_.push_back(std::move(t));
  return 0;
}

const void* WenzoTableRecorder::define(const WenzoTableDefinition* definition) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_call()) return nullptr;
  RecordedTable* t = current();
  // A table can be defined once. The comma drops the code from misuse, because a definition
  // reports failure as null.
  if (t == nullptr || t->defined) return misuse("a definition without a fresh selected table"), nullptr;
  std::vector<const VarListEntry*> entries;
  std::vector<const VarListEntry*> keys;
  if (definition->columns == nullptr || definition->key_columns == nullptr ||
      !read_list(definition->columns, &entries) || !read_list(definition->key_columns, &keys) || entries.empty())
    return misuse("a definition without sound column lists"), nullptr;
  for (const VarListEntry* e : entries)
    t->columns.push_back({name_of(e), e->type, e->subtype, e->role, e->width, e->position});
  for (const VarListEntry* e : keys) t->key_columns.push_back(name_of(e));
  // Compares the pointers, so two separate lists with equal entries do not count as the same.
  t->keys_are_columns = definition->key_columns == definition->columns;
  t->row_width = definition->row_width;
  if (t->row_width < 1 || !columns_fit(t->columns, t->row_width))
    return misuse("columns outside the row or overlapping"), nullptr;
  t->defined = true;
  // Success is any non-null answer, and the caller's own definition serves as that.
  return definition;
}

int32_t WenzoTableRecorder::write(const void* buffer, int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_call()) return fail_code_;
  RecordedTable* t = current();
  if (t == nullptr || !t->defined) return misuse("a write without a defined table");
  // A null buffer together with 0 bytes is the end mark. A real buffer with 0 bytes falls through
  // to the misuse below.
  if (buffer == nullptr && bytes == 0) {
    end_current();
    return 0;
  }
  if (buffer == nullptr || bytes <= 0) return misuse("a write of 0 bytes or without a buffer");
  // row_width is at least 1 here, since define refuses anything less before it marks the table
  // defined.
  if (bytes % t->row_width != 0) return misuse("a write of rows that are not whole");
  const auto* at = static_cast<const uint8_t*>(buffer);
  t->bytes.insert(t->bytes.end(), at, at + bytes);
  t->writes.push_back(bytes);
  return 0;
}

// Pulls rows until the producer answers 0 of them, then ends the table. The lock is held
// throughout, so a producer must not call back into this recorder, or it would deadlock.
int32_t WenzoTableRecorder::request(const WenzoTableDefinition* request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_call()) return fail_code_;
  RecordedTable* t = current();
  if (t == nullptr || !t->defined || request == nullptr) return misuse("a write request without a defined table");
  if (request->table != t->number || request->producer == nullptr || request->row_width != t->row_width)
    return misuse("a write request that names another table, no producer or another row width");
  t->requested = true;
  for (;;) {
    const void* rows = nullptr;
    // Starts at -1 so that a producer that reports success without setting the count is caught.
    int64_t count = -1;
    const int32_t code = request->producer(request->context, &rows, &count);
    // The producer's own code goes back to the caller; the table stays open and keeps the rows
    // taken so far.
    if (code != 0) return code;
    if (count < 0 || (count > 0 && rows == nullptr)) return misuse("a producer answer without its rows");
    // The closing 0 is recorded too, so answers of 1000 and 500 rows leave 1000, 500, 0.
    t->produced.push_back(count);
    if (count == 0) break;
    // Checked before copying, so the buffer never grows past the limit; rows of 32 bytes reach it
    // at 134217728 rows.
    if (static_cast<int64_t>(t->bytes.size()) + count * t->row_width > kMaxRequestBytes)
      return misuse("a producer that does not end");
    const auto* at = static_cast<const uint8_t*>(rows);
    t->bytes.insert(t->bytes.end(), at, at + count * t->row_width);
  }
  end_current();
  return 0;
}

std::vector<RecordedTable> WenzoTableRecorder::tables() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_;
}

bool WenzoTableRecorder::table(int32_t number, RecordedTable* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searches from the back, so the latest selection of a number wins, even if that table is still
  // open.
  for (auto t = tables_.rbegin(); t != tables_.rend(); ++t) {
    if (t->number != number) continue;
    *out = *t;
    return true;
  }
  return false;
}

bool WenzoTableRecorder::open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !tables_.empty() && !tables_.back().ended;
}

void WenzoTableRecorder::fail_call_at(int64_t k, int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  fail_at_ = k == 0 ? 0 : calls_ + k;
  fail_code_ = code;
}

int64_t WenzoTableRecorder::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

// Takes effect when a table ends, so it must be called before that; tables already ended get no
// file.
void WenzoTableRecorder::keep_files(const std::string& directory, int32_t rank) {
  std::lock_guard<std::mutex> lock(mutex_);
  directory_ = directory;
  rank_ = rank;
}

}  // namespace testhost
