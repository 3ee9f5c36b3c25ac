/*
 * Spawns the launcher processes through mpirun and watches them from outside through /proc. After
 * the constructor, accept_general finds the process of each rank, starts the sampler thread, waits
 * for the row files to be read and takes the connection; wait_end then collects the exit code and
 * stops the sampler. The sampler and figures() both go through sample(), which updates last_ under
 * mutex_. rank_pids_ is complete before the sampler starts and does not change afterwards, so
 * accept_general can go on reading it without the lock.
 */
#include "bench/support/grid_launch.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testhost/grid/run_processes.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr auto kSampleEvery = std::chrono::milliseconds(20);

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rank a launcher process of the run was started as, or -1 for mpirun and its script.
int32_t rank_of(pid_t pid) {
  const std::string environment = read_whole("/proc/" + std::to_string(pid) + "/environ");
  // Entries in environ are separated by zero bytes, so the leading one stops a match in the middle
  // of a longer variable name. It is built apart because a zero byte inside the literal would end
  // the string there.
  const std::string key = std::string(1, '\0') + "OMPI_COMM_WORLD_RANK=";
  const std::size_t at = environment.find(key);
  if (at == std::string::npos) return -1;
  return std::atoi(environment.c_str() + at + key.size());
}

// utime + stime of the whole process and its minor page faults; false once it is gone.
bool processor_seconds(pid_t pid, double* seconds, int64_t* minor_faults) {
  const std::string stat = read_whole("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself hold spaces or parentheses, so fields
  // can be counted reliably only from the last closing one. The text after it starts at field 3.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  // Fields 3 to 9 come before minflt (10); utime (14) and stime (15) follow.
  for (int k = 3; k <= 9; ++k) fields >> field;
  long long faults = 0;
  long long user = 0;
  long long system = 0;
  // The three skipped fields are 11 to 13. Times are in clock ticks: at 100 ticks a second, 200
  // user and 50 system make 2.5 s.
  if (!(fields >> faults >> field >> field >> field >> user >> system)) return false;
  *minor_faults = faults;
  *seconds = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return true;
}

int64_t peak_resident_kib(pid_t pid) {
  std::istringstream status(read_whole("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  // The value is in kB, and atoll skips the blanks before it and stops at the unit. Without such a
  // line the result is 0, which the maximum in sample() ignores.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

bool holds_open(pid_t pid, const std::string& file) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fds.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  char target[4096];
  while (dirent* entry = readdir(dir)) {
    const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    // readlink does not end the target with a zero byte, so the comparison is given its length n.
    // Entries that are no links, such as the dot directories, return -1 and are passed over.
    if (n > 0 && file.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0) found = true;
  }
  closedir(dir);
  return found;
}

int64_t bytes_read(pid_t pid) {
  std::istringstream io(read_whole("/proc/" + std::to_string(pid) + "/io"));
  std::string line;
  while (std::getline(io, line))
    if (line.rfind("rchar:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

}  // namespace

GridLaunch::GridLaunch(int32_t processes, const std::vector<std::string>& launcher_arguments,
                       int32_t timeout_seconds)
    : processes_(processes), timeout_seconds_(timeout_seconds), rank_pids_(static_cast<size_t>(processes), -1),
      last_(static_cast<size_t>(processes)) {
  if (!listener_.ok()) return;
  // Must come before the spawn, as the child gets its copy of the environment there.
  setenv("QV_MPI_TIMEOUT", std::to_string(timeout_seconds).c_str(), 1);
  std::vector<std::string> args = {"bash", MPIRUN_SCRIPT, std::to_string(processes), GRID_LAUNCHER_PATH,
                                   "--link", listener_.path(), "--timeout-ms", std::to_string(timeout_seconds * 1000)};
  args.insert(args.end(), launcher_arguments.begin(), launcher_arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete by now: a later insert could
  // move them and leave the pointers dangling.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "bash", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
}

GridLaunch::~GridLaunch() {
  // The sampler must be joined first: it uses the members of this object, and destroying a thread
  // that is still joinable ends the program.
  sampling_ = false;
  if (sampler_.joinable()) sampler_.join();
  // The test for a positive pid matters, because kill with -1 would signal every process the user
  // may signal. A child already waited for is left alone, since its pid may belong to another
  // process by then.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool GridLaunch::ended() {
  // Once true, the answer stays and child_ended is not asked again, so exit_code_ keeps its value.
  if (!ended_) ended_ = testhost::child_ended(pid_, &exit_code_);
  return ended_;
}

bool GridLaunch::find_ranks() {
  for (pid_t pid : testhost::processes_naming(listener_.path())) {
    const int32_t rank = rank_of(pid);
    if (rank >= 0 && rank < processes_) rank_pids_[static_cast<size_t>(rank)] = pid;
  }
  for (pid_t pid : rank_pids_)
    if (pid < 0) return false;
  return true;
}

// Call it once per launch: assigning a new thread to sampler_ while the old one is joinable ends
// the program. One deadline covers both finding the ranks and reading the files; accept_peer then
// gets the full time-out anew.
int GridLaunch::accept_general(const std::vector<std::string>& row_files) {
  const auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds_);
  while (!find_ranks()) {
    if (ended() || Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(kPoll);
  }
  sampling_ = true;
  sampler_ = std::thread([this] {
    while (sampling_) {
      sample();
      std::this_thread::sleep_for(kSampleEvery);
    }
  });
  // A captain is done with its file once it closed it after holding it
  // open, or (a file read between two looks) once it read that many bytes.
  std::vector<bool> seen_open(row_files.size(), false);
  // Each pass looks at all captains afresh and leaves the loop when none of them holds it up.
  for (;;) {
    bool all_read = true;
    for (size_t c = 0; c < row_files.size() && c < rank_pids_.size(); ++c) {
      const pid_t pid = rank_pids_[c];
      if (holds_open(pid, row_files[c])) {
        seen_open[c] = true;
        all_read = false;
        continue;
      }
      struct stat file {};
      stat(row_files[c].c_str(), &file);
      if (!seen_open[c] && bytes_read(pid) < file.st_size) all_read = false;
    }
    if (all_read) break;
    if (ended() || Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(kPoll);
  }
  return listener_.accept_peer(timeout_seconds_ * 1000);
}

void GridLaunch::sample() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t r = 0; r < rank_pids_.size(); ++r) {
    double seconds = 0.0;
    int64_t faults = 0;
    if (rank_pids_[r] < 0 || !processor_seconds(rank_pids_[r], &seconds, &faults)) continue;
    ProcessFigures& f = last_[r];
    // A process that has gone is skipped above and keeps its last readings, so figures taken after
    // its end still show it.
    f.processor_seconds = std::max(f.processor_seconds, seconds);
    f.minor_faults = std::max(f.minor_faults, faults);
    f.peak_resident_kib = std::max(f.peak_resident_kib, peak_resident_kib(rank_pids_[r]));
  }
}

std::vector<ProcessFigures> GridLaunch::figures() {
  // sample() takes mutex_ itself, and std::mutex is not recursive, so the lock for the copy must
  // come after this call.
  sample();
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

int GridLaunch::wait_end() {
  const auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds_);
  while (!ended()) {
    if (Clock::now() > deadline) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      // waitpid has collected the child, so this keeps ended() and the destructor from waiting for
      // it or signalling it again.
      ended_ = true;
      exit_code_ = -1;
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  sampling_ = false;
  if (sampler_.joinable()) sampler_.join();
  return exit_code_;
}
