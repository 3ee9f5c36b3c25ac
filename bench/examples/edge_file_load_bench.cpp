// The example host's loading of an edge file (the file read whole, its lines
// parsed, the graph built as the centrality command builds it) against
// igraph_read_graph_edgelist on the same file, in the same process. The file
// holds the links of a Kronecker graph of 2^18 nodes, degree 16 (gapbs's
// generator), one "from to" per line, written to a temporary file. Each side
// is timed from the path to a built graph, the graph's release included.
// Prints the medians and the median ratio of rounds taken back to back
// (below 1: ours is faster), with the machine's load.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/interleaved_ratio.h"
#include "bench/support/kronecker_links.h"
#include "bench/support/machine_load.h"
#include "examples/file_run.h"
#include "testhost/fake_host.h"

#ifdef QV_BENCH_WITH_IGRAPH
#include "bench/support/igraph_links.h"
#endif

namespace {

constexpr int32_t kScale = 18;
constexpr int32_t kDegree = 16;
constexpr uint64_t kSeed = 20261218;
constexpr int kRounds = 3;

// The links as an edge file in a fresh temporary file; its path.
std::string write_edge_file(const RandomLinks& links) {
  char path[] = "/tmp/edge_file_load_bench_XXXXXX";
  const int fd = mkstemp(path);
  FILE* out = fd < 0 ? nullptr : fdopen(fd, "w");
  if (out == nullptr) {
    std::perror("edge_file_load_bench: temporary file");
    std::exit(1);
  }
  for (size_t i = 0; i < links.from.size(); ++i) std::fprintf(out, "%d %d\n", links.from[i], links.to[i]);
  if (std::fclose(out) != 0) {
    std::perror("edge_file_load_bench: writing the edge file");
    std::exit(1);
  }
  return path;
}

// The example host's load; no instance is made, so no entry table is needed.
void load_ours(testhost::FakeHost& host, const std::string& path) {
  FileRun file(nullptr, host);
  // The centrality command's build codes: an undirected graph with its degree measure asked for.
  if (!file.read(path.c_str()) || !file.build_graph({{3, 0}, {40, 3}})) std::exit(1);
}

#ifdef QV_BENCH_WITH_IGRAPH
void load_igraph(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) std::exit(1);
  igraph_t graph;
  igraph_check(igraph_read_graph_edgelist(&graph, in, 0, IGRAPH_UNDIRECTED));
  std::fclose(in);
  igraph_destroy(&graph);
}
#endif

}  // namespace

int main() {
  const RandomLinks links = make_kronecker_links(kScale, kDegree, false, kSeed, 0);
  const std::string path = write_edge_file(links);
  std::printf("edge file of a Kronecker graph of 2^%d nodes, %zu links; %s\n", kScale, links.from.size(),
              machine_load().c_str());
  testhost::FakeHost host;
#ifdef QV_BENCH_WITH_IGRAPH
  const InterleavedRatio r =
      interleaved_ratio(kRounds, 1, [&] { load_ours(host, path); }, [&] { load_igraph(path); });
  std::printf("example host %.3f s, igraph_read_graph_edgelist %.3f s; ours / igraph %.3f (median of %d rounds)\n",
              r.ours, r.reference, r.ratio, kRounds);
#else
  std::printf("example host %.3f s (median of %d)\n", median_seconds(kRounds, [&] { load_ours(host, path); }),
              kRounds);
#endif
  std::printf("%s after the runs\n", machine_load().c_str());
  unlink(path.c_str());
  return 0;
}
