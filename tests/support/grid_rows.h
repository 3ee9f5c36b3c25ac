// Input rows of a grid run as text files, one per captain, in a private
// directory that goes with the holder: "from to [weight]" per line.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class GridRowFiles {
 public:
  explicit GridRowFiles(const std::vector<std::vector<std::string>>& rows_per_captain) {
    char pattern[] = "/tmp/qv_grid_rows_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    for (size_t c = 0; c < rows_per_captain.size(); ++c) {
      std::ofstream out(path_of(c));
      for (const std::string& row : rows_per_captain[c]) out << row << '\n';
      files_.push_back(path_of(c));
    }
  }
  ~GridRowFiles() {
    for (const std::string& file : files_) std::remove(file.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  GridRowFiles(const GridRowFiles&) = delete;
  GridRowFiles& operator=(const GridRowFiles&) = delete;

  bool ok() const { return !dir_.empty(); }
  // The launcher's --rows argument.
  std::string pattern() const { return dir_ + "/rows%d.txt"; }

 private:
  std::string path_of(size_t captain) const { return dir_ + "/rows" + std::to_string(captain) + ".txt"; }
  std::string dir_;
  std::vector<std::string> files_;
};
