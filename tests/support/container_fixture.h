// A settings record on its own stand-in pool, for tests of the containers and
// whatever else draws on a settings pool, and a sweep of allocation failures.
#pragma once

#include <cstdint>

#include "core/settings/ext_settings.h"
#include "host/status.h"
#include "tests/support/host_fixture.h"

class PoolSettingsTest : public HostTest {
 protected:
  PoolSettingsTest() {
    settings.pool = host.create_test_pool("containers");
    settings.message_handler = &handler;
  }
  ~PoolSettingsTest() override { settings.pool->destroy(settings.pool); }

  // Calls attempt() with the k-th allocation failing, k = 1, 2, ... until it
  // returns 0. Each failed attempt must give 0x803fc002 and leave no block
  // live; attempt() frees what it built. Returns how many attempts failed.
  template <typename Attempt>
  int64_t sweep_allocation_failures(Attempt attempt) {
    const int64_t baseline = host.live_blocks();
    for (int64_t k = 1; k < 10000; ++k) {
      host.fail_allocation_at(k);
      const int32_t status = attempt();
      host.fail_allocation_at(0);
      EXPECT_EQ(host.live_blocks(), baseline) << "blocks left behind when allocation " << k << " failed";
      if (status == kStatusOk) return k - 1;
      EXPECT_EQ(status, kStatusOutOfMemory) << "allocation " << k;
      if (status != kStatusOutOfMemory) return k;
    }
    ADD_FAILURE() << "the attempt never succeeded";
    return -1;
  }

  GraphExtSettings settings{};
};
