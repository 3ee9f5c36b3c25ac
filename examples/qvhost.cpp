// Example host: binds libquorvel.so through the stand-in host exactly as a
// host runtime would and drives it from the command line.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "brontelk/src/reach/reach_work.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/job_descriptor.h"
#include "core/exports/version_stamp.h"
#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/util/missing_value.h"
#include "examples/qvhost_centrality.h"
#include "host/host_kernel.h"
#include "testhost/bound_library.h"
#include "testhost/engine_library.h"
#include "testhost/extensions/community_extensions.h"
#include "testhost/fake_host.h"
#include "testhost/graph_builder.h"
#include "testhost/grid/private_socket.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/link_table_builder.h"
#include "testhost/recording_handler.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qvhost version | options | reach EDGE_FILE SOURCES HOP_LIMIT [LABEL_FILE]\n"
                       "       | summary EDGE_FILE [LABEL_FILE] | centrality EDGE_FILE [MEASURES]\n"
                       "       | community EDGE_FILE [ALGORITHM] [RESOLUTIONS] [SIZE_LIMIT] [DIAMETER_LIMIT]\n"
                       "       | grid-client [GRAPH_TYPE [RESOLUTIONS [LABEL_WIDTH]]]\n"
                       "       [--threads N] [--threshold N]\n"
                       "  SOURCES: node indexes separated by commas, e.g. 0,33\n"
                       "  ALGORITHM: 10 multi-level (default), 11 label propagation, 12 the dranfeld engine\n"
                       "  RESOLUTIONS: comma-separated, e.g. 2,1,0.5 (default 1)\n"
                       "  LABEL_FILE: one group label per node, one per line; reach then runs\n"
                       "    within the groups on worker threads\n"
                       "  MEASURES: comma-separated, of degree,clustering,influence,eigenvector,pagerank,\n"
                       "    betweenness,closeness (default: all), weighted when the edge file gives weights\n"
                       "  --threads N: worker threads (option 108, default 1; community: the engine's)\n"
                       "  --threshold N: summary only: graphs of more nodes run their path statistics\n"
                       "    on the threads, and by group the larger groups run one by one (option 110)\n");
  return 2;
}

// The thread settings of a run, from the command line.
struct RunSettings {
  int32_t threads = 1;
  int32_t threshold = -1;  // the option's default unless given
};

// Takes --threads and --threshold out of the arguments; false on a bad value.
bool take_run_settings(std::vector<const char*>* args, RunSettings* run) {
  std::vector<const char*> rest;
  for (size_t i = 0; i < args->size(); ++i) {
    const bool threads = std::strcmp((*args)[i], "--threads") == 0;
    const bool threshold = std::strcmp((*args)[i], "--threshold") == 0;
    if (!threads && !threshold) {
      rest.push_back((*args)[i]);
      continue;
    }
    if (i + 1 == args->size()) return false;
    char* end = nullptr;
    const long value = std::strtol((*args)[++i], &end, 10);
    if (*end != 0 || value < (threads ? 1 : 0) || value > INT32_MAX) return false;
    (threads ? run->threads : run->threshold) = static_cast<int32_t>(value);
  }
  *args = rest;
  return true;
}

// A figure as the host prints it: the missing value (a disconnected graph's
// diameter, say) as the word, not as the not-a-number it is made of.
std::string figure(double value, const char* format = "%g") {
  if (IsMissingValue(value)) return "missing";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void print_times(double cpu, double elapsed) {
  std::printf("  processor %.3f s, elapsed %.3f s\n", cpu, elapsed);
}

bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels) {
  std::ifstream in(path);
  for (int32_t label = 0; in >> label;) labels->push_back(label);
  if (static_cast<int32_t>(labels->size()) == node_count) return true;
  std::fprintf(stderr, "qvhost: %zu labels for %d nodes\n", labels->size(), node_count);
  return false;
}

struct BoundExtension {
  testhost::RecordingOwner owner;
  GraphExtEntryTable* table = nullptr;
};

void print_option(const char* type, int32_t code, int32_t result, const std::string& value) {
  if (result == 0)
    std::printf("  %s %d = %s\n", type, code, value.c_str());
  else
    std::printf("  %s %d: 0x%08x\n", type, code, static_cast<unsigned>(result));
}

// Creates an instance of each kind, sets an option by code and reads it back with its neighbours.
int show_options(GraphExtEntryTable* table) {
  struct KindDemo {
    int32_t kind;
    const char* name;
    int32_t set_code;
    int32_t set_value;
    std::vector<int32_t> int_codes;
    std::vector<int32_t> double_codes;
  };
  const KindDemo demos[] = {
      {1, "summary", 108, 4, {100, 108, 161, 162, 163}, {}},
      {2, "reach", 100, 2, {100, 180, 181, 183}, {}},
      {3, "centrality", 204, 1, {200, 201, 204, 207, 209}, {320, 321}},
      {4, "community", 105, 11, {100, 105, 240, 254}, {340}},
  };
  for (const auto& demo : demos) {
    int32_t status = 0;
    GraphExtInstance* instance = table->create_instance(table, demo.kind, &status);
    if (instance == nullptr || status != 0) {
      std::fprintf(stderr, "qvhost: creating a %s instance failed: 0x%08x\n", demo.name, static_cast<unsigned>(status));
      table->destroy_instance(instance);
      return 1;
    }
    std::printf("%s: set %d = %d -> %d\n", demo.name, demo.set_code, demo.set_value,
                table->set_int_option(instance, demo.set_code, demo.set_value));
    for (int32_t code : demo.int_codes) {
      int32_t value = 0;
      const int32_t result = table->get_int_option(instance, code, &value);
      print_option("int", code, result, std::to_string(value));
    }
    for (int32_t code : demo.double_codes) {
      double value = 0.0;
      const int32_t result = table->get_double_option(instance, code, &value);
      char text[32];
      std::snprintf(text, sizeof text, "%g", value);
      print_option("double", code, result, text);
    }
    int32_t run_status = 0;
    table->get_int_result(instance, 500, &run_status);
    std::printf("  status before any run: %d\n", run_status);
    table->destroy_instance(instance);
  }
  return 0;
}

bool parse_sources(const char* text, std::vector<int32_t>* sources) {
  for (const char* p = text; *p != 0;) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p || value < INT32_MIN || value > INT32_MAX) return false;
    sources->push_back(static_cast<int32_t>(value));
    p = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != 0) return false;
  }
  return !sources->empty();
}

// Reach of one source list on an undirected graph read from an edge list,
// through entry slots 35, 39 and 36 of a reach instance; with a label file,
// within the groups on worker threads through slot 37.
int run_reach(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* source_text,
              const char* hop_text, const char* label_path, const RunSettings& run) {
  testhost::EdgeList edges;
  std::string error;
  std::vector<int32_t> sources;
  std::vector<int32_t> labels;
  const int32_t hops = static_cast<int32_t>(std::strtol(hop_text, nullptr, 10));
  if (!testhost::read_edge_list(path, &edges, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return 1;
  }
  if (!parse_sources(source_text, &sources)) return usage();
  if (label_path != nullptr && !read_labels(label_path, edges.node_count, &labels)) return 1;
  // The host builds its graphs in a pool of its own, through its own copy of the graph core.
  HostKernel_Store(host.kernel());
  // Messages of a run go to the handler of the graph's settings.
  testhost::RecordingHandler handler;
  GraphExtSettings graph_settings{};
  graph_settings.pool = host.create_test_pool("qvhost graph");
  graph_settings.message_handler = &handler;
  int32_t status = 0;
  testhost::GraphHandle graph(testhost::build_graph(&graph_settings, edges, {{3, 0}, {21, 1}}, &status));
  GraphExtInstance* instance = graph ? table->create_instance(table, 2, &status) : nullptr;
  if (instance == nullptr || status != 0) {
    std::fprintf(stderr, "qvhost: building the graph or the reach instance failed: 0x%08x\n",
                 static_cast<unsigned>(status));
    if (instance != nullptr) table->destroy_instance(instance);
    return 1;
  }
  table->inst_set_message_handler(instance, &handler);
  table->set_int_option(instance, 180, hops);
  table->set_int_option(instance, 108, run.threads);
  GraphReachWork* work = table->create_reach_work(instance, edges.node_count, &status);
  GraphBuildOptions* build = nullptr;
  GraphLinkTable* links = nullptr;
  const auto count = static_cast<int32_t>(sources.size());
  if (status == 0 && labels.empty()) {
    table->run_reach(instance, graph.get(), count, sources.data(), 1, work, &status);
  } else if (status == 0) {
    build = GraphBuildOptions_Create(&graph_settings, &status);
    if (build != nullptr) {
      GraphBuildOptions_Set(build, kBuildReach, 1);
      links = GraphLinkTable_Create(graph.get(), build, &status);
    }
    // One list: every source tagged 1.
    const std::vector<int32_t> tags(sources.size(), 1);
    if (links != nullptr)
      status = table->run_reach_by_group_threaded(instance, links, build, labels.data(), count, sources.data(),
                                                  tags.data(), work, nullptr);
  }
  for (const auto& report : handler.reports())
    std::printf("message 0x%08x at level %lld\n", report.code, static_cast<long long>(report.level));
  std::printf("reach within %d hops of %zu source(s) on %d nodes%s: run status 0x%08x, work status %d\n", hops,
              sources.size(), edges.node_count, labels.empty() ? "" : " by group",
              static_cast<unsigned>(status), work != nullptr ? work->status : -1);
  // The list is one reach set (by group: one per group): every entry carries the figures of the whole list.
  for (int32_t i = 0; work != nullptr && i < work->entry_count; ++i)
    std::printf("  entry for source %d (group %d): the list reaches %d, leaves %d unreached\n",
                work->entries[i].source, work->entries[i].group, work->entries[i].reached,
                work->entries[i].unreached);
  // Runs on one graph leave the work record's times alone; runs by group add theirs.
  if (work != nullptr) print_times(work->cpu_seconds, work->elapsed_seconds);
  const int32_t ok = status == 0 && work->status == 0;
  table->free_reach_work(instance, work);
  GraphLinkTable_Destroy(links);
  GraphBuildOptions_Free(build);
  table->destroy_instance(instance);
  graph.reset();
  graph_settings.pool->destroy(graph_settings.pool);
  return ok ? 0 : 1;
}

void print_counts(const GraphSummaryCounts& c) {
  std::printf("  nodes %d, links %lld, components %d, biconnected components %d, articulation points %d\n", c.nodes,
              static_cast<long long>(c.links), c.components, c.biconnected_components, c.articulation_points);
  std::printf("  density %s, links per node %s, diameter %s, average path length %s, approximate diameter %s\n",
              figure(c.density, "%.6f").c_str(), figure(c.links_per_node, "%.4f").c_str(),
              figure(c.diameter_unweighted).c_str(), figure(c.average_path_unweighted, "%.4f").c_str(),
              figure(c.approx_diameter_unweighted).c_str());
}

// The summary of an undirected graph read from an edge list through entry
// slot 33, or by group through slot 34 with one label per node from a file.
int run_summary(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* label_path,
                const RunSettings& run) {
  testhost::EdgeList edges;
  std::string error;
  if (!testhost::read_edge_list(path, &edges, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return 1;
  }
  std::vector<int32_t> labels;
  if (label_path != nullptr && !read_labels(label_path, edges.node_count, &labels)) return 1;
  HostKernel_Store(host.kernel());
  GraphExtSettings graph_settings{};
  graph_settings.pool = host.create_test_pool("qvhost graph");
  int32_t status = 0;
  // Type 0 with the summary's flags (build code 24).
  testhost::GraphHandle graph(testhost::build_graph(&graph_settings, edges, {{3, 0}, {24, 1}}, &status));
  GraphExtInstance* instance = graph ? table->create_instance(table, 1, &status) : nullptr;
  if (instance == nullptr || status != 0) {
    std::fprintf(stderr, "qvhost: building the graph or the summary instance failed: 0x%08x\n",
                 static_cast<unsigned>(status));
    if (instance != nullptr) table->destroy_instance(instance);
    graph.reset();
    graph_settings.pool->destroy(graph_settings.pool);
    return 1;
  }
  for (auto [code, value] : {std::pair<int32_t, int32_t>{100, 0}, {161, 3}, {162, 2}, {163, 2}, {108, run.threads}})
    table->set_int_option(instance, code, value);
  if (run.threshold >= 0) table->set_int_option(instance, 110, run.threshold);
  GraphBuildOptions* build = nullptr;
  GraphLinkTable* links = nullptr;
  if (labels.empty()) {
    status = table->run_summary(instance, graph.get());
  } else {
    build = GraphBuildOptions_Create(&graph_settings, &status);
    if (build != nullptr) {
      GraphBuildOptions_Set(build, kBuildSummary, 1);
      links = GraphLinkTable_Create(graph.get(), build, &status);
    }
    if (links != nullptr) status = table->run_summary_by_group(instance, links, build, labels.data());
  }
  int32_t run_status = -1;
  table->get_int_result(instance, 500, &run_status);
  std::printf("summary of %d nodes on %d thread(s): run 0x%08x, status %d\n", edges.node_count, run.threads,
              static_cast<unsigned>(status), run_status);
  double cpu = 0.0, elapsed = 0.0;
  if (table->get_ptr_result(instance, 700, &cpu) == 0 && table->get_ptr_result(instance, 701, &elapsed) == 0)
    print_times(cpu, elapsed);
  if (status == 0 && labels.empty()) {
    print_counts(*static_cast<const GraphSummaryCounts*>(table->get_summary_counts(instance)));
  } else if (status == 0) {
    int32_t groups = 0;
    table->get_int_result(instance, 506, &groups);
    const auto* entries = static_cast<const GraphSummaryCounts*>(table->get_summary_group_counts(instance));
    for (int32_t g = 0; g < groups; ++g) {
      if (entries[g].nodes == 0) continue;
      std::printf("group %d:\n", g);
      print_counts(entries[g]);
    }
  }
  table->destroy_instance(instance);
  GraphLinkTable_Destroy(links);
  GraphBuildOptions_Free(build);
  graph.reset();
  graph_settings.pool->destroy(graph_settings.pool);
  return status == 0 && run_status == 0 ? 0 : 1;
}

// The settings of a community run, from the command line.
struct CommunityRun {
  int32_t algorithm = 10;
  std::vector<double> resolutions{1.0};
  int32_t size_limit = 0;
  int32_t diameter_limit = 0;
};

bool parse_int(const char* text, int32_t low, int32_t* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (*end != 0 || end == text || parsed < low || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool parse_community_run(int argc, char** argv, CommunityRun* run) {
  if (argc > 3 && !parse_int(argv[3], 0, &run->algorithm)) return false;
  if (argc > 4) {
    run->resolutions.clear();
    std::string list = argv[4];
    for (size_t start = 0; start <= list.size();) {
      const size_t comma = std::min(list.find(',', start), list.size());
      const std::string item = list.substr(start, comma - start);
      char* end = nullptr;
      const double value = std::strtod(item.c_str(), &end);
      if (item.empty() || *end != 0 || !(value > 0.0)) return false;
      run->resolutions.push_back(value);
      start = comma + 1;
    }
  }
  if (argc > 5 && !parse_int(argv[5], 0, &run->size_limit)) return false;
  return argc <= 6 || parse_int(argv[6], 0, &run->diameter_limit);
}

// Communities of an undirected graph read from an edge list, run on its link
// table through entry slot 32: the levels, the final modularity, the times and
// each node's community at the last level.
int run_community(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const CommunityRun& run,
                  int32_t threads) {
  testhost::EdgeList edges;
  std::string error;
  if (!testhost::read_edge_list(path, &edges, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return 1;
  }
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  HostKernel_Store(host.kernel());
  GraphExtSettings link_settings{};
  link_settings.pool = host.create_test_pool("qvhost links");
  GraphLinkTable* links = testhost::build_link_table(&link_settings, edges, 0);
  int32_t status = 0;
  GraphExtInstance* instance = links != nullptr ? table->create_instance(table, 4, &status) : nullptr;
  if (instance == nullptr || status != 0) {
    std::fprintf(stderr, "qvhost: building the link table or the community instance failed: 0x%08x\n",
                 static_cast<unsigned>(status));
    if (instance != nullptr) table->destroy_instance(instance);
    GraphLinkTable_Destroy(links);
    link_settings.pool->destroy(link_settings.pool);
    return 1;
  }
  for (auto [code, value] : {std::pair<int32_t, int32_t>{100, 0}, {105, run.algorithm}, {240, run.size_limit},
                             {241, run.diameter_limit}, {248, static_cast<int32_t>(run.resolutions.size())},
                             {108, threads}})
    table->set_int_option(instance, code, value);
  table->set_double_list_option(instance, 400, static_cast<int32_t>(run.resolutions.size()), run.resolutions.data());
  status = table->run_community_links(instance, links);
  int32_t run_status = -1;
  table->get_int_result(instance, 500, &run_status);
  std::printf("communities of %d nodes, algorithm %d: run 0x%08x, status %d\n", edges.node_count, run.algorithm,
              static_cast<unsigned>(status), run_status);
  const auto* solution = static_cast<const CommSolution*>(table->get_results(instance));
  if (status == 0 && run_status == 0 && solution != nullptr) {
    for (int32_t level = 0; level < solution->levels; ++level)
      std::printf("  level %d: resolution %g, %d communities, modularity %.6f\n", level,
                  solution->resolutions[level], solution->communities[level], solution->modularity[level]);
    double q = 0.0;
    if (table->get_ptr_result(instance, 720, &q) == 0) std::printf("  final modularity %.12f\n", q);
    double cpu = 0.0, elapsed = 0.0;
    if (table->get_ptr_result(instance, 700, &cpu) == 0 && table->get_ptr_result(instance, 701, &elapsed) == 0)
      print_times(cpu, elapsed);
    std::printf("  node: community");
    for (int32_t v = 0; v < solution->nodes; ++v) {
      int32_t k = v;
      for (int32_t level = 0; level < solution->levels; ++level) k = solution->community_numbers[level][k];
      std::printf("%s %d:%d", v % 10 == 0 ? "\n   " : "", v, k);
    }
    std::printf("\n");
  }
  table->destroy_instance(instance);
  GraphLinkTable_Destroy(links);
  link_settings.pool->destroy(link_settings.pool);
  return status == 0 && run_status == 0 ? 0 : 1;
}

// Binds the library as a host would: kernel first, then the factory.
bool bind(const testhost::BoundLibrary& library, testhost::FakeHost& host, BoundExtension* extension) {
  int64_t major = 0, minor = 0;
  library.extver(host.kernel(), &major, &minor);
  extension->table = library.create(host.kernel(), &extension->owner);
  if (extension->table == nullptr) std::fprintf(stderr, "qvhost: the factory failed\n");
  return extension->table != nullptr;
}

// The version, interface level and stamp of a bound library's entry table.
void print_head(const char* name, const testhost::BoundLibrary& library, int64_t major, int64_t minor,
                HostExtension* head) {
  int64_t v[3] = {}, level[3] = {};
  head->version(head, &v[0], &v[1], &v[2]);
  head->interface_level(head, &level[0], &level[1], &level[2]);
  VersionStamp stamp{};
  library.version_stamp(&stamp);
  std::printf("%s %lld.%lld (entry version %lld.%lld.%lld, interface level %lld.%lld.%lld)\n", name,
              static_cast<long long>(major), static_cast<long long>(minor), static_cast<long long>(v[0]),
              static_cast<long long>(v[1]), static_cast<long long>(v[2]), static_cast<long long>(level[0]),
              static_cast<long long>(level[1]), static_cast<long long>(level[2]));
  std::printf("release %s, component %s, build %s, platform %s\n", stamp.release, stamp.component, stamp.build_id,
              stamp.platform);
}

int print_version(const testhost::BoundLibrary& library, testhost::FakeHost& host) {
  testhost::RecordingOwner owner;
  int64_t major = 0, minor = 0;
  library.extver(host.kernel(), &major, &minor);
  GraphExtEntryTable* table = library.create(host.kernel(), &owner);
  if (table == nullptr) {
    std::fprintf(stderr, "qvhost: the factory failed\n");
    return 1;
  }
  print_head("quorvel", library, major, minor, reinterpret_cast<HostExtension*>(table));
  const int32_t terminated = table->terminate(table);
  std::printf("terminated: %d\n", terminated);
  return terminated == 0 ? 0 : 1;
}

// The engine library, bound the same way: its factory reads the kernel that
// qvextver stored. Null, with the reason told, when it cannot be had.
CommEngineInterface* bind_engine(const testhost::BoundLibrary& library, testhost::FakeHost& host, int64_t* major,
                                 int64_t* minor) {
  if (!library.ok()) {
    std::fprintf(stderr, "qvhost: %s\n", library.error().c_str());
    return nullptr;
  }
  library.extver(host.kernel(), major, minor);
  CommEngineInterface* record = library.create_engine(host.kernel(), nullptr);
  if (record == nullptr) std::fprintf(stderr, "qvhost: the dranfeld factory failed\n");
  return record;
}

int print_engine_version(testhost::FakeHost& host) {
  testhost::BoundLibrary library(testhost::dranfeld_path());
  int64_t major = 0, minor = 0;
  CommEngineInterface* record = bind_engine(library, host, &major, &minor);
  if (record == nullptr) return 1;
  print_head("dranfeld", library, major, minor, &record->head);
  const int32_t terminated = record->head.terminate(&record->head);
  std::printf("terminated: %d\n", terminated);
  return terminated == 0 ? 0 : 1;
}

// The client of a grid run: prints its link's path on the first line, waits
// for the general (started by mpirun with that path), sends the options and
// the job and prints what comes back.
int run_grid_client(testhost::FakeHost& host, int32_t graph_type, int32_t resolutions, int32_t label_width) {
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  testhost::BoundLibrary library(testhost::dranfeld_path());
  int64_t major = 0, minor = 0;
  CommEngineInterface* record = bind_engine(library, host, &major, &minor);
  if (record == nullptr) return 1;
  testhost::RecordingHandler handler;
  record->message_handler = &handler;

  // The layouts a host fills itself: the defaults of a new options record.
  CommOptions options{};
  options.print_level = 1;
  options.pass_limit = 20;
  options.light_link_percent = 10;
  options.algorithm = 12;
  options.graph_type = graph_type;
  options.small_community_size = 2;
  options.seed = 1234;
  options.engine_line_width = 40;
  options.resolution_count = resolutions;
  for (int32_t k = 0; k < resolutions && k < 20; ++k) options.resolutions[k] = 1.0 / (k + 1);
  // The rows' from and to labels, without weights or keys.
  options.grid_words[kGridWordFromWidth] = label_width;
  options.grid_words[kGridWordToWidth] = label_width;
  // Table 1, the node communities per level, which the grid example prints.
  options.grid_table_257 = 1;
  options.tolerance = 0.001;
  options.keep_label_probability = 0.15;
  JobDescriptor job{};
  CommSolution solution{};

  testhost::PrivateListener listener;
  if (!listener.ok()) return 1;
  std::printf("link %s\n", listener.path().c_str());
  std::fflush(stdout);
  const int fd = listener.accept_peer(60000);
  if (fd < 0) {
    std::fprintf(stderr, "qvhost: no general came\n");
    return 1;
  }
  testhost::SocketClientChannel channel(fd, 120000);
  void* table = nullptr;
  const int32_t code = record->run(record, &channel, 1, nullptr, &options, &job, &solution, &table);
  for (const auto& report : handler.reports())
    std::printf("message 0x%08x level %ld\n", report.code, static_cast<long>(report.level));
  for (const auto& text : handler.texts()) std::printf("%s\n", text.text.c_str());
  std::printf("code 0x%08x status %d levels %d\n", static_cast<unsigned>(code), solution.status, solution.levels);
  for (int32_t k = 0; k < solution.levels; ++k)
    std::printf("level %d: %d communities, modularity %.6f\n", k, solution.communities[k], solution.modularity[k]);
  if (const auto* timing = extensions.plisk.table(static_cast<PliskTable*>(table)))
    for (const auto& row : timing->rows)
      std::printf("%-40s %10.6f\n", testhost::to_utf8(std::get<std::u16string>(row[0])).c_str(),
                  std::get<double>(row[1]));
  record->head.terminate(&record->head);
  return code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args(argv + 1, argv + argc);
  RunSettings run;
  if (!take_run_settings(&args, &run)) return usage();
  argc = static_cast<int>(args.size()) + 1;
  args.insert(args.begin(), argv[0]);
  argv = const_cast<char**>(args.data());
  if (argc < 2) return usage();
  testhost::FakeHost host;
  if (std::strcmp(argv[1], "grid-client") == 0 && argc <= 5) {
    const int32_t graph_type = argc >= 3 ? std::atoi(argv[2]) : 1;
    const int32_t resolutions = argc >= 4 ? std::atoi(argv[3]) : 1;
    const int32_t label_width = argc == 5 ? std::atoi(argv[4]) : 8;
    return run_grid_client(host, graph_type, resolutions, label_width);
  }
  testhost::BoundLibrary library(testhost::quorvel_path());
  if (!library.ok()) {
    std::fprintf(stderr, "qvhost: %s\n", library.error().c_str());
    return 1;
  }
  if (std::strcmp(argv[1], "version") == 0) {
    const int quorvel_result = print_version(library, host);
    const int dranfeld_result = print_engine_version(host);
    return quorvel_result != 0 ? quorvel_result : dranfeld_result;
  }
  if (std::strcmp(argv[1], "options") == 0) {
    BoundExtension extension;
    if (!bind(library, host, &extension)) return 1;
    const int result = show_options(extension.table);
    return extension.table->terminate(extension.table) == 0 ? result : 1;
  }
  if (std::strcmp(argv[1], "reach") == 0 && (argc == 5 || argc == 6)) {
    BoundExtension extension;
    if (!bind(library, host, &extension)) return 1;
    const int result = run_reach(extension.table, host, argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr, run);
    return extension.table->terminate(extension.table) == 0 ? result : 1;
  }
  if (std::strcmp(argv[1], "summary") == 0 && (argc == 3 || argc == 4)) {
    BoundExtension extension;
    if (!bind(library, host, &extension)) return 1;
    const int result = run_summary(extension.table, host, argv[2], argc == 4 ? argv[3] : nullptr, run);
    return extension.table->terminate(extension.table) == 0 ? result : 1;
  }
  if (std::strcmp(argv[1], "centrality") == 0 && (argc == 3 || argc == 4)) {
    BoundExtension extension;
    if (!bind(library, host, &extension)) return 1;
    const int result = run_centrality(extension.table, host, argv[2], argc == 4 ? argv[3] : nullptr, run.threads);
    if (result == 2) usage();
    return extension.table->terminate(extension.table) == 0 ? result : 1;
  }
  if (std::strcmp(argv[1], "community") == 0 && argc >= 3 && argc <= 7) {
    CommunityRun community;
    if (!parse_community_run(argc, argv, &community)) return usage();
    BoundExtension extension;
    if (!bind(library, host, &extension)) return 1;
    const int result = run_community(extension.table, host, argv[2], community, run.threads);
    return extension.table->terminate(extension.table) == 0 ? result : 1;
  }
  return usage();
}
