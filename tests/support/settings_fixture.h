// A host test with a ready settings record on a pool of its own, its message
// handler the recording handler, for tests of records made from settings.
#pragma once

#include <cstdint>
#include <functional>

#include "core/settings/ext_settings.h"
#include "host/status.h"
#include "host_fixture.h"

class SettingsTest : public HostTest {
 protected:
  SettingsTest() {
    settings.pool = host.create_test_pool("records");
    settings.message_handler = &handler;
  }
  ~SettingsTest() override { settings.pool->destroy(settings.pool); }

  // Fails the k-th allocation for k = 1, 2, ... until attempt(k) reports success.
  // attempt runs one creation, checks it and frees what it got; after each
  // k no more blocks may be live than before the sweep. Returns the number of failing runs.
  int64_t sweep_allocation_failures(const std::function<int32_t()>& attempt) {
    const int64_t live_before = host.live_blocks();
    for (int64_t k = 1; k < 1000; ++k) {
      host.fail_allocation_at(k);
      const int32_t status = attempt();
      host.fail_allocation_at(0);
      EXPECT_EQ(host.live_blocks(), live_before) << "allocation " << k << " failed";
      if (status == kStatusOk) return k - 1;
      EXPECT_EQ(status, kStatusOutOfMemory) << "allocation " << k << " failed";
    }
    ADD_FAILURE() << "never succeeded";
    return -1;
  }

  GraphExtSettings settings{};
};
