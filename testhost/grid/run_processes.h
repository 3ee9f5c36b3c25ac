// The processes of a grid run as the program that started it sees them: the
// ones that name the run's client link in their command line (mpirun, its
// script and every launcher process), and the end of the one it started.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testhost {

// The running processes whose command line holds the link path; a process
// that ends while it is read counts as gone.
std::vector<pid_t> processes_naming(const std::string& link);

// Once the child has ended, true with its exit code (128 + the signal for
// one a signal ended); false while it runs. Never waits.
bool child_ended(pid_t pid, int* exit_code);

}  // namespace testhost
