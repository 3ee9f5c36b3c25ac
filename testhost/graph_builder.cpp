#include "testhost/graph_builder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_bulk_links.h"
#include "host/status.h"
#include "testhost/text_fields.h"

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
IndexText read_index(std::string_view text, int32_t* index) {
  int64_t value = -1;
  if (read_integer(text, &value) == NumberText::number && value >= 0 && value < std::numeric_limits<int32_t>::max()) {
    *index = static_cast<int32_t>(value);
    return IndexText::index;
  }
  double read = 0.0;
  if (read_double(text, &read) == NumberText::number && read != std::floor(read)) return IndexText::fraction;
  return IndexText::not_an_index;
}

// Lines found in the text: an upper bound on its links, so that the lists grow once.
size_t line_bound(std::string_view text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

}  // namespace

bool parse_edge_list(std::string_view text, EdgeList* edges, std::string* error) {
  EdgeList result;
  const size_t bound = line_bound(text);
  result.from.reserve(bound);
  result.to.reserve(bound);
  result.lines.reserve(bound);
  bool weighted = false;
  int64_t line = 0;
  while (!text.empty()) {
    ++line;
    std::string_view fields = next_line(&text);
    fields = fields.substr(0, fields.find('#'));
    const std::string_view ends[2] = {next_field(&fields), next_field(&fields)};
    if (ends[0].empty()) continue;
    int32_t indexes[2] = {0, 0};
    for (int32_t e = 0; e < 2; ++e) {
      const IndexText read = read_index(ends[e], &indexes[e]);
      if (read == IndexText::fraction)
        return fail(error, line, "the node index " + std::string(ends[e]) + " is not a whole number");
      if (read == IndexText::not_an_index) return fail(error, line, "two node indexes expected");
    }
    const std::string_view weight_text = next_field(&fields);
    const bool has_weight = !weight_text.empty();
    if (has_weight && !next_field(&fields).empty()) return fail(error, line, "more than three fields");
    double weight = 0.0;
    if (has_weight) {
      const NumberText read = read_double(weight_text, &weight);
      if (read == NumberText::out_of_range)
        return fail(error, line, "the weight " + std::string(weight_text) + " is out of range");
      if (read == NumberText::not_a_number) return fail(error, line, "the weight is not a number");
    }
    if (result.from.empty()) {
      weighted = has_weight;
      if (weighted) result.weights.reserve(bound);
    }
    if (has_weight != weighted) return fail(error, line, "every link or none has a weight");
    result.from.push_back(indexes[0]);
    result.to.push_back(indexes[1]);
    result.lines.push_back(line);
    if (has_weight) result.weights.push_back(weight);
    result.node_count = std::max({result.node_count, indexes[0] + 1, indexes[1] + 1});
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
  std::ostringstream text;
  text << in.rdbuf();
  return parse_edge_list(text.str(), edges, error);
}

namespace {

// What the bulk build hands back per kept link: its weight is written, and
// the link is marked kept, so that the entries left out can be told.
struct KeptLinks {
  const EdgeList* edges;
  std::vector<char> kept;
  int32_t status = kStatusOk;
};

void keep_link(GraphLink* link, const Graph* graph, int64_t index, void* context) {
  auto* links = static_cast<KeptLinks*>(context);
  links->kept[static_cast<size_t>(index)] = 1;
  if (links->edges->weights.empty() || links->status != kStatusOk) return;
  links->status = GraphLink_SetWeight(link, graph, links->edges->weights[static_cast<size_t>(index)]);
}

// "N repeated links left out, the first on line L" (or "at entry K of the
// list" for a link not read from text), and that the first weight stays.
std::string repeated_links_warning(const EdgeList& edges, const std::vector<char>& kept) {
  const int64_t repeats = std::count(kept.begin(), kept.end(), 0);
  if (repeats == 0) return "";
  const auto first = static_cast<size_t>(std::find(kept.begin(), kept.end(), 0) - kept.begin());
  const std::string where = first < edges.lines.size() ? "on line " + std::to_string(edges.lines[first])
                                                       : "at entry " + std::to_string(first + 1) + " of the list";
  std::string warning = repeats == 1 ? "1 repeated link left out, " + where
                                     : std::to_string(repeats) + " repeated links left out, the first " + where;
  if (!edges.weights.empty()) warning += "; a link keeps its first weight";
  return warning;
}

}  // namespace

Graph* build_graph(GraphExtSettings* settings, const EdgeList& edges, const std::vector<BuildCode>& codes,
                   int32_t* status, std::string* warning) {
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
  GraphHandle graph(Graph_Create(options, edges.node_count, status));
  // The graph keeps a copy of its own.
  GraphBuildOptions_Free(options);
  if (graph == nullptr || *status != kStatusOk) return nullptr;
  KeptLinks kept{&edges, std::vector<char>(links, 0)};
  *status = Graph_AddLinksBulk(graph.get(), static_cast<int64_t>(links), edges.from.data(), edges.to.data(),
                               RepeatedLinkValues::first, keep_link, &kept);
  if (*status == kStatusOk) *status = kept.status;
  if (*status != kStatusOk) return nullptr;
  if (warning != nullptr) *warning = repeated_links_warning(edges, kept.kept);
  return graph.release();
}

void GraphDeleter::operator()(Graph* graph) const { Graph_Destroy(graph); }

}  // namespace testhost
