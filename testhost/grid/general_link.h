// The general's end of the client link, behind grid slots 47 and 48: bytes
// sent in order, and records read whole after their element sequence is
// checked to describe exactly the bytes asked (the options' 2704 or the
// job's 3600). Both ends share one machine, so no byte order changes.
#pragma once

#include <cstdint>

#include "host/grid.h"

namespace testhost {

class GeneralLink {
 public:
  // Takes the connected socket (-1: no link; every call fails). hold_ms:
  // how long every send waits before it goes out, so that a test can make
  // the general the last process to speak (0: none).
  GeneralLink(int fd, int32_t timeout_ms, int32_t hold_ms = 0);
  ~GeneralLink();
  GeneralLink(const GeneralLink&) = delete;
  GeneralLink& operator=(const GeneralLink&) = delete;

  int32_t send(const void* buffer, int64_t bytes);
  int32_t receive(void* buffer, int64_t bytes, const int32_t* elements);

  // Grid slots 47 and 48 go to the link installed for the process (none: they fail).
  static void install(GeneralLink* link);
  static int32_t client_receive_slot(CommEngineInterface* record, void* buffer, int64_t bytes,
                                     const int32_t* elements);
  static int32_t client_send_slot(CommEngineInterface* record, const void* buffer, int64_t bytes);

 private:
  int fd_;
  int32_t timeout_ms_;
  int32_t hold_ms_;
};

}  // namespace testhost
