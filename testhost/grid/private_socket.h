// The client link's rendezvous: the client listens on a Unix-domain socket
// in a directory only its user can enter (no network port), and takes one
// connection from a process of the same user; the general connects to it.
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

class PrivateListener {
 public:
  // A new private directory under $TMPDIR (or /tmp) with a listening socket in it.
  PrivateListener();
  ~PrivateListener();  // closes the socket, removes it and the directory
  PrivateListener(const PrivateListener&) = delete;
  PrivateListener& operator=(const PrivateListener&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  const std::string& directory() const { return directory_; }
  // The connected socket (the caller's to close), or -1 when no peer of
  // this user came within the time-out.
  int accept_peer(int32_t timeout_ms);

 private:
  int fd_ = -1;
  std::string directory_;
  std::string path_;
};

// A socket connected to the listener at path, retried until it listens or
// the time-out passes; -1 then.
int connect_to_listener(const std::string& path, int32_t timeout_ms);

}  // namespace testhost
