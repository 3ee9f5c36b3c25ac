// The self-links of a link table, which the link page file leaves out, kept
// beside the file for the final modularity: it counts them as it does when it
// reads the link arrays.
#pragma once

#include <cstdint>

struct HostPool;

class SelfLinks {
 public:
  explicit SelfLinks(HostPool* pool) : pool_(pool) {}
  ~SelfLinks();
  SelfLinks(const SelfLinks&) = delete;
  SelfLinks& operator=(const SelfLinks&) = delete;

  // Copies the links whose ends are one node, with their weights (1.0 each
  // without a weight column). 0, or 0x803fc002 with nothing kept.
  int32_t collect(int64_t links, const int32_t* from, const int32_t* to, const double* weights);

  int64_t count() const { return count_; }
  int32_t node(int64_t k) const { return nodes_[k]; }
  double weight(int64_t k) const { return weights_[k]; }

 private:
  void release();

  HostPool* pool_;
  int64_t count_ = 0;
  int32_t* nodes_ = nullptr;
  double* weights_ = nullptr;
};
