// The output-table side of the "wenzo" stand-in: it records every table a
// grid process selects, defines and writes (columns as the column list gave
// them, the bytes of every write, the rows of every producer answer) and, when
// told a directory, keeps each ended table as a text file. It is strict about
// the order of the calls and their sizes: a write of 0 bytes, rows that are
// not whole, a table defined or written before it is selected, or a producer
// that gives rows past its end are misuses answered with a failure.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/wenzo.h"

namespace testhost {

struct RecordedColumn {
  std::u16string name;
  int32_t numeric = 0;  // the entry's type: 1 numeric, 0 text
  int32_t kind = 0;     // the entry's subtype
  int32_t role = 0;
  int64_t width = 0;
  int32_t position = 0;
};

struct RecordedTable {
  int32_t number = 0;
  bool after_input_stage = false;  // stage 1 came before its selection
  bool defined = false;
  bool ended = false;
  bool requested = false;  // its rows came through a write request
  std::vector<RecordedColumn> columns;
  std::vector<std::u16string> key_columns;
  bool keys_are_columns = false;  // the definition named the column list twice
  int64_t row_width = 0;
  std::vector<uint8_t> bytes;     // every row, packed
  std::vector<int64_t> writes;    // bytes of each write
  std::vector<int64_t> produced;  // rows of each producer answer

  int64_t rows() const { return row_width > 0 ? static_cast<int64_t>(bytes.size()) / row_width : 0; }
  std::vector<std::u16string> column_names() const;
  // The column's value in a row: a numeric column's double, a text column's
  // bytes up to its first zero.
  double value(int64_t row, std::size_t column) const;
  std::string text(int64_t row, std::size_t column) const;
};

class WenzoTableRecorder {
 public:
  int32_t stage(int32_t stage, int32_t table);
  const void* define(const WenzoTableDefinition* definition);
  int32_t write(const void* buffer, int64_t bytes);
  int32_t request(const WenzoTableDefinition* request);

  // Tables in the order they were selected.
  std::vector<RecordedTable> tables() const;
  // The last table of that number; false when there is none.
  bool table(int32_t number, RecordedTable* out) const;
  // A table is selected and not ended.
  bool open() const;
  // The k-th table call from now (stage, definition, write or request; 1 =
  // the next) fails with the code (a definition answers null); 0 disarms.
  void fail_call_at(int64_t k, int32_t code);
  int64_t calls() const;
  // Each ended table is written to DIRECTORY/tableN.rankR.tsv.
  void keep_files(const std::string& directory, int32_t rank);

 private:
  bool failing_call();
  RecordedTable* current();
  void end_current();

  mutable std::mutex mutex_;
  std::vector<RecordedTable> tables_;
  bool input_stage_ = false;
  int64_t calls_ = 0;
  int64_t fail_at_ = 0;
  int32_t fail_code_ = 0;
  std::string directory_;
  int32_t rank_ = 0;
};

}  // namespace testhost
