// Engine tests: an entry record made by the library's factory with the
// recording handler in slot 10, community options and a solution as the
// first library makes them, link tables as a host builds them, and runs of
// the engine's driver whose level loop hands the state after the input to
// the test.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "commlib/driver/grid_comm_main.h"
#include "commlib/recursion/lp_recur.h"
#include "commlib/entry/engine_entry.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "core/settings/options_free.h"
#include "testhost/engine_library.h"
#include "testhost/fake_pool.h"
#include "testhost/link_table_builder.h"
#include "tests/support/community_host_fixture.h"

// One node record as a page walk reads it, with the page it was on.
struct WalkedRecord {
  int32_t page;
  int32_t node;
  std::vector<int32_t> neighbours;
  std::vector<double> weights;
};

class EngineTest : public CommunityHostTest {
 protected:
  using Inspect = std::function<int32_t(CommApp& app)>;

  void SetUp() override {
    CommunityHostTest::SetUp();
    record = dranfeld(nullptr, nullptr);
    ASSERT_NE(record, nullptr);
    record->message_handler = &handler;
    int32_t status = -1;
    options = GraphComm_CreateOptions(&settings, &status);
    ASSERT_EQ(status, kStatusOk);
    options->engine_threads = 2;
    solution = initComm(options, &status);
    ASSERT_EQ(status, kStatusOk);
  }
  void TearDown() override {
    GraphComm_FreeResults(solution);
    Options_Free(options);
    for (GraphLinkTable* table : tables) GraphLinkTable_Destroy(table);
    commTerminate(&record->head);
    CommunityHostTest::TearDown();
  }

  // Freed with the test.
  GraphLinkTable* table_of(const testhost::EdgeList& edges, int32_t graph_type = 0) {
    GraphLinkTable* table = testhost::build_link_table(&settings, edges, graph_type);
    EXPECT_NE(table, nullptr);
    tables.push_back(table);
    options->graph_type = graph_type;
    return table;
  }

  // A run through the driver whose level loop calls inspect with the state
  // after the input and answers with it (0 marks the level done).
  int32_t run_inspecting(GraphLinkTable* table, Inspect inspect) {
    const EngineSteps steps{levels_trampoline, &inspect};
    return gridCommMainWithSteps(steps, record, kRoleSoloist, 0, table, options, nullptr, solution);
  }
  // A run whose level loop only marks the level done.
  int32_t run_to_levels(GraphLinkTable* table) {
    return run_inspecting(table, [](CommApp&) { return 0; });
  }

  // The labels refined on one machine with the size limit (directed input).
  std::vector<int32_t> refine_on_one_machine(const testhost::EdgeList& edges, const std::vector<int32_t>& labels,
                                             int32_t limit) {
    std::vector<int32_t> refined;
    EXPECT_EQ(run_inspecting(table_of(edges, 1), [&](CommApp& app) {
      const int32_t count = *std::max_element(labels.begin(), labels.end()) + 1;
      std::copy(labels.begin(), labels.end(), app.labels);
      std::vector<int32_t> sizes(static_cast<size_t>(count));
      for (int32_t label : labels) ++sizes[label];
      app.community_count = count;
      app.options.size_limit = limit;
      EXPECT_EQ(lpRecurT(&app, app.labels, sizes.data()), 0);
      refined.assign(app.labels, app.labels + app.nodes);
      return 0;
    }), 0);
    return refined;
  }

  // Every record of a worker's pages, in walking order.
  static std::vector<WalkedRecord> walk(AdjacencyPageList* list) {
    std::vector<WalkedRecord> records;
    rewindPages(list);
    for (int32_t p = 0; p < list->page_count; ++p) {
      int32_t count = 0;
      const uint8_t* cursor = nullptr;
      nextPage(list, &count, &cursor);
      for (int32_t r = 0; r < count; ++r) {
        AdjacencyRecord record;
        nextNodeRecord(&cursor, &record);
        records.push_back({p, record.node, std::vector<int32_t>(record.neighbours, record.neighbours + record.count),
                           std::vector<double>(record.weights, record.weights + record.count)});
      }
    }
    return records;
  }
  // The records of every worker, in worker order.
  static std::vector<WalkedRecord> walk_all(CommApp& app) {
    std::vector<WalkedRecord> records;
    for (int32_t k = 0; k < app.thread_count; ++k) {
      const std::vector<WalkedRecord> own = walk(&app.engine_state.page_lists[k]);
      records.insert(records.end(), own.begin(), own.end());
    }
    return records;
  }

  // Nothing of a run may be left: no thread, event, journal, extension, page pool or work block.
  void expect_nothing_left(const char* what) {
    EXPECT_EQ(host.running_threads(), 0) << what;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::thread), 0) << what;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::event), 0) << what;
    EXPECT_EQ(host.live_objects(testhost::ObjectKind::journal), 0) << what;
    EXPECT_EQ(extensions.live_objects(), 0) << what;
    EXPECT_EQ(testhost::FakePool::of(solution->work_pool)->live_blocks(), 0) << what;
    EXPECT_EQ(solution->thread_records, nullptr) << what;
    EXPECT_EQ(solution->thread_slots, nullptr) << what;
    for (const std::string& name : host.live_pool_names()) EXPECT_TRUE(name != "CreateMemPage" && name != "readLinkData" && !name.empty()) << what << ": pool " << name;
  }

  CommEngineInterface* record = nullptr;
  CommOptions* options = nullptr;
  CommSolution* solution = nullptr;
  std::vector<GraphLinkTable*> tables;

 private:
  static int32_t levels_trampoline(CommApp* app, CommSolution* solution, void* context) {
    const int32_t code = (*static_cast<Inspect*>(context))(*app);
    if (code == kStatusOk) solution->status = 0;
    return code;
  }
};

// Runs of community algorithm 12 as the first library makes them: the engine
// library loaded by name through the host (its own build, bound with dlopen),
// the recording handler in its slot 10, and for every run a fresh solution
// and the link table's graph type in option 250, through its run entry;
// arm (a fault to inject) runs once the solution is made.
class EngineRunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    loaded = host.kernel()->load_extension(host.kernel(), u"dranfeld", 8, nullptr);
    ASSERT_NE(loaded, nullptr);
    engine = reinterpret_cast<CommEngineInterface*>(loaded);
    engine->message_handler = &handler;
    options->algorithm = 12;
  }
  void TearDown() override {
    if (loaded != nullptr) {
      EXPECT_EQ(loaded->release(loaded), 0);
    }
    EngineTest::TearDown();
  }

  int32_t run_engine(GraphLinkTable* table, const std::function<void()>& arm = {}) {
    GraphComm_FreeResults(solution);
    int32_t status = -1;
    solution = initComm(options, &status);
    EXPECT_EQ(status, kStatusOk);
    options->graph_type = table->graph_type;
    if (arm) arm();
    return engine->run(engine, nullptr, 0, table, options, nullptr, solution, nullptr);
  }

  HostExtension* loaded = nullptr;
  CommEngineInterface* engine = nullptr;
};
