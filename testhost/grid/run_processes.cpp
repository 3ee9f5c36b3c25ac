/*
 * Finds a run's processes by scanning /proc and collects a child's exit without blocking.
 */
#include "testhost/grid/run_processes.h"

#include <dirent.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testhost {

// The link must not be empty, as an empty string is found in every command line.
std::vector<pid_t> processes_naming(const std::string& link) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
    std::ostringstream cmdline;
    cmdline << in.rdbuf();
    if (cmdline.str().find(link) != std::string::npos) found.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
  }
  closedir(proc);
  return found;
}

// waitpid reaps the child, so true comes once per child. One ended by signal 9 gives 128 + 9 =
// 137.
bool child_ended(pid_t pid, int* exit_code) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

}  // namespace testhost
