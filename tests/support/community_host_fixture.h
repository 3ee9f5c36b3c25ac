// A graph test whose host also offers the stand-ins of the community
// code's extensions ("ferqon", "darse", "hobrint", "gulbo"); at the end
// nothing of them may be live and no misuse may have been seen.
#pragma once

#include "testhost/extensions/engine/community_extensions.h"
#include "tests/support/graph_fixture.h"

class CommunityHostTest : public GraphTest {
 protected:
  CommunityHostTest() { extensions.register_with(host); }

  void SetUp() override { misuses_before = testhost::misuse_count(); }

  void TearDown() override {
    EXPECT_EQ(testhost::misuse_count() - misuses_before, expected_misuses) << "last: " << testhost::last_misuse();
    EXPECT_EQ(extensions.live_objects(), 0) << "an extension table, tree, map, file, page or name is still live";
    GraphTest::TearDown();
  }

  testhost::CommunityExtensions extensions{host.kernel()};
  int64_t misuses_before = 0;
  int64_t expected_misuses = 0;  // tests that misuse a stand-in on purpose raise it
};
