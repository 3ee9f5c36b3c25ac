/*
 * Runs the community command from its text arguments to the printed levels. The parsers fill a
 * CommunityRun, create_community_instance turns it into option settings on an instance, and
 * run_community runs that on the file's link table and prints the solution. The limit parser and
 * the instance setup are shared with the grid-client command, so a change to either affects both
 * commands.
 */
#include "examples/qvhost_community.h"

#include <climits>
#include <cstdio>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "examples/community_levels.h"
#include "examples/file_run.h"
#include "examples/run_output.h"
#include "testhost/code_text.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"

namespace {

constexpr int32_t kKindCommunity = 4;
// The lower and upper bound of the accepted ALGORITHM values, so 11 passes as well.
constexpr int32_t kAlgorithmMultiLevel = 10;
constexpr int32_t kAlgorithmEngine = 12;
constexpr int32_t kNodesPerLine = 10;

void print_level_communities(const CommSolution& solution, int32_t algorithm) {
  std::vector<int32_t> communities;
  for (int32_t level = 0; level < solution.levels; ++level) {
    // A level whose numbers cannot be had is reported and skipped; the levels after it are still
    // printed.
    if (!level_communities(solution, algorithm, level, &communities)) {
      std::printf("  level %d: its community numbers are missing or out of range\n", level);
      continue;
    }
    std::printf("  communities at level %d (node:community):", level);
    for (int32_t v = 0; v < solution.nodes; ++v)
      std::printf("%s %d:%d", v % kNodesPerLine == 0 ? "\n   " : "", v, communities[static_cast<size_t>(v)]);
    std::printf("\n");
  }
}

}  // namespace

// An argument that is not given leaves its default in run, so `community FILE` alone runs
// algorithm 10 at resolution 1 without limits.
bool parse_community_run(const std::vector<const char*>& args, CommunityRun* run, std::string* error) {
  if (args.size() > 0 && !parse_int(args[0], kAlgorithmMultiLevel, kAlgorithmEngine, &run->algorithm)) {
    *error = std::string("ALGORITHM ") + args[0] + ": 10 (multi-level), 11 (label propagation) or 12 (the dranfeld " +
             "engine) expected";
    return false;
  }
  if (args.size() > 1) {
    // Drops the default 1.0 so that only the given values count.
    run->resolutions.clear();
    if (!parse_resolutions(args[1], kCommMaxResolutions, &run->resolutions, error)) return false;
  }
  return parse_community_limits(args.size() > 2 ? args[2] : nullptr, args.size() > 3 ? args[3] : nullptr, run, error);
}

bool parse_community_limits(const char* size, const char* diameter, CommunityRun* run, std::string* error) {
  // A limit of 0 solves no community again.
  if (size != nullptr && !parse_int_argument("SIZE_LIMIT", size, 0, INT32_MAX, &run->size_limit, error)) return false;
  // A null diameter is a success and leaves the limit as it was.
  return diameter == nullptr ||
         parse_int_argument("DIAMETER_LIMIT", diameter, 0, INT32_MAX, &run->diameter_limit, error);
}

bool create_community_instance(GraphExtEntryTable* table, FileRun& file, const CommunityRun& run,
                               const std::vector<std::pair<int32_t, int32_t>>& command_options,
                               const std::vector<OptionSetting>& settings) {
  const auto resolution_count = static_cast<int32_t>(run.resolutions.size());
  // Option 248 carries the number of resolutions and the list under 400 their values, both from
  // run.resolutions: for 2,1,0.5 the count is 3 and three doubles follow.
  std::vector<std::pair<int32_t, int32_t>> options = {
      {105, run.algorithm}, {240, run.size_limit}, {241, run.diameter_limit}, {248, resolution_count}};
  // Appended after the run's own pairs, so the command's options come later in the list.
  options.insert(options.end(), command_options.begin(), command_options.end());
  if (!file.create_instance(kKindCommunity, options, settings)) return false;
  // Needs the instance, so it can only follow create_instance. The length passed is the run's own
  // count, even if a user setting has changed option 248.
  const int32_t code = table->set_double_list_option(file.instance(), 400, resolution_count, run.resolutions.data());
  if (code != 0)
    std::fprintf(stderr, "qvhost: setting the resolutions failed: %s\n", testhost::code_text(code).c_str());
  return code == 0;
}

int run_community(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const CommunityRun& run,
                  const RunSettings& settings) {
  // Registered before the instance is created and declared before file, so the extensions are
  // destroyed after it.
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  FileRun file(table, host);
  // The || chain fixes the order: edges first, then the link table made from them, then the
  // instance. A failed step skips the rest.
  if (!file.read(path) || !file.build_link_table() ||
      !create_community_instance(table, file, run, {{100, 0}, {108, settings.threads}}, settings.options))
    return 1;
  GraphExtInstance* instance = file.instance();
  // The algorithm as the run sees it: --option 105 may have changed it.
  int32_t algorithm = run.algorithm;
  table->get_int_option(instance, 105, &algorithm);
  const int32_t code = table->run_community_links(instance, file.link_table());
  // -1 keeps a failed read of the status from looking like a finished run.
  int32_t status = -1;
  table->get_int_result(instance, 500, &status);
  print_messages(file.handler());
  std::printf("communities of %d nodes, algorithm %d: run %s, status %s\n", file.edges().node_count, algorithm,
              testhost::run_code(code, file.handler()).c_str(), testhost::status_text(status).c_str());
  const auto* solution = static_cast<const CommSolution*>(table->get_results(instance));
  // The solution is read only past this check, which also covers a null pointer from get_results.
  if (code != 0 || status != 0 || solution == nullptr) return 1;
  for (int32_t level = 0; level < solution->levels; ++level)
    std::printf("  level %d: resolution %g, %d communities, modularity %.6f\n", level, solution->resolutions[level],
                solution->communities[level], solution->modularity[level]);
  double q = 0.0;
  // The line is left out when the read fails, so the initial 0.0 is never shown as a modularity.
  if (table->get_ptr_result(instance, 720, &q) == 0) std::printf("  final modularity %.12f\n", q);
  print_result_times(table, instance);
  // Gets the algorithm read back from the instance and not run.algorithm, since level_communities
  // takes it along with the solution to find the numbers.
  print_level_communities(*solution, algorithm);
  return 0;
}
