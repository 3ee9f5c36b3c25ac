// What every output step of a grid run shares: its pool, the table's
// selection, its two column lists with each column's place in the row, the
// definition handed to the grid extension, the end of the table, and the
// chunked writing of rows.
#pragma once

#include <cstdint>

#include "commlib/columns/var_list.h"
#include "community/comm_options.h"
#include "host/wenzo.h"

// An output step called without the grid extension.
constexpr int32_t kStatusNoGridExtension = static_cast<int32_t>(0x843fe802u);

// Output table numbers.
constexpr int32_t kTableNodes = 1;
constexpr int32_t kTableIntraLinks = 2;
constexpr int32_t kTableCommunitySizes = 3;
constexpr int32_t kTableLevels = 4;
constexpr int32_t kTableOverlap = 5;
constexpr int32_t kTableCommunityLinks = 6;

// A column as the list takes it: numeric flag (1 a double, 0 bytes), kind,
// name and the value's bytes.
struct TableColumn {
  int32_t numeric;
  int32_t kind;
  const char16_t* name;
  int64_t name_length;
  int64_t width;
};
// A double column of that name (a literal).
template <std::size_t N>
TableColumn numeric_column(const char16_t (&name)[N]) {
  return TableColumn{1, 0, name, static_cast<int64_t>(N - 1), 8};
}
// The node-label column: of the kind the first grid word gives, the run's label width wide.
TableColumn node_label_column(const CommOptions& options);

class TableFrame {
 public:
  // The step's pool, named after the step, is made by open and destroyed with the frame.
  TableFrame(const char* step, HostExtension* wenzo)
      : step_(step), wenzo_(wenzo != nullptr ? wenzo_of(wenzo) : nullptr) {}
  ~TableFrame();
  TableFrame(const TableFrame&) = delete;
  TableFrame& operator=(const TableFrame&) = delete;

  // Pool, column lists and the table's selection: 0, 0x843fe802 without the
  // grid extension, 0x803fc002, or the extension's code. Table 2 first asks
  // for the input's column descriptions (`input_columns`).
  int32_t open(int32_t table);
  int32_t open_after_input(int32_t table, const WenzoColumn** input_columns);

  // Appends a column at the next free byte of the row (a double at a
  // multiple of 8), and when asked the same column to the second list;
  // false without memory.
  bool add(const TableColumn& column, bool second_list_too = false);
  // The definition names the column list twice.
  void second_list_is_column_list() { keys_are_columns_ = true; }
  // The table's definition to the extension: 0, or 0x803fc003 when refused.
  int32_t define();
  int32_t end();
  // A write request with the table's producer; its code.
  int32_t request(WenzoRowProducerFn producer, void* context);

  HostPool* pool() const { return pool_; }
  WenzoExtension* wenzo() const { return wenzo_; }
  int64_t row_width() const { return definition_.row_width; }
  // Byte offset of the k-th column added.
  int32_t offset(int32_t k) const { return offsets_[k]; }

 private:
  static constexpr int32_t kMaxColumns = 24;
  int32_t make_pool_and_lists();

  const char* step_;
  WenzoExtension* wenzo_;
  HostPool* pool_ = nullptr;
  int32_t table_ = 0;
  VarList* columns_ = nullptr;
  VarList* keys_ = nullptr;
  bool keys_are_columns_ = false;
  int32_t next_byte_ = 0;
  int32_t column_count_ = 0;
  int32_t offsets_[kMaxColumns] = {};
  WenzoTableDefinition definition_{};
};

// Rows of K at a time into a buffer of the step's pool, each handed to the
// extension when full and the rest after the last row; never 0 bytes.
class ChunkWriter {
 public:
  ChunkWriter(const TableFrame& frame, int64_t rows_per_chunk)
      : frame_(frame), rows_per_chunk_(rows_per_chunk), width_(frame.row_width()) {}
  // 0, or 0x803fc002 without the buffer.
  int32_t start();
  // The next row, zero-filled.
  uint8_t* row();
  // The row is complete: 0, or the extension's code of a full chunk's write.
  int32_t commit();
  // The rows not yet handed over: 0 or the extension's code.
  int32_t finish();

 private:
  const TableFrame& frame_;
  int64_t rows_per_chunk_;
  int64_t width_;
  uint8_t* buffer_ = nullptr;
  int64_t held_ = 0;
};
