// The general of a grid run in this process, its client at the other end of
// a socket pair: a grid binding whose client slots go over the pair, and the
// client run once the general has sent everything (the pair holds it).
#pragma once

#include <sys/socket.h>

#include <memory>

#include "commlib/base/grid_binding.h"
#include "community/solution_memory.h"
#include "community/state/comm_app.h"
#include "testhost/grid/general_link.h"
#include "testhost/grid/socket_channel.h"
#include "tests/support/engine_fixture.h"

class GeneralLinkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    grid = HostGrid{};
    grid.client_send = testhost::GeneralLink::client_send_slot;
    connect();
  }
  // A fresh link between the general and the client, the binding stored anew.
  void connect() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto fresh = std::make_unique<testhost::GeneralLink>(fds[1], 10000);
    testhost::GeneralLink::install(fresh.get());
    link = std::move(fresh);
    channel = std::make_unique<testhost::SocketClientChannel>(fds[0], 10000);
    GridBinding_Store(&grid);
  }
  void TearDown() override {
    GridBinding_Store(nullptr);
    testhost::GeneralLink::install(nullptr);
    freeSolutionMemory(&general_solution);
    EngineTest::TearDown();
  }

  // The general's level 0 of five nodes in communities of 3 and 2.
  CommApp five_node_level() {
    CommApp app{};
    app.role = kRoleGeneral;
    app.nodes = 5;
    app.community_count = 2;
    app.community_sizes = five_node_sizes;
    app.modularity = 0.25;
    return app;
  }

  // The general's end marker, then the client's whole run.
  int32_t end_and_run_client(void** table_out = nullptr) {
    grid_client_send_int32(record, -1);
    return record->run(record, channel.get(), 1, nullptr, options, &job, solution, table_out);
  }

  HostGrid grid;
  std::unique_ptr<testhost::GeneralLink> link;
  std::unique_ptr<testhost::SocketClientChannel> channel;
  CommSolution general_solution{};
  JobDescriptor job{};
  int32_t five_node_sizes[2] = {3, 2};
};
