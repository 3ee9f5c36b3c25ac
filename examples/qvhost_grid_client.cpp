#include "examples/qvhost_grid_client.h"

#include <climits>
#include <cstdio>
#include <variant>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/job_descriptor.h"
#include "examples/command_line.h"
#include "examples/file_run.h"
#include "examples/library_binding.h"
#include "examples/run_output.h"
#include "testhost/bound_library.h"
#include "testhost/code_text.h"
#include "testhost/engine_library.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"
#include "testhost/grid/private_socket.h"
#include "testhost/grid/removed_on_signals.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/recording_handler.h"

namespace {

constexpr int32_t kLongestLabel = 128;
constexpr int32_t kSeparatorWidth = 40;

// Options of a community instance that no grid process reads, and where the setting goes instead.
struct OptionOffTheGrid {
  int32_t code;
  const char* instead;
};
const OptionOffTheGrid kOptionsOffTheGrid[] = {
    {105, "the grid always runs the dranfeld engine"},
    {249, "the grid reads the launcher's --rows files, not a link table"},
};

// False, with the line that says where it goes, for a setting no grid process reads.
bool check_grid_settings(const std::vector<OptionSetting>& settings) {
  for (const OptionSetting& setting : settings)
    for (const OptionOffTheGrid& off : kOptionsOffTheGrid)
      if (setting.code == off.code) {
        std::fprintf(stderr, "qvhost: --option %d=%s: a grid run does not use it (%s)\n", setting.code,
                     setting.value.c_str(), off.instead);
        return false;
      }
  return true;
}

// The options record of a community instance set as the community command
// sets it, with the grid's own settings; false with the reason printed. The
// instance and the library go before anything listens.
bool instance_options(testhost::FakeHost& host, const GridClientRun& run, const RunSettings& settings,
                      CommOptions* options) {
  testhost::BoundLibrary library(testhost::quorvel_path());
  if (!library.ok()) {
    std::fprintf(stderr, "qvhost: %s\n", library.error().c_str());
    return false;
  }
  BoundExtension extension;
  if (!bind(library, host, &extension)) return false;
  bool ok = false;
  {
    FileRun file(extension.table, host);
    // The grid's graph type, the engine's separator width, and table 1 (the
    // node communities per level), which the grid example prints.
    ok = create_community_instance(extension.table, file, run.community,
                                   {{250, run.graph_type}, {256, kSeparatorWidth}, {257, 1}}, settings.options);
    if (ok) *options = *static_cast<const CommOptions*>(extension.table->get_options(file.instance()));
  }
  const bool terminated = terminate_bound(extension.table);
  return ok && terminated;
}

// The record the client sends: the instance's options with the rows' layout.
bool grid_options(testhost::FakeHost& host, const GridClientRun& run, const RunSettings& settings,
                  CommOptions* options) {
  if (!check_grid_settings(settings.options) || !instance_options(host, run, settings, options)) return false;
  // The copy outlives the instance whose settings it names; the grid reads no pointer of the client's.
  options->settings = nullptr;
  // The rows' from and to labels, with a weight when asked, without keys: words no option code reaches.
  options->grid_words[kGridWordFromWidth] = run.label_width;
  options->grid_words[kGridWordToWidth] = run.label_width;
  options->grid_words[kGridWordWeights] = run.weights;
  // The client would refuse any other count only once the general came, and without a word.
  if (options->resolution_count < 1 || options->resolution_count > kCommMaxResolutions) {
    std::fprintf(stderr, "qvhost: option 248 = %d: a run takes 1 to %d resolutions\n", options->resolution_count,
                 kCommMaxResolutions);
    return false;
  }
  return true;
}

}  // namespace

bool parse_grid_client_run(const std::vector<const char*>& args, GridClientRun* run, std::string* error) {
  if (args.size() > 0 && !parse_int_argument("GRAPH_TYPE", args[0], 0, INT32_MAX, &run->graph_type, error))
    return false;
  if (args.size() > 1) {
    run->community.resolutions.clear();
    if (!parse_resolutions(args[1], kCommMaxResolutions, &run->community.resolutions, error)) return false;
  }
  if (args.size() > 2 && !parse_int_argument("LABEL_WIDTH", args[2], 1, kLongestLabel, &run->label_width, error))
    return false;
  if (args.size() > 3 && !parse_int_argument("WEIGHTS", args[3], 0, 1, &run->weights, error)) return false;
  return parse_community_limits(args.size() > 4 ? args[4] : nullptr, args.size() > 5 ? args[5] : nullptr,
                                &run->community, error);
}

int run_grid_client(testhost::FakeHost& host, const GridClientRun& run, const RunSettings& settings) {
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  CommOptions options{};
  if (!grid_options(host, run, settings, &options)) return 1;
  testhost::BoundLibrary library(testhost::dranfeld_path());
  CommEngineInterface* record = bind_engine(library, host);
  if (record == nullptr) return 1;
  testhost::RecordingHandler handler;
  record->message_handler = &handler;
  JobDescriptor job{};
  CommSolution solution{};

  testhost::PrivateListener listener;
  if (!listener.ok()) return 1;
  // Ended by a signal, as by a user or the grid example's script, the client leaves no folder behind.
  testhost::RemovedOnSignals removal(listener);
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
  print_messages(handler);
  std::printf("code %s status %d levels %d\n", testhost::run_code(code, handler).c_str(), solution.status,
              solution.levels);
  for (int32_t k = 0; k < solution.levels; ++k)
    std::printf("level %d: %d communities, modularity %.6f\n", k, solution.communities[k], solution.modularity[k]);
  if (const auto* timing = extensions.plisk.table(static_cast<PliskTable*>(table)))
    for (const auto& row : timing->rows)
      std::printf("%-40s %10.6f\n", testhost::to_utf8(std::get<std::u16string>(row[0])).c_str(),
                  std::get<double>(row[1]));
  record->head.terminate(&record->head);
  return code == 0 && solution.status == 0 ? 0 : 1;
}
