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

// A node index: a whole number in 0 to INT32_MAX - 1, so that the count fits too.
bool read_index(std::istringstream& fields, int32_t* index) {
  int64_t value = -1;
  if (!(fields >> value) || value < 0 || value >= std::numeric_limits<int32_t>::max()) return false;
  *index = static_cast<int32_t>(value);
  return true;
}

enum class WeightText { number, not_a_number, out_of_range };

// A weight field: a number a double holds. A number too large for one (1e400)
// is out of range rather than read as the largest double or as no weight.
WeightText read_weight(const std::string& text, double* weight) {
  std::istringstream field(text);
  field >> *weight;
  if (field.fail())
    return std::fabs(*weight) == std::numeric_limits<double>::max() ? WeightText::out_of_range
                                                                     : WeightText::not_a_number;
  return field.peek() == std::char_traits<char>::eof() ? WeightText::number : WeightText::not_a_number;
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
    std::string first;
    if (!(fields >> first)) continue;
    fields.seekg(0);
    int32_t from = 0;
    int32_t to = 0;
    if (!read_index(fields, &from) || !read_index(fields, &to)) return fail(error, line, "two node indexes expected");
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
