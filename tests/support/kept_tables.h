// The output tables a grid run's processes kept as files (the launcher's
// --keep-tables): DIR/tableN.rankR.tsv, a header line of column names, then
// one tab-separated line per row. The directory goes with the holder.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct KeptTable {
  bool found = false;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;

  // The column's index, or -1.
  int column(const std::string& name) const {
    for (size_t c = 0; c < columns.size(); ++c)
      if (columns[c] == name) return static_cast<int>(c);
    return -1;
  }
  double number(size_t row, int column) const { return std::strtod(rows.at(row).at(column).c_str(), nullptr); }
};

class KeptTables {
 public:
  KeptTables() {
    char pattern[] = "/tmp/qv_grid_tables_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  }
  ~KeptTables() { clear(); if (!dir_.empty()) rmdir(dir_.c_str()); }
  KeptTables(const KeptTables&) = delete;
  KeptTables& operator=(const KeptTables&) = delete;

  bool ok() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }

  KeptTable read(int32_t table, int32_t rank) const {
    KeptTable t;
    std::ifstream in(dir_ + "/table" + std::to_string(table) + ".rank" + std::to_string(rank) + ".tsv");
    std::string line;
    if (!std::getline(in, line)) return t;
    t.found = true;
    t.columns = split(line);
    while (std::getline(in, line)) t.rows.push_back(split(line));
    return t;
  }

  // Removes every kept file, for the next run into the same directory.
  void clear() const {
    DIR* dir = dir_.empty() ? nullptr : opendir(dir_.c_str());
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') std::remove((dir_ + "/" + entry->d_name).c_str());
    closedir(dir);
  }

 private:
  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
  }

  std::string dir_;
};
