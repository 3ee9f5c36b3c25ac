/*
 * Drives the recursion's worker pool with a dummy job that only records the chunks it is given,
 * then checks how a range is cut, which status a failure gives and that no thread, event, lock or
 * pool is left. The tests fill the state with communities() and then call run(), which creates,
 * dispatches and stops one pool. The job and the worker init are plain functions without a context
 * argument of their own, so they reach the fixture's record through g_work, which has to be set
 * before a pool starts.
 */
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "commlib/recursion/recur_hooks.h"
#include "commlib/recursion/recur_pool.h"
#include "commlib/recursion/recur_state.h"
#include "community/solution_memory.h"
#include "community/state/comm_app.h"
#include "testhost/interrupt_switch.h"
#include "tests/support/community_host_fixture.h"

namespace {

struct Chunk {
  int32_t first;
  int32_t last;
  int64_t largest;
  // The first community alone decides the order, which is enough because the chunks of one range
  // start at different communities.
  bool operator<(const Chunk& o) const { return first < o.first; }
  bool operator==(const Chunk& o) const { return first == o.first && last == o.last && largest == o.largest; }
};

// What the dummy job saw, and how it and the worker init behave.
struct DummyWork {
  // Guards chunks, which several workers append to at once. The tests read it without the lock,
  // but only after run() has stopped the pool.
  std::mutex mutex;
  std::vector<Chunk> chunks;
  int32_t failing_job_status = 0;
  // Worker indexes count from 0, so -1 matches none and every init goes through.
  int32_t failing_init_worker = -1;
};
DummyWork* g_work = nullptr;

int32_t dummy_job(RecurWorker* worker) {
  // A worker without a current buffer has no payload to read, so nothing is recorded and the call
  // counts as a success.
  if (worker->current == nullptr) return 0;
  const RecurChunk& c = *worker->current->payload;
  std::lock_guard<std::mutex> lock(g_work->mutex);
  // The figures are copied, not the pointer: with more chunks than buffers, a buffer has to serve
  // again.
  g_work->chunks.push_back({c.first, c.last, c.largest_links});
  return g_work->failing_job_status;
}

int32_t dummy_init(RecurWorker* worker) {
  // Fails before recurWorkerInit has set up anything for this worker. The dispatch does not hand
  // this code on: the failure cases expect kStatusNoThread.
  if (worker->index == g_work->failing_init_worker) return static_cast<int32_t>(0x803fc002u);
  return recurWorkerInit(worker);
}

class RecurPoolTest : public CommunityHostTest {
 protected:
  void SetUp() override {
    CommunityHostTest::SetUp();
    g_work = &work;
    app.settings = &settings;
    app.role = kRoleSoloist;
    app.engine_state.recursion = &state;
    interrupt.install(&settings);
  }
  void TearDown() override {
    g_work = nullptr;
    CommunityHostTest::TearDown();
  }

  // A range of communities with these link counts; the budget is the largest.
  void communities(std::vector<int64_t> counts) {
    link_counts = std::move(counts);
    // The state points into the fixture's vector, so the counts stay valid until the next call
    // replaces them. The end is exclusive, and an empty list leaves the range 0 to 0 with a budget
    // of 0.
    state.link_count = link_counts.data();
    state.first = 0;
    state.end = static_cast<int32_t>(link_counts.size());
    state.chunk_budget = 0;
    for (int64_t c : link_counts) state.chunk_budget = std::max(state.chunk_budget, c);
  }

  RecurHooks hooks() {
    RecurHooks h = RecurHooks_SingleMachine();
    h.job = dummy_job;
    h.worker_init = dummy_init;
    return h;
  }

  // Builds, dispatches, resets after 0 or 7, and stops, as the refinement does.
  int32_t run(int64_t workers) {
    RecurPool* pool = nullptr;
    int32_t code = RecurPool_Create(&app, &state, workers, hooks(), &pool);
    if (code == kStatusOk) {
      code = recurDispatch(pool->block);
      if (code == kStatusOk || code == kStatusInterrupted) RecurPool_Reset(pool);
      // The job's own status counts only when the dispatch succeeded; an interrupted or failed
      // dispatch keeps its code.
      if (code == kStatusOk) code = pool->job_status.load();
    }
    // Runs on every path, also after a failed creation, so that a half-built pool is taken down
    // too.
    EXPECT_TRUE(RecurPool_Stop(pool));
    return code;
  }

  void expect_nothing_left(const std::string& what) {
    EXPECT_EQ(host.running_threads(), 0) << what;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::thread), 0) << what;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::event), 0) << what;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::lock), 0) << what;
    // Other pools may still be alive here, so the check goes by name and not by count.
    for (const std::string& name : host.live_pool_names())
      EXPECT_TRUE(name != "qv_app Pool" && name != "lp worker pool" && name != "createSolutionMemory")
          << what << ": pool " << name;
  }

  std::vector<Chunk> sorted_chunks() {
    std::vector<Chunk> chunks = work.chunks;
    // Workers record in whatever order they get the lock, so only the sorted list can be compared.
    std::sort(chunks.begin(), chunks.end());
    return chunks;
  }

  CommApp app{};
  RecurState state{};
  std::vector<int64_t> link_counts;
  DummyWork work;
  testhost::InterruptSwitch interrupt;
};

struct DealCase {
  std::string name;
  std::vector<int64_t> link_counts;
  int64_t workers;
  std::vector<Chunk> chunks;
};

TEST_F(RecurPoolTest, EveryCommunityInExactlyOneChunk) {
  std::vector<int64_t> many(40, 1);
  many[0] = 4;  // budget 4: chunks of four ones after the first
  std::vector<Chunk> many_chunks = {{0, 0, 4}};
  // Starts at 1, 5 and so on up to 33, nine chunks of four; with community 0 before them and 37 to
  // 39 after, all 40 are covered by 11 chunks.
  for (int32_t first = 1; first < 37; first += 4) many_chunks.push_back({first, first + 3, 1});
  many_chunks.push_back({37, 39, 1});
  // In the second case the budget is 9. Communities 0 to 2 add up to 9, so community 3 closes that
  // chunk and starts the next, yet its 5 links already count in the first chunk's largest.
  // Communities 3 to 5 add up to 7 and take the 9 of community 6 the same way. The last chunk
  // keeps 9 + 2 = 11.
  const DealCase cases[] = {
      {"one community: one last chunk", {7}, 2, {{0, 0, 7}}},
      {"cut by the budget, the closing community starting the next; the last chunk takes the rest",
       {3, 3, 3, 5, 1, 1, 9, 2},
       2,
       {{0, 2, 5}, {3, 5, 9}, {6, 7, 9}}},
      {"more chunks than buffers", many, 1, many_chunks},
      {"an empty range: one empty chunk", {}, 3, {{0, -1, 0}}},
  };
  for (const DealCase& c : cases) {
    work.chunks.clear();
    communities(c.link_counts);
    EXPECT_EQ(run(c.workers), kStatusOk) << c.name;
    EXPECT_EQ(sorted_chunks(), c.chunks) << c.name;
    expect_nothing_left(c.name);
  }
}

struct FailureCase {
  std::string name;
  int64_t interrupt_after;  // polls before the stop, or never
  int32_t failing_init_worker;
  int32_t failing_job_status;
  int32_t status;
};

TEST_F(RecurPoolTest, FailuresEndTheDispatchAndEveryThread) {
  const FailureCase cases[] = {
      {"the producer's interrupt poll", 0, -1, 0, kStatusInterrupted},
      {"a worker whose init fails", testhost::InterruptSwitch::kNever, 1, 0, kStatusNoThread},
      {"the only worker's init fails", testhost::InterruptSwitch::kNever, 0, 0, kStatusNoThread},
      {"a failing job", testhost::InterruptSwitch::kNever, -1, kStatusOutOfMemory, kStatusOutOfMemory},
  };
  for (const FailureCase& c : cases) {
    work.chunks.clear();
    work.failing_init_worker = c.failing_init_worker;
    work.failing_job_status = c.failing_job_status;
    interrupt.stop_after(c.interrupt_after);
    communities({2, 2, 2, 2, 2, 2});
    // With a single worker, the failing init leaves nobody to take a chunk; in the other cases
    // three workers run, so some stay healthy beside a failing one.
    const int64_t workers = c.failing_init_worker == 0 ? 1 : 3;
    // The host's count runs on over the cases, so only the difference belongs to this run.
    const int64_t exits = host.thread_exits();
    EXPECT_EQ(run(workers), c.status) << c.name;
    EXPECT_EQ(host.thread_exits() - exits, workers) << c.name << ": every worker ends through the host's exit";
    expect_nothing_left(c.name);
  }
}

// A clean dispatch: every worker ends through the host's thread exit.
TEST_F(RecurPoolTest, WorkersEndThroughTheHostsThreadExit) {
  communities({2, 2, 2, 2});
  const int64_t exits = host.thread_exits();
  EXPECT_EQ(run(3), kStatusOk);
  EXPECT_EQ(host.thread_exits() - exits, 3);
  expect_nothing_left("clean dispatch");
}

// Each host object the construction makes, and each allocation, fails in turn.
TEST_F(RecurPoolTest, ConstructionFailuresLeaveNothing) {
  communities({2, 2, 2});
  for (testhost::ObjectKind kind : {testhost::ObjectKind::lock, testhost::ObjectKind::event, testhost::ObjectKind::thread}) {
    // Each round lets the k-th creation fail. Once k is past the last creation of a run, nothing
    // fails, the run succeeds and the loop ends; the limit of 100 stops a loop that never gets
    // there.
    for (int64_t k = 1;; ++k) {
      ASSERT_LT(k, 100);
      host.fail_creation_at(kind, k);
      const int32_t status = run(2);
      // Zero switches the failure off again before the next round sets its own.
      host.fail_creation_at(kind, 0);
      expect_nothing_left("object " + std::to_string(k));
      if (status == kStatusOk) break;
      EXPECT_EQ(status, kStatusNoThread) << "object " << k;
    }
  }
  for (int64_t k = 1;; ++k) {
    ASSERT_LT(k, 100);
    host.fail_allocation_at(k);
    const int32_t status = run(2);
    host.fail_allocation_at(0);
    expect_nothing_left("allocation " + std::to_string(k));
    if (status == kStatusOk) break;
    // A worker whose init finds no memory ends its thread, which ends the dispatch.
    EXPECT_TRUE(status == kStatusOutOfMemory || status == kStatusNoThread) << "allocation " << k << ": " << status;
  }
  for (int64_t k = 1;; ++k) {
    ASSERT_LT(k, 100);
    host.fail_pool_creation_at(k);
    const int32_t status = run(2);
    host.fail_pool_creation_at(0);
    expect_nothing_left("pool " + std::to_string(k));
    if (status == kStatusOk) break;
    EXPECT_EQ(status, kStatusNoThread) << "pool " << k;
  }
}

}  // namespace
