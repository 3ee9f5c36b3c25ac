// A fresh stand-in host per test, checked at the end for bad frees, failed
// assertions and levels or codes that reached the host without sign extension.
#pragma once

#include <gtest/gtest.h>

#include "host/host_kernel.h"
#include "testhost/fake_host.h"
#include "testhost/recording_handler.h"

class HostTest : public ::testing::Test {
 protected:
  HostTest() { HostKernel_Store(host.kernel()); }
  ~HostTest() override { HostKernel_Store(nullptr); }

  void TearDown() override {
    EXPECT_EQ(host.bad_frees(), 0) << "a block was freed twice or was never allocated";
    EXPECT_EQ(host.aborts(), expected_aborts) << "an internal assertion failed";
    for (const auto& breach : handler.breaches()) ADD_FAILURE() << breach;
    for (const auto& breach : owner.breaches()) ADD_FAILURE() << breach;
  }

  testhost::FakeHost host;
  testhost::RecordingHandler handler;
  testhost::RecordingOwner owner;
  int64_t expected_aborts = 0;  // tests that trip an assertion on purpose raise it
};
