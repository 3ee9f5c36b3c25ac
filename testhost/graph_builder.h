// Builds a Graph from an edge list through the system's own build options,
// Graph_Create and Graph_AddLink, laid out as a host lays out the graphs it
// hands in; and reads edge lists from text ("from to [weight]" per line).
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

struct Graph;
struct GraphExtSettings;

namespace testhost {

struct EdgeList {
  int32_t node_count = 0;
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  std::vector<double> weights;  // empty, or one per link
};

// Lines "from to [weight]" with node indexes from 0; '#' starts a comment and
// blank lines are skipped. The node count is the largest index + 1. Either
// every link has a weight or none has. False with a message on a bad line.
bool parse_edge_list(std::istream& in, EdgeList* edges, std::string* error);
bool read_edge_list(const std::string& path, EdgeList* edges, std::string* error);

// A build-options code and its value.
struct BuildCode {
  int32_t code;
  int32_t value;
};

// The capacity hints are the list's own sizes; the codes follow in order (a
// graph type, requests, attributes). With weights, link attribute 60 is asked
// for and each link's weight written. A repeated pair is skipped, the first
// kept. Null and the status of the first failure, with nothing left behind.
Graph* build_graph(GraphExtSettings* settings, const EdgeList& edges, const std::vector<BuildCode>& codes,
                   int32_t* status);

struct GraphDeleter {
  void operator()(Graph* graph) const;
};
using GraphHandle = std::unique_ptr<Graph, GraphDeleter>;

}  // namespace testhost
