// The test process as the client of a grid run: the engine's client role on
// the general's connection, with the test's options, job and solution.
#pragma once

#include <cstdint>

#include "commlib/base/job_wire.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/grid_run.h"

template <typename Base>
class GridClientTest : public Base {
 protected:
  static constexpr int32_t kClientWaitMs = 60000;

  // The client's code on a connection the general opened.
  int32_t run_client(int fd) {
    testhost::SocketClientChannel channel(fd, kClientWaitMs);
    void* table = nullptr;
    return this->record->run(this->record, &channel, 1, nullptr, this->options, &job, this->solution, &table);
  }
  // The same once the general of a started grid connects (kLinkClosed when it never does).
  int32_t run_client(GridRun& grid) {
    const int fd = grid.accept_general();
    return fd < 0 ? testhost::kLinkClosed : run_client(fd);
  }

  JobDescriptor job{};
};
