// The link weights a local run reads: the table's own divided by their unit
// (core/util/weight_unit.h), so that the solve's sums, gains and
// modularity stay far from overflow for every accepted weight and weights
// that all equal one value solve exactly as unit weights. The figures the
// host reads in its own weight unit, the community links, are multiplied
// back at the end.
#pragma once

#include <cstdint>

struct CommSolution;
struct GraphLinkTable;
struct HostPool;

class RunWeights {
 public:
  // The divided copy comes from pool, which must outlive the object.
  explicit RunWeights(HostPool* pool) : pool_(pool) {}
  ~RunWeights();
  RunWeights(const RunWeights&) = delete;
  RunWeights& operator=(const RunWeights&) = delete;

  // 0, or 0x803fc002 when the copy cannot be had. A table without weights,
  // or whose unit is 1, is read as it is and needs no copy.
  int32_t read(const GraphLinkTable* table);

  // The weights as the run reads them; null when every link weighs 1 or
  // after release.
  double* weights() const { return weights_; }

  // Gives up the weights once the run needs them no more, the copy with them.
  void release();

  // Every level's community-link weights back in the table's unit.
  void restore_link_weights(CommSolution* solution) const;

 private:
  HostPool* pool_;
  double unit_ = 1.0;
  double* weights_ = nullptr;
  double* copy_ = nullptr;
};
