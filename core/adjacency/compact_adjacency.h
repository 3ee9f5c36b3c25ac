// A graph's adjacency as flat arrays, built once per run: each node's entries
// are offsets[v] to offsets[v + 1] - 1 of one far-node array, beside which
// sit, when asked for, the serial and the length of each entry's link. The
// host's layout costs three dependent reads per entry (link pointer, link
// record, far node); a search that walks a whole graph or many sources reads
// one array instead. Entries keep the graph's adjacency order, so searches
// over it break ties, fill predecessors and report exactly as over the
// graph; self-links and parallel links appear as the graph lists them.
//
// Once built it is only read: the worker threads of a run share one.
#pragma once

#include <cstdint>

struct Graph;
struct HostPool;

// Which entries of each node are kept.
enum class AdjacencyDirection : int32_t {
  // Every adjacency entry as the graph lists it: all incident links on type
  // 0, out-links on type 1, out- and in-links on type 2. What breadth-first
  // and depth-first searches follow.
  every_entry = 0,
  // The entries a search along link direction follows, as Dijkstra does:
  // every entry on types 0 and 1; on type 2 the entries whose link does not
  // end at the node (its out-links, self-links left out).
  out = 1,
  // The same links seen from their other end, for searches against link
  // direction: node v lists u where u lists v under `out`, ordered by u and,
  // among parallel links, as u lists them. On types 0 and 2 that is the
  // graph's own adjacency filtered; on type 1 it is built by transposition.
  in = 2,
};

// Which length each entry carries: none, link attribute 60, or 61 falling
// back to 60; a missing value counts 1.0, as the path searches read lengths.
enum class AdjacencyLengths : int32_t { none = 0, weight = 1, weight2 = 2 };

struct CompactAdjacencyRequest {
  AdjacencyDirection direction = AdjacencyDirection::every_entry;
  bool serials = false;  // link attribute 120 of each entry's link, 0 where absent
  AdjacencyLengths lengths = AdjacencyLengths::none;
};

class CompactAdjacency {
 public:
  CompactAdjacency() = default;
  ~CompactAdjacency() { release(); }
  CompactAdjacency(const CompactAdjacency&) = delete;
  CompactAdjacency& operator=(const CompactAdjacency&) = delete;
  CompactAdjacency(CompactAdjacency&& other) noexcept { take_from(other); }
  CompactAdjacency& operator=(CompactAdjacency&& other) noexcept {
    if (this != &other) {
      release();
      take_from(other);
    }
    return *this;
  }

  // Builds from the graph in O(n + m) into blocks of the pool. 0; 0x803fc002
  // when memory runs out and 0x803fc003 for a missing graph or pool (nothing
  // is then held).
  int32_t build(const Graph* graph, HostPool* pool, const CompactAdjacencyRequest& request);
  // The every-entry adjacency of the graph that one Graph_AddLink per link
  // from[i] -> to[i] would build on a graph of node_count nodes of the given
  // type, with or without parallel links, read straight from the lists
  // without building that graph. 0; 0x803fc002 when memory runs out;
  // 0x803fc003 for a missing pool or list, an index outside 0 to
  // node_count - 1, or more than INT32_MAX links.
  int32_t build_from_links(HostPool* pool, int32_t node_count, int32_t type, bool parallel, int64_t count,
                           const int32_t* from, const int32_t* to);
  // Gives every block back; the adjacency is then empty.
  void release();

  int32_t node_count() const { return node_count_; }
  int64_t entry_count() const { return entry_count_; }
  AdjacencyDirection direction() const { return direction_; }
  // node_count + 1 entries.
  const int64_t* offsets() const { return offsets_; }
  // entry_count entries each; serials and lengths are null unless asked for.
  const int32_t* far() const { return far_; }
  const int64_t* serials() const { return serials_; }
  const double* lengths() const { return lengths_; }
  // The entries of node v: [begin(v), end(v)).
  int64_t begin(int32_t v) const { return offsets_[v]; }
  int64_t end(int32_t v) const { return offsets_[v + 1]; }

 private:
  int32_t allocate(int64_t entries, const CompactAdjacencyRequest& request);
  int32_t fill_from_graph(const Graph* graph, const CompactAdjacencyRequest& request);
  int32_t transpose_from(const CompactAdjacency& out, const CompactAdjacencyRequest& request);
  void shrink_to(int64_t entries);
  void take_from(CompactAdjacency& other);

  HostPool* pool_ = nullptr;
  int32_t node_count_ = 0;
  AdjacencyDirection direction_ = AdjacencyDirection::every_entry;
  int64_t entry_count_ = 0;
  int64_t capacity_ = 0;  // entries the arrays were allocated for
  int64_t* offsets_ = nullptr;
  int32_t* far_ = nullptr;
  int64_t* serials_ = nullptr;
  double* lengths_ = nullptr;
};
