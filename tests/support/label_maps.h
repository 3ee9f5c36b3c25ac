// Record maps of labels as the grid input sets them up through "gulbo"
// (description {8, 2, 22}, key information {width, 2, 0}, key size width,
// records {int32 number, label} of width + 4 bytes), and a host test with
// "gulbo" loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/extension.h"
#include "host/gulbo.h"
#include "host/host_kernel.h"
#include "tests/support/community_host_fixture.h"

// A community host test with "gulbo" loaded for the whole test.
class GulboHostTest : public CommunityHostTest {
 protected:
  void SetUp() override {
    CommunityHostTest::SetUp();
    gulbo = host_load_extension(kGulboName, nullptr);
    ASSERT_NE(gulbo, nullptr);
  }
  void TearDown() override {
    host_release_extension(gulbo);
    CommunityHostTest::TearDown();
  }

  HostExtension* gulbo = nullptr;
};

// Null when a step was refused.
GulboMap* make_label_map(HostExtension* gulbo, int32_t width);
// The label cut or zero-padded to width bytes.
std::string label_of_width(const std::string& label, int32_t width);
// Inserts {number, label}; the put answer.
int32_t insert_label(GulboMap* map, int32_t number, const std::string& label, int32_t width);
// "L0", "L1", ... each padded to the width (which must hold the longest).
std::vector<std::string> numbered_labels(int32_t count, int32_t width);
