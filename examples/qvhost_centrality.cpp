/*
 * Computes chosen centrality measures for a graph read from an edge file and prints them as one
 * row per node. A single table of measures drives both ends: it gives the options that request
 * each measure before the run and the codes that fetch its array afterwards. Whether the file has
 * weights is settled once, after reading, and the same answer must reach both ends. The FileRun
 * has to read the edges, build the graph and create the instance, in that order, before the run.
 */
#include "examples/qvhost_centrality.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/util/missing_value.h"
#include "examples/file_run.h"
#include "examples/run_output.h"
#include "testhost/code_text.h"

namespace {

constexpr int32_t kKindCentrality = 3;

// A measure the command can print: its option, and the result array of its weighting.
struct MeasureColumn {
  const char* name;
  int32_t option;
  int32_t option_value;  // 0: the weighting's selector (1 weighted, 2 unweighted)
  // Codes below 1100 name int32_t arrays, the others double arrays; print_rows picks the getter
  // and the cast by that limit.
  int32_t weighted_code;
  int32_t unweighted_code;
};

// With weights, pagerank sets option 207 to 1 and reads 1116; without, it sets 2 and reads 1117.
// degree and clustering have a fixed option value and one array for both weightings.
const MeasureColumn kColumns[] = {
    {"degree", 201, 2, 921, 921},
    {"clustering", 209, 1, 1122, 1122},
    {"influence", 208, 0, 1118, 1119},
    {"eigenvector", 200, 0, 1100, 1101},
    {"pagerank", 207, 0, 1116, 1117},
    {"betweenness", 203, 0, 1108, 1109},
    {"closeness", 202, 0, 1102, 1103},
};

// Keeps the order of the list, and a name given twice gets two columns. The pointers stay valid
// because kColumns is static.
bool pick_columns(const char* list, std::vector<const MeasureColumn*>* picked) {
  if (list == nullptr) {
    for (const MeasureColumn& column : kColumns) picked->push_back(&column);
    return true;
  }
  std::string rest = list;
  while (!rest.empty()) {
    // For "pagerank,degree" comma is 8, so name is "pagerank" and rest "degree"; next time comma
    // is npos and the whole rest is the name. A trailing comma is accepted, an empty name between
    // two commas is refused.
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
      // A null array prints a dash in each row, so the other columns stay aligned.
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
                   const RunSettings& settings) {
  std::vector<const MeasureColumn*> columns;
  // Checked before the file is read, so an unknown measure ends with 2 at no cost.
  if (!pick_columns(measures, &columns)) return 2;
  FileRun file(table, host);
  if (!file.read(path)) return 1;
  const bool weighted = !file.edges().weights.empty();
  std::vector<std::pair<int32_t, int32_t>> options = {{100, 0}, {108, settings.threads}};
  for (const MeasureColumn* column : columns)
    options.emplace_back(column->option, column->option_value != 0 ? column->option_value : (weighted ? 1 : 2));
  // Type 0, built for the path searches of every weighting (build code 40).
  if (!file.build_graph({{3, 0}, {40, 3}}) || !file.create_instance(kKindCentrality, options, settings.options))
    return 1;
  GraphExtInstance* instance = file.instance();
  const int32_t code = table->run_centrality(instance, file.graph(), nullptr, 0, nullptr);
  // Starts at -1 so that a failed read of result 500 cannot pass for status 0.
  int32_t status = -1;
  table->get_int_result(instance, 500, &status);
  // Printed before the check below, so a failed run still shows its messages.
  print_messages(file.handler());
  std::printf("centrality of %d nodes, %s, on %d thread(s): run %s, status %s\n", file.edges().node_count,
              weighted ? "weighted" : "unweighted", settings.threads, testhost::run_code(code, file.handler()).c_str(),
              testhost::status_text(status).c_str());
  print_result_times(table, instance);
  if (code != 0 || status != 0) return 1;
  print_rows(table, instance, file.edges().node_count, weighted, columns);
  return 0;
}
