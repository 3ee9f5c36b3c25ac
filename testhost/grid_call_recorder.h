// A single-process stand-in for the host's grid binding as the centrality
// runs by group use it: a table of 8-byte words whose rank, send and reduce
// slots record every call, checking the words they receive (the integer
// type, the summing operation, the root, the communicator) against its own.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct HostGrid;

namespace testhost {

class GridCallRecorder {
 public:
  // word 0 holds root_rank; this process answers own_rank.
  GridCallRecorder(int32_t root_rank, int32_t own_rank);

  // The table to store in a settings record's grid binding.
  void* binding() { return words_.data(); }

  // Every call in order: "reduce v1 v2 ..." or "send v tag=t".
  std::vector<std::string> calls() const;
  void clear();
  // Words the slots received that were not this table's own; empty when all matched.
  std::vector<std::string> breaches() const;

 private:
  static int32_t rank(void* comm, int32_t* rank);
  static int32_t send(const void* buffer, int32_t count, void* type, int32_t destination, int32_t tag, void* comm);
  static int32_t reduce(const void* send, void* receive, int32_t count, void* type, void* operation, int32_t root,
                        void* comm);
  void check(bool sound, const std::string& what);

  std::array<void*, 109> words_{};
  int32_t root_;
  int32_t own_;
  int32_t int_type_ = 0;   // its address is the integer type's handle
  int32_t sum_ = 0;        // its address is the summing operation's handle
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::string> breaches_;
};

}  // namespace testhost
