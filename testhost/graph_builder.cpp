#include "testhost/graph_builder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "host/status.h"

namespace testhost {

namespace {

bool fail(std::string* error, int64_t line, const std::string& what) {
  if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

enum class IndexText { index, fraction, not_an_index };

// A node index: a whole number in 0 to INT32_MAX - 1, so that the count fits
// too. A number with a fraction is told apart: its whole part read as the
// index would leave the fraction to be taken for the next field.
IndexText read_index(const std::string& text, int32_t* index) {
  std::istringstream field(text);
  int64_t value = -1;
  if (field >> value && field.peek() == std::char_traits<char>::eof() && value >= 0 &&
      value < std::numeric_limits<int32_t>::max()) {
    *index = static_cast<int32_t>(value);
    return IndexText::index;
  }
  std::istringstream number(text);
  double read = 0.0;
  if (number >> read && number.peek() == std::char_traits<char>::eof() && read != std::floor(read))
    return IndexText::fraction;
  return IndexText::not_an_index;
}

enum class WeightText { number, not_a_number, out_of_range };

// Digits other than 0 before the exponent: a weight written non-zero.
bool written_non_zero(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find_first_of("eE"));
  return mantissa.find_first_of("123456789") != std::string::npos;
}

// A weight field: a number a double holds. A number too large for one (1e400)
// is out of range rather than read as the largest double or as no weight, and
// so is one written non-zero that is too small for one (1e-400) rather than
// read as 0.
WeightText read_weight(const std::string& text, double* weight) {
  std::istringstream field(text);
  field >> *weight;
  if (field.fail())
    return std::fabs(*weight) == std::numeric_limits<double>::max() ? WeightText::out_of_range
                                                                     : WeightText::not_a_number;
  if (field.peek() != std::char_traits<char>::eof()) return WeightText::not_a_number;
  return *weight == 0.0 && written_non_zero(text) ? WeightText::out_of_range : WeightText::number;
}

}  // namespace

bool parse_edge_list(std::istream& in, EdgeList* edges, std::string* error) {
  EdgeList result;
  std::string text;
  int64_t line = 0;
  bool weighted = false;
  while (std::getline(in, text)) {
    ++line;
    text = text.substr(0, text.find('#'));
    std::istringstream fields(text);
    std::string ends[2];
    if (!(fields >> ends[0])) continue;
    fields >> ends[1];
    int32_t indexes[2] = {0, 0};
    for (int32_t end = 0; end < 2; ++end) {
      const IndexText read = read_index(ends[end], &indexes[end]);
      if (read == IndexText::fraction)
        return fail(error, line, "the node index " + ends[end] + " is not a whole number");
      if (read == IndexText::not_an_index) return fail(error, line, "two node indexes expected");
    }
    const int32_t from = indexes[0];
    const int32_t to = indexes[1];
    std::string weight_text;
    std::string rest;
    const bool has_weight = static_cast<bool>(fields >> weight_text);
    if (has_weight && fields >> rest) return fail(error, line, "more than three fields");
    double weight = 0.0;
    if (has_weight) {
      const WeightText read = read_weight(weight_text, &weight);
      if (read == WeightText::out_of_range) return fail(error, line, "the weight " + weight_text + " is out of range");
      if (read == WeightText::not_a_number) return fail(error, line, "the weight is not a number");
    }
    if (result.from.empty()) weighted = has_weight;
    if (has_weight != weighted) return fail(error, line, "every link or none has a weight");
    result.from.push_back(from);
    result.to.push_back(to);
    if (has_weight) result.weights.push_back(weight);
    result.node_count = std::max({result.node_count, from + 1, to + 1});
  }
  *edges = std::move(result);
  return true;
}

bool read_edge_list(const std::string& path, EdgeList* edges, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error != nullptr) *error = "cannot open " + path;
    return false;
  }
  return parse_edge_list(in, edges, error);
}

Graph* build_graph(GraphExtSettings* settings, const EdgeList& edges, const std::vector<BuildCode>& codes,
                   int32_t* status) {
  int32_t local = kStatusOk;
  if (status == nullptr) status = &local;
  const size_t links = edges.from.size();
  if (edges.to.size() != links || (!edges.weights.empty() && edges.weights.size() != links)) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  GraphBuildOptions* options = GraphBuildOptions_Create(settings, status);
  if (options == nullptr) return nullptr;
  const int64_t link_hint = std::min<int64_t>(static_cast<int64_t>(links), std::numeric_limits<int32_t>::max());
  GraphBuildOptions_Set(options, kBuildNodeCapacity, edges.node_count);
  GraphBuildOptions_Set(options, kBuildLinkCapacity, static_cast<int32_t>(link_hint));
  if (!edges.weights.empty()) GraphBuildOptions_Set(options, kLinkAttrWeight, 1);
  for (const BuildCode& c : codes) {
    *status = GraphBuildOptions_Set(options, c.code, c.value);
    if (*status != kStatusOk) {
      GraphBuildOptions_Free(options);
      return nullptr;
    }
  }
  Graph* graph = Graph_Create(options, edges.node_count, status);
  // The graph keeps a copy of its own.
  GraphBuildOptions_Free(options);
  if (graph == nullptr) return nullptr;
  for (size_t i = 0; i < links; ++i) {
    GraphLink* link = Graph_AddLink(graph, edges.from[i], edges.to[i], status);
    if (*status == kStatusLinkExists) continue;
    if (*status == kStatusOk && !edges.weights.empty()) *status = GraphLink_SetWeight(link, graph, edges.weights[i]);
    if (*status != kStatusOk) {
      Graph_Destroy(graph);
      return nullptr;
    }
  }
  *status = kStatusOk;
  return graph;
}

void GraphDeleter::operator()(Graph* graph) const { Graph_Destroy(graph); }

}  // namespace testhost
