/*
 * Builds one output table for the grid extension and carries its rows there. A frame is opened,
 * given its columns and then defined; define sets the row width that ChunkWriter copies when
 * constructed, so a writer must be made after it. Rows go out either through a ChunkWriter, with
 * end closing the table, or through a producer request. Column lists and row buffers live in the
 * frame's pool and go with it.
 */
#include "commlib/tables/table_frame.h"

#include <cstring>

#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr char16_t kLabelColumnName[] = u"node";

// 20 becomes 27 / 8 * 8 = 24, while 24 stays 24.
int32_t round_up8(int32_t bytes) { return (bytes + 7) / 8 * 8; }

}  // namespace

TableColumn node_label_column(const CommOptions& options) {
  // A first grid word of 1 gives a numeric column of kind 0; 2 gives a byte column of kind 1.
  const int32_t kind = options.grid_words[0];
  return TableColumn{kind == 1 ? 1 : 0, kind - 1, kLabelColumnName, 4, options.grid_words[kGridWordLabelWidth]};
}

TableFrame::~TableFrame() {
  if (pool_ != nullptr) host_pool_destroy(pool_);
}

int32_t TableFrame::make_pool_and_lists() {
  if (wenzo_ == nullptr) return kStatusNoGridExtension;
  // Parts already made are kept, because open_after_input comes through here twice, the second
  // time by way of open.
  if (pool_ == nullptr) pool_ = host_create_pool(HostKernel_Get(), nullptr, step_);
  if (pool_ == nullptr) return kStatusOutOfMemory;
  if (columns_ == nullptr && VarList_Create(pool_, &columns_) != 0) return kStatusOutOfMemory;
  if (keys_ == nullptr && VarList_Create(pool_, &keys_) != 0) return kStatusOutOfMemory;
  return kStatusOk;
}

int32_t TableFrame::open(int32_t table) {
  const int32_t code = make_pool_and_lists();
  if (code != kStatusOk) return code;
  table_ = table;
  return wenzo_->stage(wenzo_, kWenzoStageTable, table);
}

int32_t TableFrame::open_after_input(int32_t table, const WenzoColumn** input_columns) {
  int32_t code = make_pool_and_lists();
  if (code == kStatusOk) code = wenzo_->stage(wenzo_, kWenzoStageInput, 0);
  if (code != kStatusOk) return code;
  *input_columns = static_cast<const WenzoColumn*>(wenzo_->item(wenzo_, kWenzoItemColumns));
  return open(table);
}

bool TableFrame::add(const TableColumn& column, bool second_list_too) {
  if (column_count_ == kMaxColumns) return false;
  VarListEntry description{};
  description.type = column.numeric;
  description.subtype = column.kind;
  description.role = 10;
  description.name = column.name;
  description.name_length = column.name_length;
  description.width = column.width;
  // After a 20-byte label a double starts at 24, a byte column at 20.
  const int32_t at = column.numeric == 1 ? round_up8(next_byte_) : next_byte_;
  VarListEntry* entry = columns_->add(columns_, &description);
  if (entry == nullptr) return false;
  entry->position = at;
  if (second_list_too) {
    VarListEntry* key = keys_->add(keys_, &description);
    if (key == nullptr) return false;
    key->position = at;
  }
  offsets_[column_count_++] = at;
  next_byte_ = at + static_cast<int32_t>(column.width);
  return true;
}

int32_t TableFrame::define() {
  definition_ = WenzoTableDefinition{};
  definition_.columns = columns_;
  definition_.key_columns = keys_are_columns_ ? columns_ : keys_;
  // Padding the row to a multiple of 8 keeps the doubles of every row in a chunk at multiples of 8
  // from the buffer's start.
  definition_.row_width = round_up8(next_byte_);
  return wenzo_->describe(wenzo_, kWenzoDescribeTable, &definition_) != nullptr ? kStatusOk : kStatusBadArgument;
}

int32_t TableFrame::end() { return wenzo_->write(wenzo_, nullptr, 0); }

int32_t TableFrame::request(WenzoRowProducerFn producer, void* context) {
  WenzoTableDefinition request = definition_;
  request.table = table_;
  request.producer = producer;
  request.context = context;
  return wenzo_->write_request(wenzo_, &request);
}

int32_t ChunkWriter::start() {
  buffer_ = static_cast<uint8_t*>(
      host_pool_alloc(frame_.pool(), static_cast<std::size_t>(rows_per_chunk_ * width_), false));
  return buffer_ != nullptr ? kStatusOk : kStatusOutOfMemory;
}

uint8_t* ChunkWriter::row() {
  uint8_t* at = buffer_ + held_ * width_;
  // The buffer is reused, so bytes of an earlier chunk would otherwise show in padding and behind
  // short labels.
  std::memset(at, 0, static_cast<std::size_t>(width_));
  return at;
}

int32_t ChunkWriter::commit() {
  ++held_;
  return held_ == rows_per_chunk_ ? finish() : kStatusOk;
}

int32_t ChunkWriter::finish() {
  // A write of 0 bytes is how end closes the table, so an empty buffer must not be sent.
  if (held_ == 0) return kStatusOk;
  const int64_t bytes = held_ * width_;
  held_ = 0;
  return frame_.wenzo()->write(frame_.wenzo(), buffer_, bytes);
}
