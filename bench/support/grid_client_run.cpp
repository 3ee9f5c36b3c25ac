/*
 * Runs one grid job from the client's side and gathers its figures. GridLaunch starts the
 * processes and yields a connected descriptor, the engine record then runs over a channel on it,
 * and the span around that call is timed. Processor seconds and page faults are read before and
 * after, and the earlier reading is subtracted. Results are copied out of the solution before it
 * is freed, so the returned figures stand alone. The two functions at the end only format them.
 */
#include "bench/support/grid_client_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "commlib/base/job_wire.h"
#include "community/comm_solution.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/recording_handler.h"
#include "testhost/recorded_message.h"

GridClientFigures run_grid_client(CommunityBenchHost& bench, CommEngineInterface* record, CommOptions* options,
                                  const GridConfiguration& configuration) {
  GridClientFigures figures;
  std::vector<std::string> files;
  // The index in this list must equal the captain's rank, since accept_general pairs file c with
  // the process of rank c.
  for (int32_t c = 0; c < configuration.captains; ++c)
    files.push_back(configuration.row_directory + "/rows" + std::to_string(c) + ".txt");
  GridLaunch launch(configuration.captains + 1,
                    {"--rows", configuration.row_directory + "/rows%d.txt", "--label-width",
                     std::to_string(configuration.label_width), "--threads", std::to_string(configuration.threads)},
                    configuration.timeout_seconds);
  const int fd = launch.started() ? launch.accept_general(files) : -1;
  if (fd < 0) {
    std::fprintf(stderr, "grid run on %d captains: no general came\n", configuration.captains);
    // ok is still false here, and the destructor of launch ends whatever was started.
    return figures;
  }
  testhost::RecordingHandler handler;
  record->message_handler = &handler;
  int32_t status = 0;
  CommSolution* solution = initComm(options, &status);
  JobDescriptor job{};
  void* timing = nullptr;
  int32_t code = -1;
  // Taken after the captains have read their rows, so that this work can be subtracted: 3.0 s here
  // and 7.5 s at the end give 4.5 s for the run.
  const std::vector<ProcessFigures> before = launch.figures();
  const auto start = std::chrono::steady_clock::now();
  {
    // The inner block destroys the channel before the end time is read, so closing down the
    // channel counts as part of the run.
    testhost::SocketClientChannel channel(fd, configuration.timeout_seconds * 1000);
    if (solution != nullptr) code = record->run(record, &channel, 1, nullptr, options, &job, solution, &timing);
  }
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.processes = launch.figures();
  // The peak memory is not subtracted: it is a high-water mark over the life of the process, so it
  // still includes the reading of the rows.
  for (size_t r = 0; r < figures.processes.size() && r < before.size(); ++r) {
    figures.processes[r].processor_seconds -= before[r].processor_seconds;
    figures.processes[r].minor_faults -= before[r].minor_faults;
  }
  const int exit_code = launch.wait_end();
  // The handler is a local of this function, so the record must not keep its address after the
  // return.
  record->message_handler = nullptr;
  for (const auto& report : handler.reports())
    if (report.level >= kLevelError)
      std::fprintf(stderr, "  message 0x%08x level %ld\n", report.code, static_cast<long>(report.level));
  // All four must hold: the engine's return code, a solution that exists, the status inside it and
  // mpirun's exit code. The levels below are copied even when ok is false.
  figures.ok = code == 0 && solution != nullptr && solution->status == 0 && exit_code == 0;
  if (!figures.ok)
    std::fprintf(stderr, "grid run on %d captains: code 0x%08x, status %d, mpirun %d\n", configuration.captains,
                 static_cast<unsigned>(code), solution != nullptr ? solution->status : -1, exit_code);
  if (solution != nullptr) {
    figures.levels = solution->levels;
    for (int32_t k = 0; k < solution->levels; ++k) {
      figures.communities.push_back(solution->communities[k]);
      figures.modularity.push_back(solution->modularity[k]);
    }
  }
  if (const auto* table = bench.extensions.plisk.table(static_cast<PliskTable*>(timing)))
    for (const auto& row : table->rows)
      figures.timing.emplace_back(testhost::to_utf8(std::get<std::u16string>(row[0])), std::get<double>(row[1]));
  GraphComm_FreeResults(solution);
  return figures;
}

std::string processor_summary(const GridClientFigures& figures) {
  double busiest = 0.0;
  double all = 0.0;
  int64_t faults = 0;
  int64_t peak = 0;
  for (const ProcessFigures& p : figures.processes) {
    busiest = std::max(busiest, p.processor_seconds);
    all += p.processor_seconds;
    faults = std::max(faults, p.minor_faults);
    peak = std::max(peak, p.peak_resident_kib);
  }
  // The divisions by 1000 and 1024 are whole-number ones and round down: 2500 faults print as 2 k,
  // and 1536 KiB as 1 MiB.
  char text[200];
  std::snprintf(text, sizeof text,
                "busiest process %.2f processor s, all %.2f, most page faults %lld k, largest peak %lld MiB", busiest,
                all, static_cast<long long>(faults / 1000), static_cast<long long>(peak / 1024));
  return text;
}

void print_process_timing_levels(const GridClientFigures& figures, const char* heading) {
  std::printf("    %s (general last), processor s / k page faults:", heading);
  for (const ProcessFigures& p : figures.processes)
    std::printf(" %.2f / %lld", p.processor_seconds, static_cast<long long>(p.minor_faults / 1000));
  std::printf("\n    general's Timing:");
  for (const auto& [task, seconds] : figures.timing) std::printf(" %s %.4f;", task.c_str(), seconds);
  std::printf("\n    levels:");
  // Indexes modularity by the size of communities, which works because run_grid_client appends to
  // both in the same step.
  for (size_t k = 0; k < figures.communities.size(); ++k)
    std::printf(" %d communities Q %.6f;", figures.communities[k], figures.modularity[k]);
  std::printf("\n");
}
