#include "brontelk/src/neighbourhood/influence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/graph/graph_access.h"
#include "host/status.h"

namespace {

constexpr double kNearZero = 1e-14;
constexpr double kLargest = std::numeric_limits<double>::max();

double weight_or_one(double weight) { return IsMissingValue(weight) ? 1.0 : weight; }

// A sum of weights with the sum of their magnitudes: the sum counts as 0
// when it is within 1e-14 of that magnitude, so that the weights' unit
// decides nothing (weights may be negative and cancel).
struct WeightSum {
  double sum = 0.0;
  double magnitude = 0.0;
  void add(double weight) {
    sum += weight;
    magnitude += std::fabs(weight);
  }
  bool near_zero() const { return std::fabs(sum) <= kNearZero * magnitude; }
};

WeightSum total_node_weight(const Graph* graph) {
  const int32_t n = Graph_NodeCount(graph);
  WeightSum total;
  if (Graph_HasNodeAttr(graph, kNodeAttrWeight) == 0) {
    total.sum = total.magnitude = n;
    return total;
  }
  for (int32_t v = 0; v < n; ++v) total.add(weight_or_one(GraphNode_Weight(Graph_GetNode(graph, v), graph)));
  return total;
}

double share(const WeightSum& part, const WeightSum& total) {
  if (!total.near_zero()) return part.sum / total.sum;
  return part.near_zero() ? MissingValue() : kLargest;
}

// The weighted second order, neighbour by neighbour in list order: a missing
// value makes the sum missing, a largest one makes it the largest, and an
// addition keeps a missing sum missing.
void add_neighbour_value(double* sum, double value) {
  if (IsMissingValue(value))
    *sum = MissingValue();
  else if (value >= kLargest)
    *sum = kLargest;
  else if (!IsMissingValue(*sum))
    *sum += value;
}

// Calls visit(v) for each listed node within 0 to n - 1.
template <typename Visit>
void for_listed(int32_t n, int32_t count, const int32_t* sources, Visit visit) {
  const int32_t listed = sources == nullptr ? n : count;
  for (int32_t k = 0; k < listed; ++k) {
    const int32_t v = sources == nullptr ? k : sources[k];
    if (v >= 0 && v < n) visit(v);
  }
}

}  // namespace

int32_t GraphCentr_Influence(const Graph* graph, double* first_weighted, double* first_unweighted,
                             double* second_weighted, double* second_unweighted, int32_t count,
                             const int32_t* sources) {
  if (graph == nullptr || (second_weighted != nullptr && first_weighted == nullptr) ||
      (second_unweighted != nullptr && first_unweighted == nullptr))
    return kStatusBadArgument;
  const int32_t n = Graph_NodeCount(graph);
  for (double* array : {first_weighted, first_unweighted, second_weighted, second_unweighted})
    if (array != nullptr) std::fill(array, array + n, 0.0);
  const WeightSum total = total_node_weight(graph);

  for_listed(n, count, sources, [&](int32_t v) {
    const GraphNode* node = Graph_GetNode(graph, v);
    WeightSum weighted;
    for (int32_t i = 0; i < GraphNode_LinkCount(node); ++i)
      weighted.add(weight_or_one(GraphLink_Weight(GraphNode_GetLink(node, i), graph)));
    WeightSum links;
    links.sum = links.magnitude = GraphNode_LinkCount(node);
    if (first_weighted != nullptr) first_weighted[v] = share(weighted, total);
    if (first_unweighted != nullptr) first_unweighted[v] = share(links, total);
  });
  if (second_weighted == nullptr && second_unweighted == nullptr) return kStatusOk;

  for_listed(n, count, sources, [&](int32_t v) {
    const GraphNode* node = Graph_GetNode(graph, v);
    for (int32_t i = 0; i < GraphNode_LinkCount(node); ++i) {
      const int32_t u = GraphLink_OtherEnd(GraphNode_GetLink(node, i), node)->index;
      if (second_weighted != nullptr) add_neighbour_value(&second_weighted[v], first_weighted[u]);
      if (second_unweighted != nullptr) second_unweighted[v] += first_unweighted[u];
    }
  });
  return kStatusOk;
}
