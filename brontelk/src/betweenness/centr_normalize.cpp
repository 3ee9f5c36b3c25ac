/*
 * Turns the raw sums of finished searches into final closeness and betweenness values, in place. A
 * rule object holds the node count, the variant and the distance charged for an unreached node;
 * from each sum it derives a closeness value, then applies variant 0's scaling. Directed graphs
 * put an in-sum and an out-sum through the rule and average the results, undirected ones a single
 * sum. Betweenness is divided in a separate step.
 */
#include "brontelk/src/betweenness/centr_normalize.h"

#include <limits>

#include "brontelk/src/centrality/centr_options.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/util/missing_value.h"
#include "host/status.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

class ClosenessRule {
 public:
  ClosenessRule(int32_t n, int32_t variant, double largest_distance, double length_unit)
      : n_(n), variant_(variant), unreached_distance_(largest_distance + length_unit) {}

  // The value of a raw sum with its unreached count; variants 1 and 2 store
  // the sum with the unreached nodes' distances back first. The sums add
  // distances (or their reciprocals), none negative, so a sum is 0 only
  // when every reached node sits at distance 0, in whatever unit.
  double value(double* sum, int32_t unreached) const {
    const double nodes = static_cast<double>(n_);
    if (variant_ == 3) {
      // A lone node has no others to average over, and n - 1 would be a divisor of 0.
      if (n_ == 1) return *sum == 0.0 ? MissingValue() : kLargest;
      return *sum / (nodes - 1.0);
    }
    // With a largest distance of 7 and a unit of 2, three unreached nodes add 3 * 9 = 27.
    if (variant_ == 1) *sum += unreached_distance_ * unreached;
    if (variant_ == 2) *sum += nodes * unreached;
    // Has to precede the zero test: in variant 0 a node that reaches no other has a sum of 0 and
    // would otherwise get the largest double.
    if (unreached == n_ - 1) return 0.0;
    if (*sum == 0.0) return kLargest;
    const double reached = variant_ == 0 ? nodes - unreached : nodes;
    return (reached - 1.0) / *sum;
  }

  // Variant 0 scales by the share of the other nodes reached.
  double scaled(double value, int32_t unreached) const {
    if (variant_ != 0 || IsMissingValue(value)) return value;
    if (n_ == 1) return 0.0;
    const double reached = static_cast<double>(n_) - unreached;
    // With n = 5, 2 unreached and a sum of 4, value gives (3 - 1) / 4 = 0.5 and this step 0.5 * 2
    // / 4 = 0.25.
    return value * (reached - 1.0) / (static_cast<double>(n_) - 1.0);
  }

  double normalised(double* sum, int32_t unreached) const { return scaled(value(sum, unreached), unreached); }

 private:
  int32_t n_;
  int32_t variant_;
  double unreached_distance_;  // variant 1: one length unit past the largest finite distance
};

}  // namespace

int32_t GraphCentr_ClosenessNormalize(int32_t n, int32_t graph_type, const GraphCentrOptions* options,
                                      double* closeness, double* in_sum, double* out_sum,
                                      const int32_t* unreached_as_target, const int32_t* unreached_as_source,
                                      double largest_distance, double length_unit, int32_t source_count,
                                      const int32_t* sources) {
  if (closeness == nullptr) return kStatusBadArgument;
  const ClosenessRule rule(n, options->closeness_variant, largest_distance, length_unit);
  const int32_t count = sources != nullptr ? source_count : n;
  for (int32_t i = 0; i < count; ++i) {
    // The arrays are indexed by node, not by list position, and results replace the sums, so a
    // node listed twice would be normalised twice.
    const int32_t h = sources != nullptr ? sources[i] : i;
    if (graph_type == kGraphUndirected) {
      closeness[h] = rule.normalised(&closeness[h], unreached_as_source[h]);
      continue;
    }
    const double in = rule.normalised(&in_sum[h], unreached_as_target[h]);
    const double out = rule.normalised(&out_sum[h], unreached_as_source[h]);
    in_sum[h] = in;
    out_sum[h] = out;
    closeness[h] = IsMissingValue(in) || IsMissingValue(out) ? MissingValue() : (in + out) * 0.5;
  }
  return kStatusOk;
}

void GraphCentr_NormalizeBetweenness(const Graph* graph, const int32_t* sources, int32_t source_count,
                                     double* node_betweenness, double* link_betweenness) {
  const int32_t n = Graph_NodeCount(graph);
  const int64_t m = Graph_LinkCount(graph);
  // Computed in double, since the product can exceed int32_t for large n. Five nodes give 4 * 3 =
  // 12; one or two give 0, and the divisor 1 then leaves the values unchanged.
  double pairs = (static_cast<double>(n) - 1.0) * (static_cast<double>(n) - 2.0);
  if (pairs <= 0.0) pairs = 1.0;
  if (node_betweenness != nullptr) {
    const int32_t count = sources != nullptr ? source_count : n;
    for (int32_t i = 0; i < count; ++i) node_betweenness[sources != nullptr ? sources[i] : i] /= pairs;
  }
  // A source list does not narrow the links: a search from one source can add to links anywhere in
  // the graph.
  if (link_betweenness != nullptr)
    for (int64_t l = 0; l < m; ++l) link_betweenness[l] /= pairs;
}
