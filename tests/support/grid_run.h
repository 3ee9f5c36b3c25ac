// A real grid run for a test: the test's client listens on a private link,
// mpirun starts the grid launcher on NP processes (the last the general),
// and the test's client runs against it. Every wait is bounded; the mpirun
// script is killed when it overstays. What the processes print to stderr is
// kept for the test and passed on to the test's own stderr at the end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testhost/grid/private_socket.h"
#include "testhost/grid/run_processes.h"
#include "testhost/grid/socket_channel.h"

extern char** environ;

// mpirun's exit code once a process ended the job through the binding's abort (code -1).
constexpr int kAbortExit = 255;
// mpirun's exit code once every process's run was refused (code 0, status
// -2): each launcher says so and exits 1, and no process aborts.
constexpr int kRefusedExit = 1;

// The line a launcher process prints when its run ended with a code or a
// status other than 0; the code as "0x803fc003", with its catalogue text
// when the run sent no message of that code.
inline std::string run_end_line(int rank, const std::string& code, int32_t status) {
  return "rank " + std::to_string(rank) + ": the grid run ended with code " + code + ", status " +
         std::to_string(status) + "\n";
}

class GridRun {
 public:
  // Starts mpirun with the launcher and its extra arguments.
  GridRun(int processes, std::vector<std::string> launcher_arguments) {
    if (!listener_.ok()) return;
    std::vector<std::string> args = {"bash", MPIRUN_SCRIPT, std::to_string(processes), GRID_LAUNCHER_PATH,
                                     "--link", listener_.path(), "--timeout-ms", "20000"};
    args.insert(args.end(), launcher_arguments.begin(), launcher_arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    errors_path_ = listener_.path() + ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The script ends mpirun's group when its time is up; a TERM to it does the same.
    if (posix_spawnp(&pid_, "bash", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~GridRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::fputs(error_output().c_str(), stderr);
    std::remove(errors_path_.c_str());
  }
  GridRun(const GridRun&) = delete;
  GridRun& operator=(const GridRun&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& link_path() const { return listener_.path(); }

  // The general's connection, or -1 when mpirun ended (or 60 s passed) first.
  int accept_general() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = listener_.accept_peer(200);
      if (fd >= 0) return fd;
      if (poll_end()) return -1;
    }
    return -1;
  }

  // mpirun's exit code once it ended (-1 when it had to be killed after the time-out).
  int wait_end(int seconds = 150) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!poll_end()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        ended_ = true;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return exit_code_;
  }

  // What the processes printed to stderr so far (the launcher lists each
  // process's messages there as "rank R: message 0x........ level L").
  std::string error_output() const {
    std::ifstream in(errors_path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Whether every one of the run's processes printed that its run was
  // refused: code 0, status -2.
  bool every_rank_refused(int processes) const {
    const std::string printed = error_output();
    for (int rank = 0; rank < processes; ++rank)
      if (printed.find(run_end_line(rank, "0x00000000", -2)) == std::string::npos) return false;
    return true;
  }

  // Processes still running with this run's link in their command line,
  // once those that are ending had 10 s: when mpirun has returned, a process
  // it killed may still be tearing down on a busy machine.
  int leftover_processes() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const size_t left = testhost::processes_naming(listener_.path()).size();
      if (left == 0 || std::chrono::steady_clock::now() >= deadline) return static_cast<int>(left);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  bool poll_end() {
    if (!ended_) ended_ = testhost::child_ended(pid_, &exit_code_);
    return ended_;
  }

  testhost::PrivateListener listener_;
  std::string errors_path_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
};
