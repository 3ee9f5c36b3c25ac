// A private directory for a benchmark's row files, removed with its files
// when the holder goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class RowDirectory {
 public:
  RowDirectory() {
    char pattern[] = "/tmp/qv_bench_rows_XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~RowDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  RowDirectory(const RowDirectory&) = delete;
  RowDirectory& operator=(const RowDirectory&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
