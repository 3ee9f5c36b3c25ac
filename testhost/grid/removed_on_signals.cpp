#include "testhost/grid/removed_on_signals.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "testhost/grid/private_socket.h"

namespace testhost {

namespace {

// Written before the handler is installed; the handler only reads them.
char g_socket[4096];
char g_folder[4096];

bool copy_path(const std::string& path, char (&to)[4096]) {
  if (path.size() >= sizeof to) return false;
  std::memcpy(to, path.c_str(), path.size() + 1);
  return true;
}

// Only calls that are safe in a signal handler.
void remove_and_end(int signal) {
  unlink(g_socket);
  rmdir(g_folder);
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  // Blocked until the handler returns, then it ends the process as it would have.
  raise(signal);
}

}  // namespace

RemovedOnSignals::RemovedOnSignals(const PrivateListener& listener) {
  if (!listener.ok() || !copy_path(listener.path(), g_socket) || !copy_path(listener.directory(), g_folder)) return;
  struct sigaction removal = {};
  removal.sa_handler = remove_and_end;
  sigemptyset(&removal.sa_mask);
  for (int s : kSignals) sigaddset(&removal.sa_mask, s);
  for (size_t k = 0; k < std::size(kSignals); ++k) {
    if (sigaction(kSignals[k], nullptr, &before_[k]) != 0 || before_[k].sa_handler == SIG_IGN) continue;
    installed_[k] = sigaction(kSignals[k], &removal, nullptr) == 0;
  }
}

RemovedOnSignals::~RemovedOnSignals() {
  for (size_t k = 0; k < std::size(kSignals); ++k)
    if (installed_[k]) sigaction(kSignals[k], &before_[k], nullptr);
}

}  // namespace testhost
