/*
 * Runs the summary analysis on an edge file and prints its counts, for the whole graph or group by
 * group. The labels, loaded only when a label file is given, choose the run call, the wording of
 * the headline and the printer used at the end. The run's return code and the instance's stored
 * status are separate, and both must be 0 before any counts are fetched. Messages, headline and
 * times come first, so a failed run still explains itself.
 */
#include "examples/qvhost_summary.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "examples/file_run.h"
#include "examples/group_labels.h"
#include "examples/run_output.h"
#include "testhost/code_text.h"

namespace {

// Must equal kKindSummary in frame/instance.h, as it is passed to create_instance.
constexpr int32_t kKindSummary = 1;

// A figure as the host prints it: the missing value (a disconnected graph's
// diameter, say) as the word, not as the not-a-number it is made of.
std::string figure(double value, const char* format = "%g") {
  // Tested before formatting, because the format would print the missing value as a plain
  // not-a-number.
  if (IsMissingValue(value)) return "missing";
  char text[64];
  // snprintf cuts a longer text to 63 characters and its terminator, so a wide figure can't
  // overrun the buffer.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Whole counts print as they are. The statistics are doubles and go through figure(), since one
// that was not computed or has no value may be missing.
void print_counts(const GraphSummaryCounts& c) {
  std::printf("  nodes %d, links %lld, components %d, biconnected components %d, articulation points %d\n", c.nodes,
              static_cast<long long>(c.links), c.components, c.biconnected_components, c.articulation_points);
  std::printf("  density %s, links per node %s, diameter %s, average path length %s, approximate diameter %s\n",
              figure(c.density, "%.6f").c_str(), figure(c.links_per_node, "%.4f").c_str(),
              figure(c.diameter_unweighted).c_str(), figure(c.average_path_unweighted, "%.4f").c_str(),
              figure(c.approx_diameter_unweighted).c_str());
}

std::string threads_of(int32_t count) { return std::to_string(count) + (count == 1 ? " thread" : " threads"); }

// The threads the run spreads its work over, as the instance's options set
// them: by group, the workers; on one graph, the path statistics' threads,
// one unless the graph has more nodes than the threshold (option 110).
std::string threads_used(GraphExtEntryTable* table, GraphExtInstance* instance, int32_t nodes, bool by_group) {
  // These starting values describe one thread, no threshold and no path statistics.
  int32_t threads = 1, threshold = 0, path_statistics = 0;
  table->get_int_option(instance, 108, &threads);
  table->get_int_option(instance, 110, &threshold);
  table->get_int_option(instance, 162, &path_statistics);
  // A thread option below 1 is described as one thread.
  threads = std::max(threads, 1);
  // Decided first: the threshold and the path statistics option play no part in the wording by
  // group.
  if (by_group) return " by group on " + threads_of(threads);
  if (path_statistics == 0) return ", no path statistics";
  // The comparison is strict: with 4 threads and a threshold of 1000, 1001 nodes are described as
  // using 4 threads, while 1000 nodes fall through to the one-thread text that names the
  // threshold.
  if (threads > 1 && nodes > threshold) return ", path statistics on " + threads_of(threads);
  if (threads == 1) return ", path statistics on 1 thread";
  return ", path statistics on 1 thread (not above the threshold of " + std::to_string(threshold) + " nodes)";
}

void print_group_counts(GraphExtEntryTable* table, GraphExtInstance* instance) {
  int32_t groups = 0;
  // Result 506 is the length of the array fetched next. It stays 0 if the call writes nothing, and
  // the loop then prints nothing.
  table->get_int_result(instance, 506, &groups);
  const auto* entries = static_cast<const GraphSummaryCounts*>(table->get_summary_group_counts(instance));
  for (int32_t g = 0; entries != nullptr && g < groups; ++g) {
    // Groups without nodes are left out but keep their index: if only groups 0 and 2 have nodes,
    // the headings are "group 0" and "group 2".
    if (entries[g].nodes == 0) continue;
    std::printf("group %d:\n", g);
    print_counts(entries[g]);
  }
}

}  // namespace

int run_summary(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* label_path,
                const RunSettings& settings) {
  FileRun file(table, host);
  if (!file.read(path)) return 1;
  std::vector<int32_t> labels;
  if (label_path != nullptr && !read_labels(label_path, file.edges().node_count, &labels)) return 1;
  std::vector<std::pair<int32_t, int32_t>> options = {{100, 0}, {161, 3}, {162, 2}, {163, 2}, {108, settings.threads}};
  // A negative threshold means none was given, so option 110 is not set here. Zero is a real
  // threshold and is passed on.
  if (settings.threshold >= 0) options.emplace_back(110, settings.threshold);
  // Type 0 with the summary's flags (build code 24).
  if (!file.build_graph({{3, 0}, {24, 1}}) || (!labels.empty() && !file.build_group_table(kBuildSummary)) ||
      !file.create_instance(kKindSummary, options, settings.options))
    return 1;
  GraphExtInstance* instance = file.instance();
  const int32_t code =
      labels.empty() ? table->run_summary(instance, file.graph())
                     : table->run_summary_by_group(instance, file.link_table(), file.build_options(), labels.data());
  // Shown as the status if the instance has none to write.
  int32_t status = -1;
  table->get_int_result(instance, 500, &status);
  print_messages(file.handler());
  const int32_t nodes = file.edges().node_count;
  std::printf("summary of %d nodes%s: run %s, status %s\n", nodes,
              threads_used(table, instance, nodes, !labels.empty()).c_str(),
              testhost::run_code(code, file.handler()).c_str(), testhost::status_text(status).c_str());
  // Must stay ahead of the failure return, so that a run that failed but has times still shows
  // them.
  print_result_times(table, instance);
  if (code != 0 || status != 0) return 1;
  if (labels.empty())
    print_counts(*static_cast<const GraphSummaryCounts*>(table->get_summary_counts(instance)));
  else
    print_group_counts(table, instance);
  return 0;
}
