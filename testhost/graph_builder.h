// Builds a Graph from an edge list through the system's own build options,
// Graph_Create and the one-pass Graph_AddLinksBulk, laid out as a host lays
// out the graphs it hands in; and reads edge lists from text ("from to
// [weight]" per line).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Graph;
struct GraphExtSettings;

namespace testhost {

struct EdgeList {
  int32_t node_count = 0;
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  std::vector<double> weights;  // empty, or one per link
  std::vector<int64_t> lines;   // the text line, from 1, of each link read from text; links added later have none
};

// Lines "from to [weight]" with node indexes from 0; '#' starts a comment and
// blank lines are skipped. The node count is the largest index + 1. Either
// every link has a weight or none has. False with a message on a bad line.
bool parse_edge_list(std::string_view text, EdgeList* edges, std::string* error);
bool read_edge_list(const std::string& path, EdgeList* edges, std::string* error);

// A build-options code and its value.
struct BuildCode {
  int32_t code;
  int32_t value;
};

// The capacity hints are the list's own sizes; the codes follow in order (a
// graph type, requests, attributes). With weights, link attribute 60 is asked
// for and each link's weight written. A repeated pair (either way round
// unless the graph is directed) is left out, the first kept with its weight;
// with a warning asked for, it then says how many were left out and where
// the first is (its line, or its place in the list), and stays empty when
// none was. Null and the status of the first failure, with nothing left behind.
Graph* build_graph(GraphExtSettings* settings, const EdgeList& edges, const std::vector<BuildCode>& codes,
                   int32_t* status, std::string* warning = nullptr);

struct GraphDeleter {
  void operator()(Graph* graph) const;
};
using GraphHandle = std::unique_ptr<Graph, GraphDeleter>;

}  // namespace testhost
