// A run in a child forked for it, whose pages are as fresh as those of a
// process that runs once (where a first touch is dear, a run in a process
// whose heap is warm from runs before hides its cost). The child hands its
// figures back through a pipe; the caller's process must be single-threaded.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <type_traits>

// What run() returns in the child; any failure ends this process.
template <typename Figures, typename Run>
Figures run_in_forked_child(Run run) {
  static_assert(std::is_trivially_copyable<Figures>::value, "figures cross a pipe as bytes");
  int link[2];
  if (pipe(link) != 0) std::exit(1);
  const pid_t child = fork();
  if (child < 0) std::exit(1);
  if (child == 0) {
    close(link[0]);
    // The heap's free pages go back to the system first: written here, each
    // would be copied from the parent's (a copy-on-write fault, far dearer
    // than a fresh page and fought over by worker threads), which a process
    // that runs once never meets.
    malloc_trim(0);
    const Figures figures = run();
    const bool sent = write(link[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    _exit(sent ? 0 : 1);
  }
  close(link[1]);
  Figures figures{};
  const bool received = read(link[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  close(link[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  return figures;
}
