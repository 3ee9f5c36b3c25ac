/*
 * Reads a file into memory in pieces of up to 64 KiB and hands it over once the end is reached; on
 * failure text keeps its old content.
 */
#include "examples/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool fail(const char* path, int error_number, std::string* error) {
  *error = std::string(path) + ": " + std::strerror(error_number);
  return false;
}

}  // namespace

bool read_input_file(const char* path, std::string* text, std::string* error) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(path, errno, error);
  std::string read_so_far;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    // A signal can interrupt read before it has data; that is no failure of the file, so the read
    // is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, so the reason is saved first.
      const int read_error = errno;
      close(fd);
      return fail(path, read_error, error);
    }
    read_so_far.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  *text = std::move(read_so_far);
  return true;
}
