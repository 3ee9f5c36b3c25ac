// The run state of a solve: initApp's memory, and populateNodeData in memory
// and from the link page file (item lists, weighted degrees, total weight,
// interrupt polls, zero-byte requests, memory failures).
#include <algorithm>
#include <memory>
#include <vector>

#include "community/state/comm_app.h"
#include "community/state/populate_node_data.h"
#include "core/settings/ext_settings.h"
#include "tests/reference/community_karate_expected.h"
#include "tests/support/link_pages_fixture.h"

namespace {

class RunStateTest : public LinkPagesTest {
 protected:
  // The state is freed before the base fixture's TearDown runs, since app->settings points at the
  // fixture's settings.
  void TearDown() override {
    if (app != nullptr) CommApp_FreeMemory(app.get());
    LinkPagesTest::TearDown();
  }

  // A state as a solve fills it before initApp.
  CommApp* state(int32_t nodes, int64_t links, bool top_level) {
    // Asking for a new state frees the previous one, so a pointer from an earlier call dangles
    // afterwards. The failure sweeps free the state themselves and then come back here with the
    // same object, so CommApp_FreeMemory has to bear a second call.
    if (app != nullptr) CommApp_FreeMemory(app.get());
    app = std::make_unique<CommApp>();
    app->settings = &settings;
    app->nodes = nodes;
    app->links = links;
    app->top_level = top_level ? 1 : 0;
    app->nested = top_level ? 0 : 1;
    return app.get();
  }

  // A state reading the file just written, as a solve over the link page file.
  CommApp* paged_state(int32_t nodes, int32_t largest_degree) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. The
    // file must already have been filled by write().
    EXPECT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
    // The link count starts at 0 here; it is settled by the count handed to populateNodeData, as
    // the karate test shows when it passes 2 x 78 and reads back 156.
    CommApp* paged = state(nodes, 0, true);
    paged->file_mode = 1;
    paged->links_doubled = 1;
    paged->link_page_file = &file;
    // The caller passes the largest degree that write() reported for the same edges.
    paged->max_degree = largest_degree;
    return paged;
  }

  std::vector<double> degrees() const {
    std::vector<double> out;
    for (int32_t v = 0; v < app->nodes; ++v) out.push_back(app->node_records[v].weighted_degree);
    return out;
  }

  // An item is a link's position plus one, positive at the link's from end and negative at its to
  // end. With links 0-1, 1-1 and 1-2, node 1 holds {-1, 3}: link 0 arrives, link 2 leaves, and the
  // self-link 1 is absent.
  std::vector<int32_t> items_of(int32_t v) const {
    const CommNodeRecord& record = app->node_records[v];
    return std::vector<int32_t>(record.items, record.items + record.item_count);
  }

  std::unique_ptr<CommApp> app;
};

// Kept at file scope because the polls are made with null user data, so the callback has no other
// place to count. A test must reset both before each run.
int64_t g_polls = 0;
int64_t g_stop_at_poll = 0;  // 0: never
// The counter is raised before the comparison, so polls are numbered from 1 and a stop value of 0
// matches none of them.
int32_t count_polls(void*) { return ++g_polls == g_stop_at_poll ? 1 : 0; }

TEST_F(RunStateTest, InitAppGivesTheArraysAndAFullBitmap) {
  struct InitCase {
    int32_t nodes;
    int64_t links;
    bool top_level;
    int64_t pools;  // "initApp" pools made
  };
  const InitCase cases[] = {{5, 13, true, 2}, {5, 13, false, 1}, {3, 0, true, 2}, {0, 0, false, 1}};
  host.answer_zero_bytes_with_null(true);  // empty arrays must not need a block
  for (const InitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes, " << c.links << " links, top level " << c.top_level);
    CommApp* s = state(c.nodes, c.links, c.top_level);
    // Read after state() has freed the previous case's memory, so the difference below counts the
    // pools of this initApp alone.
    const int64_t pools_before = host.live_pools();
    // A value other than 0, so that the check after initApp proves a reset.
    s->modularity = 0.5;
    ASSERT_EQ(initApp(s), kStatusOk);
    EXPECT_EQ(host.live_pools() - pools_before, c.pools);
    EXPECT_EQ(s->community_pool != nullptr, c.top_level);
    EXPECT_EQ(s->modularity, 0.0);
    for (int32_t v = 0; v < c.nodes; ++v) {
      EXPECT_EQ(s->node_records[v].item_count, 0);
      EXPECT_EQ(s->community_records[v].members, 0);
    }
    if (c.links == 0) {
      EXPECT_EQ(s->link_alive, nullptr);
    }
    // The bitmap has one bit per link, rounded up to whole bytes: 13 links give (13 + 7) / 8 = 2
    // bytes. Both must read 0xFF, so the 3 spare bits of the last byte are set too.
    for (int64_t b = 0; b < (c.links + 7) / 8; ++b) EXPECT_EQ(s->link_alive[b], 0xFF) << b;
  }
}

TEST_F(RunStateTest, InitAppOutOfMemoryLeavesNoPoolBehind) {
  const int64_t pools_before = host.live_pools();
  // A top-level state makes two pools. With k = 2 the first one already exists when the second
  // fails, and initApp must give it back and clear both pointers.
  for (int64_t k = 1; k <= 2; ++k) {
    host.fail_pool_creation_at(k);
    CommApp* s = state(4, 9, true);
    EXPECT_EQ(initApp(s), kStatusOutOfMemory) << "pool " << k;
    EXPECT_EQ(s->run_pool, nullptr);
    EXPECT_EQ(s->community_pool, nullptr);
    EXPECT_EQ(host.live_pools(), pools_before);
  }
  host.fail_pool_creation_at(0);
  sweep_allocation_failures([&] {
    CommApp* s = state(4, 9, true);
    const int32_t code = initApp(s);
    if (code != kStatusOk) {
      EXPECT_EQ(s->node_records, nullptr);
      // Checked before CommApp_FreeMemory runs, so initApp itself has to clean up after a failed
      // allocation.
      EXPECT_EQ(host.live_pools(), pools_before);
    }
    CommApp_FreeMemory(s);
    return code;
  });
}

TEST_F(RunStateTest, KarateDegreesInMemoryAndFromThePages) {
  const testhost::EdgeList edges = karate();
  const std::vector<double> expected(kKarateDegrees.begin(), kKarateDegrees.end());

  CommApp* s = state(edges.node_count, static_cast<int64_t>(edges.from.size()), true);
  ASSERT_EQ(initApp(s), kStatusOk);
  ASSERT_EQ(populateNodeData(s, s->links, edges.from.data(), edges.to.data(), nullptr), kStatusOk);
  EXPECT_EQ(degrees(), expected);
  // Each link adds its weight at both ends, so 78 links of weight 1.0 give a total of 156.
  EXPECT_EQ(s->total_weight, kKarateTotalDegree);
  EXPECT_EQ(s->max_degree, 17);
  for (int32_t v = 0; v < kKarateNodes; ++v) {
    std::vector<int32_t> neighbours;
    for (int32_t item : items_of(v)) neighbours.push_back(NodeItems_Neighbour(item, edges.from.data(), edges.to.data()));
    std::sort(neighbours.begin(), neighbours.end());
    EXPECT_EQ(neighbours, kKarateNeighbours[v]) << "node " << v;
  }

  int32_t largest = 0;
  ASSERT_EQ(write(edges, &largest), kStatusOk);
  s = paged_state(edges.node_count, largest);
  s->options.debug_level = 1;
  ASSERT_EQ(initApp(s), kStatusOk);
  // Over the pages no link arrays are passed, and the count is doubled because a link is stored in
  // the entries of both its ends.
  ASSERT_EQ(populateNodeData(s, 2 * static_cast<int64_t>(edges.from.size()), nullptr, nullptr, nullptr), kStatusOk);
  EXPECT_EQ(degrees(), expected);
  EXPECT_EQ(s->total_weight, kKarateTotalDegree);
  EXPECT_EQ(s->links, 156);
  EXPECT_EQ(s->node_records[0].item_count, 0) << "no item lists in file mode";
  EXPECT_NE(s->neighbour_scratch, nullptr);
  const std::vector<testhost::RecordedText> texts = handler.texts();
  ASSERT_EQ(texts.size(), 1u);
  // The first number is half the count passed in, the second is that count itself.
  EXPECT_EQ(texts[0].text, "populateNodeData nLinks: 78 156");
  EXPECT_EQ(texts[0].level, 0);
}

TEST_F(RunStateTest, WeightsCountAtBothEndsAndSelfLinksNowhere) {
  const testhost::EdgeList edges = edge_list(4, {{0, 1}, {1, 1}, {1, 2}, {3, 3}}, {2.5, 9.0, -0.5, 4.0});
  // Node 1 gets 2.5 - 0.5 = 2.0; its self-link of 9.0 adds nothing. The total is 2.5 + 2.0 - 0.5 +
  // 0.0 = 4.0, and these values are exact in binary, so plain equality is enough.
  const std::vector<double> expected = {2.5, 2.0, -0.5, 0.0};

  CommApp* s = state(4, 4, false);
  ASSERT_EQ(initApp(s), kStatusOk);
  ASSERT_EQ(populateNodeData(s, 4, edges.from.data(), edges.to.data(), edges.weights.data()), kStatusOk);
  EXPECT_EQ(degrees(), expected);
  EXPECT_EQ(s->total_weight, 4.0);
  EXPECT_EQ(items_of(1), (std::vector<int32_t>{-1, 3}));
  EXPECT_EQ(items_of(3), std::vector<int32_t>{});

  int32_t largest = 0;
  ASSERT_EQ(write(edges, &largest), kStatusOk);
  s = paged_state(4, largest);
  ASSERT_EQ(initApp(s), kStatusOk);
  // The count is 2 x 4 with the self-links included, although the pages hold no items for them.
  ASSERT_EQ(populateNodeData(s, 8, nullptr, nullptr, nullptr), kStatusOk);
  EXPECT_EQ(degrees(), expected);
  EXPECT_EQ(s->total_weight, 4.0);
  EXPECT_TRUE(handler.texts().empty()) << "no debug text at debug level 0";
}

TEST_F(RunStateTest, IsolatedNodesAndNoLinksNeedNoZeroByteBlock) {
  // Requests for zero bytes now answer null, which must not be mistaken for running out of memory
  // when a node, or the whole graph, has no items.
  host.answer_zero_bytes_with_null(true);
  const Links cases[] = {{{0, 2}, {2, 0}}, {{1, 1}}};  // node 1 isolated; only a self-link
  for (const Links& links : cases) {
    const testhost::EdgeList edges = edge_list(3, links);
    const auto count = static_cast<int64_t>(edges.from.size());
    CommApp* s = state(3, count, true);
    ASSERT_EQ(initApp(s), kStatusOk);
    EXPECT_EQ(populateNodeData(s, count, edges.from.data(), edges.to.data(), nullptr), kStatusOk);
    int32_t largest = 0;
    ASSERT_EQ(write(edges, &largest), kStatusOk);
    s = paged_state(3, largest);
    ASSERT_EQ(initApp(s), kStatusOk);
    EXPECT_EQ(populateNodeData(s, 2 * count, nullptr, nullptr, nullptr), kStatusOk);
    EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
  }
}

// The community code polls whenever a check is set, even with null user data.
TEST_F(RunStateTest, InterruptPollsAtLinkAndPageSpacings) {
  struct PollCase {
    const char* name;
    bool paged;
    int64_t stop_at_poll;  // 0: never
    int32_t expected;
    int64_t polls;
  };
  // Links are polled at positions 0, 10000 and 20000, so 25000 links give 3 polls. Pages are
  // polled at numbers 100 and 200, so 250 pages give 2.
  const PollCase cases[] = {
      {"memory, stop at link 0", false, 1, kStatusInterrupted, 1},
      {"memory, links 0, 10000 and 20000 polled", false, 0, kStatusOk, 3},
      {"pages, stop at page 100", true, 1, kStatusInterrupted, 1},
      {"pages, pages 100 and 200 polled", true, 0, kStatusOk, 2},
  };
  // A ring of 25000 links; on 48-byte pages one entry each, 250 of them for a path of 250.
  testhost::EdgeList ring;
  ring.node_count = 25000;
  for (int32_t v = 0; v < ring.node_count; ++v) {
    ring.from.push_back(v);
    ring.to.push_back((v + 1) % ring.node_count);
  }
  const testhost::EdgeList path = edge_list(250, path_links(250));
  // An inner node of the path has two items, so its entry takes 8 + 2 x 16 = 40 bytes and fills a
  // page after the 8-byte header. An end node's 24 bytes leave no room for a neighbour's 40.
  extensions.darse.set_page_size(48);
  int32_t largest = 0;
  ASSERT_EQ(write(path, &largest), kStatusOk);
  ASSERT_EQ(file.pages, 250);
  settings.interrupt_check = count_polls;
  settings.interrupt_user_data = nullptr;
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_polls = 0;
    g_stop_at_poll = c.stop_at_poll;
    const int64_t pages_before = extensions.darse.pages_read();
    CommApp* s = c.paged ? paged_state(path.node_count, largest) : state(ring.node_count, 25000, true);
    ASSERT_EQ(initApp(s), kStatusOk);
    EXPECT_EQ(c.paged ? populateNodeData(s, 2 * 249, nullptr, nullptr, nullptr)
                      : populateNodeData(s, 25000, ring.from.data(), ring.to.data(), nullptr),
              c.expected);
    EXPECT_EQ(g_polls, c.polls);
    if (c.paged && c.stop_at_poll != 0) {
      // The poll for page 100 comes before that page is read, so a stop there leaves 99 pages
      // read.
      EXPECT_EQ(extensions.darse.pages_read() - pages_before, 99);
    }
    // paged_state opens the file again for the next paged case, so each one closes it here.
    if (c.paged) file.file->close(file.file, 0, 0);
  }
}

TEST_F(RunStateTest, PopulateOutOfMemoryIsReported) {
  const testhost::EdgeList edges = karate();
  sweep_allocation_failures([&] {
    CommApp* s = state(edges.node_count, static_cast<int64_t>(edges.from.size()), false);
    int32_t code = initApp(s);
    // populateNodeData needs the arrays of a successful initApp, so the sweep reaches its
    // allocations only once those of initApp all succeed.
    if (code == kStatusOk) code = populateNodeData(s, s->links, edges.from.data(), edges.to.data(), nullptr);
    CommApp_FreeMemory(s);
    return code;
  });
}

}  // namespace
