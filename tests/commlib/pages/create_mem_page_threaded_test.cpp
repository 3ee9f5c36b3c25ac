/*
 * Checks the adjacency pages at the byte level: how records are packed, what a worker without
 * nodes gets, how a long range spills into a second page, and how an oversized record is refused.
 * Each test sets engine_threads first, then has run_inspecting pass the CommApp to a callback that
 * reads engine_state.page_lists, one list per worker. The last test discards worker 0's list and
 * calls CreateMemPage directly.
 */
#include <vector>

#include "commlib/pages/create_mem_page.h"
#include "tests/support/engine_fixture.h"

namespace {

// The literal exceeds the int32_t range, so it is cast to the negative value that the int32_t
// return code is compared with.
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);

class PagesTest : public EngineTest {};

// Records of 0, 1 and 3 entries take 8, 24 and 48 bytes, back to back from byte 24 of the page.
TEST_F(PagesTest, RecordsArePackedAtTheirLengths) {
  options->engine_threads = 1;
  // With 1 as the second argument a link is listed only at its first node, so nodes 2 and 4 get
  // empty records although node 3 links to them.
  GraphLinkTable* table = table_of(edge_list(5, {{1, 2}, {3, 1}, {3, 2}, {3, 4}}, {0.5, 1.5, 2.5, 3.5}), 1);
  const int32_t code = run_inspecting(table, [](CommApp& app) {
    AdjacencyPageList& list = app.engine_state.page_lists[0];
    EXPECT_EQ(list.page_count, 1);
    EXPECT_EQ(list.page_capacity, 664000);
    const auto* page = reinterpret_cast<const uint8_t*>(list.first_page);
    EXPECT_EQ(list.first_page->data, page + 16);
    EXPECT_EQ(list.first_page->record_count, 5);
    // Offsets count from the start of the page, not from its data pointer.
    const auto word = [page](int64_t offset) { return *reinterpret_cast<const int32_t*>(page + offset); };
    const auto weight = [page](int64_t offset) { return *reinterpret_cast<const double*>(page + offset); };
    // Node 0: t = 0 at byte 24; node 1: t = 1 at 32; node 2: t = 0 at 56; node 3: t = 3 at 64.
    EXPECT_EQ(word(24), 0);
    EXPECT_EQ(word(28), 0);
    EXPECT_EQ(word(32), 1);
    EXPECT_EQ(word(36), 1);
    EXPECT_EQ(word(40), 2);
    EXPECT_EQ(weight(48), 0.25) << "in the run's unit, 2 (the mean magnitude)";
    EXPECT_EQ(word(56), 2);
    EXPECT_EQ(word(64), 3);
    EXPECT_EQ(word(68), 3);
    // Three int32 neighbours end at byte 84, so 4 bytes of padding put the doubles at 88, a
    // multiple of 8.
    EXPECT_EQ((std::vector<int32_t>{word(72), word(76), word(80)}), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ((std::vector<double>{weight(88), weight(96), weight(104)}), (std::vector<double>{0.75, 1.25, 1.75}));
    EXPECT_EQ(word(112), 4) << "node 4 follows the 48 bytes of node 3";
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(PagesTest, AWorkerWithoutNodesHasOneEmptyPage) {
  options->engine_threads = 3;
  const int32_t code = run_inspecting(table_of(edge_list(2, {{0, 1}})), [](CommApp& app) {
    // Worker 0 holds both nodes; the other two still need a first page that can be read.
    for (int32_t k = 1; k < 3; ++k) {
      EXPECT_EQ(app.engine_state.page_lists[k].page_count, 1);
      EXPECT_EQ(app.engine_state.page_lists[k].first_page->record_count, 0);
    }
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// More than 664000 bytes of records: linked pages, read back in node order.
TEST_F(PagesTest, LargeRangesSpanLinkedPagesInNodeOrder) {
  options->engine_threads = 1;
  const int32_t nodes = 30000;  // 32 bytes per inner node of a path
  Links path;
  for (int32_t v = 0; v + 1 < nodes; ++v) path.push_back({v, v + 1});
  const int32_t code = run_inspecting(table_of(edge_list(nodes, path)), [nodes](CommApp& app) {
    AdjacencyPageList& list = app.engine_state.page_lists[0];
    // 29998 inner records of 32 bytes and two end records of 24 make 959984 bytes, more than one
    // page of 664000 but less than two.
    EXPECT_EQ(list.page_count, 2);
    const std::vector<WalkedRecord> records = walk(&list);
    EXPECT_EQ(static_cast<int32_t>(records.size()), nodes);
    // The second bound keeps a short walk from reading past the vector.
    for (int32_t v = 0; v < nodes && v < static_cast<int32_t>(records.size()); ++v) {
      EXPECT_EQ(records[v].node, v);
      // The two ends of the path have a single neighbour and are left out.
      if (v > 0 && v + 1 < nodes) { EXPECT_EQ(records[v].neighbours, (std::vector<int32_t>{v - 1, v + 1})); }
    }
    EXPECT_EQ(records.back().page, 1);
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A record larger than an int32 page could hold: out of memory, the pages made so far kept for the driver.
TEST_F(PagesTest, ARecordPastAnInt32PageIsRefused) {
  options->engine_threads = 1;
  const int32_t code = run_inspecting(table_of(edge_list(2, {{0, 1}})), [this](CommApp& app) {
    CommEngineState& s = app.engine_state;
    // The pool must go before the list is reset, which drops the pointer to it.
    host_pool_destroy(s.page_lists[0].pool);
    s.page_lists[0] = AdjacencyPageList{};
    // 8 + 4 x 200000000 + 8 x 200000000 = 2400000008 bytes, above 2^31 = 2147483648; only the size
    // is set, so the graph stays tiny.
    s.page_record_bytes = AdjacencyPage_RecordBytes(200000000);
    EXPECT_GT(s.page_record_bytes, int64_t{1} << 31);
    EXPECT_EQ(CreateMemPage(&app.workers[0]), kOutOfMemory);
    EXPECT_NE(s.page_lists[0].pool, nullptr) << "the driver destroys it";
    return 0;
  });
  EXPECT_EQ(code, 0);
  expect_nothing_left("record too large");
}

}  // namespace
