#include "examples/qvhost_grid_client.h"

#include <climits>
#include <cstdio>
#include <variant>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/job_descriptor.h"
#include "examples/command_line.h"
#include "examples/library_binding.h"
#include "examples/run_output.h"
#include "testhost/bound_library.h"
#include "testhost/engine_library.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"
#include "testhost/grid/private_socket.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/recording_handler.h"

namespace {

constexpr int32_t kLongestLabel = 128;

// The layouts a host fills itself: the defaults of a new options record,
// with the run's graph type, resolutions and row layout.
CommOptions grid_options(const GridClientRun& run) {
  CommOptions options{};
  options.print_level = 1;
  options.pass_limit = 20;
  options.light_link_percent = 10;
  options.algorithm = 12;
  options.graph_type = run.graph_type;
  options.small_community_size = 2;
  options.seed = 1234;
  options.engine_line_width = 40;
  options.resolution_count = static_cast<int32_t>(run.resolutions.size());
  for (size_t k = 0; k < run.resolutions.size(); ++k) options.resolutions[k] = run.resolutions[k];
  // The rows' from and to labels, with a weight when asked, without keys.
  options.grid_words[kGridWordFromWidth] = run.label_width;
  options.grid_words[kGridWordToWidth] = run.label_width;
  options.grid_words[kGridWordWeights] = run.weights;
  // Table 1, the node communities per level, which the grid example prints.
  options.grid_table_257 = 1;
  options.tolerance = 0.001;
  options.keep_label_probability = 0.15;
  return options;
}

}  // namespace

bool parse_grid_client_run(const std::vector<const char*>& args, GridClientRun* run, std::string* error) {
  if (args.size() > 4) return false;
  if (args.size() > 0 && !parse_int_argument("GRAPH_TYPE", args[0], 0, INT32_MAX, &run->graph_type, error))
    return false;
  if (args.size() > 1) {
    run->resolutions.clear();
    if (!parse_resolutions(args[1], kCommMaxResolutions, &run->resolutions, error)) return false;
  }
  if (args.size() > 2 && !parse_int_argument("LABEL_WIDTH", args[2], 1, kLongestLabel, &run->label_width, error))
    return false;
  return args.size() <= 3 || parse_int_argument("WEIGHTS", args[3], 0, 1, &run->weights, error);
}

int run_grid_client(testhost::FakeHost& host, const GridClientRun& run) {
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  testhost::BoundLibrary library(testhost::dranfeld_path());
  CommEngineInterface* record = bind_engine(library, host);
  if (record == nullptr) return 1;
  testhost::RecordingHandler handler;
  record->message_handler = &handler;
  CommOptions options = grid_options(run);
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
  print_messages(handler);
  std::printf("code 0x%08x status %d levels %d\n", static_cast<unsigned>(code), solution.status, solution.levels);
  for (int32_t k = 0; k < solution.levels; ++k)
    std::printf("level %d: %d communities, modularity %.6f\n", k, solution.communities[k], solution.modularity[k]);
  if (const auto* timing = extensions.plisk.table(static_cast<PliskTable*>(table)))
    for (const auto& row : timing->rows)
      std::printf("%-40s %10.6f\n", testhost::to_utf8(std::get<std::u16string>(row[0])).c_str(),
                  std::get<double>(row[1]));
  record->head.terminate(&record->head);
  return code == 0 && solution.status == 0 ? 0 : 1;
}
