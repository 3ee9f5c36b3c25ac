#include "examples/qvhost_centrality.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/graph/graph_build_options.h"
#include "core/settings/ext_settings.h"
#include "core/util/missing_value.h"
#include "host/host_kernel.h"
#include "testhost/fake_host.h"
#include "testhost/graph_builder.h"
#include "testhost/recording_handler.h"

namespace {

// A measure the command can print: its option, and the result array of its weighting.
struct MeasureColumn {
  const char* name;
  int32_t option;
  int32_t option_value;  // 0: the weighting's selector (1 weighted, 2 unweighted)
  int32_t weighted_code;
  int32_t unweighted_code;
};

const MeasureColumn kColumns[] = {
    {"degree", 201, 2, 921, 921},
    {"clustering", 209, 1, 1122, 1122},
    {"influence", 208, 0, 1118, 1119},
    {"eigenvector", 200, 0, 1100, 1101},
    {"pagerank", 207, 0, 1116, 1117},
    {"betweenness", 203, 0, 1108, 1109},
    {"closeness", 202, 0, 1102, 1103},
};

bool pick_columns(const char* list, std::vector<const MeasureColumn*>* picked) {
  if (list == nullptr) {
    for (const MeasureColumn& column : kColumns) picked->push_back(&column);
    return true;
  }
  std::string rest = list;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string name = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    const MeasureColumn* found = nullptr;
    for (const MeasureColumn& column : kColumns)
      if (name == column.name) found = &column;
    if (found == nullptr) {
      std::fprintf(stderr, "qvhost: unknown measure %s\n", name.c_str());
      return false;
    }
    picked->push_back(found);
  }
  return !picked->empty();
}

void print_rows(GraphExtEntryTable* table, GraphExtInstance* instance, int32_t n, bool weighted,
                const std::vector<const MeasureColumn*>& columns) {
  std::printf("node");
  for (const MeasureColumn* column : columns) std::printf(" %14s", column->name);
  std::printf("\n");
  std::vector<const void*> arrays;
  for (const MeasureColumn* column : columns) {
    int32_t status = 0;
    const int32_t code = weighted ? column->weighted_code : column->unweighted_code;
    arrays.push_back(code < 1100 ? static_cast<const void*>(table->get_centrality_int_array(instance, code, &status))
                                 : table->get_centrality_array(instance, code, &status));
  }
  for (int32_t v = 0; v < n; ++v) {
    std::printf("%4d", v);
    for (size_t c = 0; c < columns.size(); ++c) {
      if (arrays[c] == nullptr) {
        std::printf(" %14s", "-");
      } else if (columns[c]->weighted_code < 1100) {
        std::printf(" %14d", static_cast<const int32_t*>(arrays[c])[v]);
      } else {
        const double value = static_cast<const double*>(arrays[c])[v];
        if (IsMissingValue(value))
          std::printf(" %14s", "missing");
        else
          std::printf(" %14.6g", value);
      }
    }
    std::printf("\n");
  }
}

}  // namespace

int run_centrality(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* measures,
                   int32_t threads) {
  std::vector<const MeasureColumn*> columns;
  if (!pick_columns(measures, &columns)) return 2;
  testhost::EdgeList edges;
  std::string error;
  if (!testhost::read_edge_list(path, &edges, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return 1;
  }
  const bool weighted = !edges.weights.empty();
  HostKernel_Store(host.kernel());
  testhost::RecordingHandler handler;
  GraphExtSettings graph_settings{};
  graph_settings.pool = host.create_test_pool("qvhost graph");
  graph_settings.message_handler = &handler;
  int32_t status = 0;
  // Type 0, built for the path searches of every weighting (build code 40).
  testhost::GraphHandle graph(testhost::build_graph(&graph_settings, edges, {{3, 0}, {40, 3}}, &status));
  GraphExtInstance* instance = graph ? table->create_instance(table, 3, &status) : nullptr;
  if (instance == nullptr || status != 0) {
    std::fprintf(stderr, "qvhost: building the graph or the centrality instance failed: 0x%08x\n",
                 static_cast<unsigned>(status));
    if (instance != nullptr) table->destroy_instance(instance);
    graph.reset();
    graph_settings.pool->destroy(graph_settings.pool);
    return 1;
  }
  table->inst_set_message_handler(instance, &handler);
  table->set_int_option(instance, 100, 0);
  table->set_int_option(instance, 108, threads);
  for (const MeasureColumn* column : columns)
    table->set_int_option(instance, column->option,
                          column->option_value != 0 ? column->option_value : (weighted ? 1 : 2));
  status = table->run_centrality(instance, graph.get(), nullptr, 0, nullptr);
  int32_t run_status = -1;
  table->get_int_result(instance, 500, &run_status);
  for (const auto& report : handler.reports())
    std::printf("message 0x%08x at level %lld\n", report.code, static_cast<long long>(report.level));
  std::printf("centrality of %d nodes, %s, on %d thread(s): run 0x%08x, status %d\n", edges.node_count,
              weighted ? "weighted" : "unweighted", threads, static_cast<unsigned>(status), run_status);
  double cpu = 0.0, elapsed = 0.0;
  if (table->get_ptr_result(instance, 700, &cpu) == 0 && table->get_ptr_result(instance, 701, &elapsed) == 0)
    std::printf("  processor %.3f s, elapsed %.3f s\n", cpu, elapsed);
  if (status == 0 && run_status == 0) print_rows(table, instance, edges.node_count, weighted, columns);
  table->destroy_instance(instance);
  graph.reset();
  graph_settings.pool->destroy(graph_settings.pool);
  return status == 0 && run_status == 0 ? 0 : 1;
}
