/*
 * Runs one reach query from the command line and turns the outcome into an exit code. Both texts
 * are parsed before the edge file is opened, then FileRun reads the edges, builds the graph and
 * creates the instance the table's calls need. Whether labels were loaded decides between the
 * single-graph run and the threaded run by group. Both fill the same work record, which is printed
 * and then given back to the instance.
 */
#include "examples/qvhost_reach.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph_build_options.h"
#include "examples/file_run.h"
#include "examples/group_labels.h"
#include "examples/run_output.h"
#include "testhost/code_text.h"

namespace {

// Must equal kKindReach in frame/instance.h, since create_instance picks the analysis by this
// number.
constexpr int32_t kKindReach = 2;

}  // namespace

int run_reach(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const char* source_text,
              const char* hop_text, const char* label_path, const RunSettings& settings) {
  std::vector<int32_t> sources;
  int32_t hops = 0;
  std::string error;
  // Kept in a flag so that a bad source list skips the hop limit's parse and its own message is
  // the one printed.
  const bool sources_ok = parse_sources(source_text, &sources);
  if (!sources_ok) error = std::string("SOURCES ") + source_text + ": node indexes separated by commas expected";
  // The run refuses a hop limit below 1; the host says so before it reads the file.
  if (!sources_ok || !parse_int_argument("HOP_LIMIT", hop_text, 1, INT32_MAX, &hops, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return 2;
  }
  FileRun file(table, host);
  if (!file.read(path)) return 1;
  std::vector<int32_t> labels;
  if (label_path != nullptr && !read_labels(label_path, file.edges().node_count, &labels)) return 1;
  if (!file.build_graph({{3, 0}, {21, 1}}) || (!labels.empty() && !file.build_group_table(kBuildReach)) ||
      !file.create_instance(kKindReach, {{180, hops}, {108, settings.threads}}, settings.options))
    return 1;
  // One list: every source tagged 1.
  const auto count = static_cast<int32_t>(sources.size());
  // The run by group takes one tag per source: two sources give count 2 and tags {1, 1}. The
  // single-graph run takes the tag 1 once for the whole list.
  const std::vector<int32_t> tags(sources.size(), 1);
  int32_t status = 0;
  // A nonzero status here skips both runs but still reaches the printing below.
  GraphReachWork* work = table->create_reach_work(file.instance(), file.edges().node_count, &status);
  // This run reports through the status pointer, the one by group through its return value; both
  // end up in status.
  if (status == 0 && labels.empty())
    table->run_reach(file.instance(), file.graph(), count, sources.data(), 1, work, &status);
  else if (status == 0)
    status = table->run_reach_by_group_threaded(file.instance(), file.link_table(), file.build_options(),
                                                labels.data(), count, sources.data(), tags.data(), work, nullptr);
  print_messages(file.handler());
  // Printed for failed runs too. The work status shows as -1 when there is no work record.
  std::printf("reach within %d hops of %zu source(s) on %d nodes%s: run status %s, work status %s\n", hops,
              sources.size(), file.edges().node_count, labels.empty() ? "" : " by group",
              testhost::run_code(status, file.handler()).c_str(),
              testhost::status_text(work != nullptr ? work->status : -1).c_str());
  // The list is one reach set (by group: one per group): every entry carries the figures of the whole list.
  for (int32_t i = 0; work != nullptr && i < work->entry_count; ++i)
    std::printf("  entry for source %d (group %d): the list reaches %d, leaves %d unreached\n",
                work->entries[i].source, work->entries[i].group, work->entries[i].reached,
                work->entries[i].unreached);
  // Runs on one graph leave the work record's times alone; runs by group add theirs.
  if (work != nullptr) print_times(work->cpu_seconds, work->elapsed_seconds);
  // Read before the work record is freed. Success needs both the call's status and the record's
  // own status to be 0.
  const bool done = status == 0 && work != nullptr && work->status == 0;
  table->free_reach_work(file.instance(), work);
  return done ? 0 : 1;
}
