// The row shuffle on one to three captains and the general: every row lands
// on the captain its from label hashes to, sorted and dealt back one at a
// time; captains without rows and passes that move nothing still meet every
// collective; a failure on one process is the status of all.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commlib/base/grid_binding.h"
#include "commlib/base/row_stores.h"
#include "commlib/driver/command_table.h"
#include "commlib/shuffle/row_destination.h"
#include "commlib/shuffle/shuffle_raw_data.h"
#include "commlib/workers/worker_threads.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "launcher/mpi_grid.h"
#include "tests/support/community_host_fixture.h"

namespace {

constexpr int32_t kFromWidth = 4;
constexpr int32_t kToWidth = 3;
constexpr int32_t kWidth = 16;  // from, to, then the row's origin as text
constexpr int32_t kThreads = 3;

// Row j of the whole grid: from label "f" + j / 3 (so three rows share a
// from label), to label "t" + j % 3; the rest tells rows apart.
std::string row_of(int32_t j) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "f%03dt%02d#%08d", (j / 3) % 1000, j % 3, j % 100000000);
  return std::string(text, kWidth);
}

class ShuffleRawData : public CommunityHostTest {
 protected:
  void SetUp() override {
    CommunityHostTest::SetUp();
    launcher::fill_grid_table(&grid);
    GridBinding_Store(&grid);
    rank = launcher::world_rank();
    captains = host_grid_general(&grid);
    yomra = host_load_extension(kYomraName, nullptr);
    ASSERT_NE(yomra, nullptr);
    app.role = rank == captains ? kRoleGeneral : kRoleCaptain;
    app.settings = &settings;
    app.thread_count = kThreads;
    app.options.debug_level = 1;  // the barriers too
    app.options.grid_words[kGridWordFromWidth] = kFromWidth;
    app.options.grid_words[kGridWordToWidth] = kToWidth;
    app.engine_state.commands = engineCommandTable();
    workers.assign(kThreads, CommWorker{});
    events.assign(kThreads, nullptr);
    app.workers = workers.data();
    app.result_events = events.data();
    ASSERT_EQ(createCommWorkers(&app), kStatusOk);
  }
  void TearDown() override {
    RowStores_Close(app.workers, kThreads);
    stopCommWorkers(&app);
    host_release_extension(yomra);
    GridBinding_Store(nullptr);
    CommunityHostTest::TearDown();
  }

  bool general() const { return rank == captains; }

  // Captain c holds rows j of 0 .. total - 1 with j % captains == c, except
  // that captain 0 holds none when there are two or more; batches of two
  // rows go to the workers in turn. The rows held.
  std::vector<std::string> fill_stores(int32_t total) {
    std::vector<std::string> held;
    if (general()) return held;
    EXPECT_EQ(RowStores_Open(yomra, app.workers, kThreads, kWidth), kStatusOk);
    for (int32_t j = 0; j < total; ++j)
      if (j % captains == rank && !(captains > 1 && rank == 0)) held.push_back(row_of(j));
    for (size_t i = 0; i < held.size(); ++i)
      EXPECT_EQ(RowStores_Append(&app.workers[(i / 2) % kThreads], held[i].data()), kStatusOk);
    return held;
  }
  // Every row of the grid that should land on this captain, sorted.
  std::vector<std::string> expected_rows(int32_t total) const {
    std::vector<std::string> rows;
    for (int32_t j = 0; j < total; ++j) {
      const bool held = !(captains > 1 && j % captains == 0);
      const std::string row = row_of(j);
      if (held && rowDestination(reinterpret_cast<const uint8_t*>(row.data()), kFromWidth, captains) == rank)
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::vector<std::string> store_rows(int32_t k) {
    std::vector<std::string> rows;
    const int64_t count = RowStores_Count(&app.workers[k]);
    std::string bytes(static_cast<size_t>(count * kWidth), '\0');
    if (count > 0) {
      EXPECT_EQ(RowStores_Read(&app.workers[k], 0, count, bytes.data()), kStatusOk);
    }
    for (int64_t i = 0; i < count; ++i) rows.push_back(bytes.substr(static_cast<size_t>(i * kWidth), kWidth));
    return rows;
  }

  HostGrid grid{};
  int32_t rank = -1;
  int32_t captains = 0;
  HostExtension* yomra = nullptr;
  CommApp app{};
  std::vector<CommWorker> workers;
  std::vector<HostEvent*> events;
};

// Small pass limits make many passes, in which captains with fewer rows
// send fewer, and at the end none.
TEST_F(ShuffleRawData, RowsLandOnTheirCaptainSortedAndDealtOneByOne) {
  struct Case {
    int32_t total;
    int64_t pass_bytes;
  };
  const Case cases[] = {{0, INT32_MAX}, {1, INT32_MAX}, {95, INT32_MAX}, {95, 4 * kWidth * 2}, {40, 4 * kWidth}};
  for (const Case& c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.total) + ", pass bytes " + std::to_string(c.pass_bytes));
    const std::vector<std::string> held = fill_stores(c.total);
    int64_t received = -1;
    ASSERT_EQ(shuffleRawDataInPasses(&app, yomra, kWidth, captains, static_cast<int64_t>(held.size()), c.pass_bytes,
                                     &received),
              kStatusOk);
    if (general()) {
      EXPECT_EQ(received, 0);
      continue;
    }
    const std::vector<std::string> expected = expected_rows(c.total);
    ASSERT_EQ(received, static_cast<int64_t>(expected.size()));
    for (int32_t k = 0; k < kThreads; ++k) {
      EXPECT_EQ(app.workers[k].start_index, k) << "worker " << k << " starts at its row of the sorted order";
      std::vector<std::string> dealt;
      for (size_t i = static_cast<size_t>(k); i < expected.size(); i += kThreads) dealt.push_back(expected[i]);
      EXPECT_EQ(store_rows(k), dealt) << "worker " << k << " holds every third row of the sorted order";
    }
    RowStores_Close(app.workers, kThreads);
  }
}

// Allocation k fails on the last captain only: every process answers the
// same failure, nothing is left behind, and no process waits for ever.
TEST_F(ShuffleRawData, AnAllocationFailureOnOneProcessIsEveryonesStatus) {
  const bool failing = rank == captains - 1;
  for (int64_t k = 1;; ++k) {
    const std::vector<std::string> held = fill_stores(60);
    const int64_t blocks = host.live_blocks();
    if (failing) host.fail_allocation_at(k);
    int64_t received = -1;
    const int32_t status = shuffleRawData(&app, yomra, kWidth, captains, static_cast<int64_t>(held.size()), &received);
    host.fail_allocation_at(0);
    RowStores_Close(app.workers, kThreads);
    EXPECT_EQ(host.live_blocks(), blocks) << "allocation " << k;
    if (status == kStatusOk) break;
    ASSERT_EQ(status, kStatusOutOfMemory) << "allocation " << k;
    EXPECT_EQ(received, -1);
    ASSERT_LT(k, 50);
  }
}

TEST_F(ShuffleRawData, WidthsThatDoNotFitAreRefusedEverywhere) {
  struct Case {
    int32_t row_width, from_width, to_width;
  };
  const Case cases[] = {{kShuffleMaxRowWidth + 1, 4, 3}, {0, 4, 3}, {6, 4, 3}, {16, 0, 3}};
  for (const Case& c : cases) {
    app.options.grid_words[kGridWordFromWidth] = c.from_width;
    app.options.grid_words[kGridWordToWidth] = c.to_width;
    int64_t received = -1;
    EXPECT_EQ(shuffleRawData(&app, yomra, c.row_width, captains, 0, &received), kStatusBadArgument) << c.row_width;
    EXPECT_EQ(received, -1);
  }
}

}  // namespace
