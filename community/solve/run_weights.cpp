/*
 * Divides a table's link weights by one unit for the run and multiplies the community-link weights
 * back afterwards.
 */
#include "community/solve/run_weights.h"

#include "community/comm_solution.h"
#include "community/state/pool_array.h"
#include "core/util/weight_unit.h"
#include "core/link_table/link_table.h"
#include "host/status.h"

RunWeights::~RunWeights() { release(); }

void RunWeights::release() {
  if (copy_ != nullptr) host_pool_free(pool_, copy_);
  copy_ = nullptr;
  weights_ = nullptr;
}

int32_t RunWeights::read(const GraphLinkTable* table) {
  weights_ = table->link_weight;
  unit_ = WeightUnit_Of(table->link_weight, table->link_count);
  // The table's own column is used here; release frees only copy_ and leaves that column alone.
  if (unit_ == 1.0) return kStatusOk;
  if (!pool_array(pool_, table->link_count, false, &copy_)) return kStatusOutOfMemory;
  WeightUnit_Divide(table->link_weight, table->link_count, unit_, copy_);
  weights_ = copy_;
  return kStatusOk;
}

// Works after release too, as unit_ is kept. With unit 4 a weight of 8 is read as 2, and a
// community link of 3 becomes 12 again.
void RunWeights::restore_link_weights(CommSolution* solution) const {
  if (unit_ == 1.0 || solution->community_link_weights == nullptr) return;
  for (int32_t level = 0; level < solution->levels; ++level) {
    double* weights = solution->community_link_weights[level];
    for (int32_t k = 0; k < solution->community_link_counts[level] && weights != nullptr; ++k) weights[k] *= unit_;
  }
}
