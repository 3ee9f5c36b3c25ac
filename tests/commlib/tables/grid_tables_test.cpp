// The grid output tables through a recording grid extension: columns and
// their places, rows of each table on the process that writes them, chunks,
// producers, refused runs and a missing extension.
#include <cstring>
#include <string>
#include <vector>

#include "commlib/tables/summary_rows.h"
#include "tests/support/grid_tables_fixture.h"

namespace {

using Names = std::vector<std::u16string>;
using Step = int32_t (*)(CommEngineInterface*, int32_t, HostExtension*, CommApp*, CommSolution*);

TEST_F(GridTablesTest, NodeTableHasALabelAndOneCommunityColumnPerLevel) {
  // The arguments are 7 nodes in all, the first own node 2, and 5 own nodes.
  set_nodes(7, 2, 5);  // this captain owns nodes 2 to 6
  ASSERT_EQ(outputNodes(nullptr, kRoleCaptain, wenzo, &app, &solution), 0);
  const testhost::RecordedTable t = recorded(kTableNodes);
  EXPECT_EQ(t.column_names(), (Names{u"node", u"community_1", u"community_2", u"community_3"}));
  EXPECT_TRUE(t.key_columns.empty()) << "several levels: no second list";
  ASSERT_EQ(t.columns.size(), 4u);
  EXPECT_EQ(t.columns[0].numeric, 0);
  EXPECT_EQ(t.columns[0].kind, 1) << "kind is the first grid word less 1";
  EXPECT_EQ(t.columns[0].width, kLabelWidth);
  EXPECT_EQ(t.columns[0].role, 10);
  const std::vector<int32_t> positions = {t.columns[0].position, t.columns[1].position, t.columns[2].position,
                                          t.columns[3].position};
  // The label fills the first 8 bytes and each of the three community columns another 8, so a row
  // is 4 x 8 = 32 bytes wide.
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 8, 16, 24}));
  EXPECT_EQ(t.row_width, 32);
  ASSERT_EQ(t.rows(), 5);
  for (int64_t i = 0; i < 5; ++i) {
    // Labels go by the node's number in the whole graph and community numbers by its place on this
    // process: row 0 is "v2" but reads entry 0 of each level.
    EXPECT_EQ(t.text(i, 0), "v" + std::to_string(i + 2));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(t.value(i, k + 1), numbers[k][static_cast<std::size_t>(i)]);
  }
  // All five rows leave in one write of 160 bytes.
  EXPECT_EQ(t.writes, (std::vector<int64_t>{5 * 32}));
  EXPECT_TRUE(t.ended);
}

TEST_F(GridTablesTest, NodeTableOfOneLevelNamesItsCommunityColumnTwice) {
  set_levels({{0, 1, 1, 0, 2}}, {1.0}, {0.2});
  // The reported kind is this word less 1, so numeric labels show as kind 0. The label, from and
  // to widths are set to 8 along with it.
  app.options.grid_words[0] = 1;  // numeric labels
  app.options.grid_words[kGridWordLabelWidth] = 8;
  app.options.grid_words[kGridWordFromWidth] = 8;
  app.options.grid_words[kGridWordToWidth] = 8;
  app.nodes = 0;  // the general: no node of its own
  ASSERT_EQ(outputNodes(nullptr, kRoleGeneral, wenzo, &app, &solution), 0);
  const testhost::RecordedTable t = recorded(kTableNodes);
  EXPECT_EQ(t.column_names(), (Names{u"node", u"community_1"}));
  // Only a table with a single level repeats its community column in the second list. With three
  // levels, as in the test before, that list stays empty.
  EXPECT_EQ(t.key_columns, (Names{u"community_1"}));
  EXPECT_EQ(t.columns[0].numeric, 1);
  EXPECT_EQ(t.columns[0].kind, 0);
  EXPECT_EQ(t.rows(), 0) << "the general writes no node rows";
  EXPECT_TRUE(t.writes.empty());
  EXPECT_TRUE(t.ended);
}

// Rows of the links inside communities: exactly one chunk of 100000 rows, two
// chunks, and a chunk and one row; never a call of 0 bytes.
TEST_F(GridTablesTest, IntraLinksAreWrittenInChunksOfAHundredThousand) {
  set_input_columns(false, false);
  set_nodes(4, 0, 4);
  // Links 0-1 and 2-3 join equal labels and count as inside, while 1-2 joins label 3 to label 5
  // and must give no row.
  labels = {3, 3, 5, 5};
  app.labels = labels.data();
  struct Case {
    int64_t inside;
    std::vector<int64_t> rows_per_write;
  };
  // The edges of the chunking: a full chunk must not be followed by an empty write, 100001 rows
  // leave a last write of one row, and no rows mean no write at all.
  const std::vector<Case> cases = {{100000, {100000}}, {200000, {100000, 100000}}, {100001, {100000, 1}}, {3, {3}},
                                   {0, {}}};
  for (const Case& c : cases) {
    std::vector<GridIntraLink> links;
    for (int64_t r = 0; r < c.inside; ++r) links.push_back({r % 2 == 0 ? 0 : 2, r % 2 == 0 ? 1 : 3, 1.0});
    // Placed last, so it also follows a chunk that is just full, and it is the only link received
    // in the case with 0 inside.
    links.push_back({1, 2, 1.0});  // between communities: no row
    set_received(links);
    ASSERT_EQ(outputIntraCommLinks(nullptr, kRoleCaptain, wenzo, &app, &solution), 0) << c.inside;
    const testhost::RecordedTable t = recorded(kTableIntraLinks);
    std::vector<int64_t> rows;
    // Writes are recorded in bytes, so dividing by the row width turns them back into rows.
    for (int64_t bytes : t.writes) rows.push_back(bytes / t.row_width);
    EXPECT_EQ(rows, c.rows_per_write) << c.inside << " links inside";
    EXPECT_EQ(t.rows(), c.inside);
    EXPECT_TRUE(t.ended);
  }
}

TEST_F(GridTablesTest, IntraLinkRowsCarryClusterLabelsScaledWeightAndKey) {
  set_input_columns(true, true);
  set_nodes(4, 0, 4);
  // Nodes 0 to 2 share label 7 and node 3 has label 9, so the link 2-3 is dropped whatever the
  // switch says.
  labels = {7, 7, 7, 9};
  app.labels = labels.data();
  app.engine_state.mean_link_weight = 2.5;
  struct Case {
    // Any value but 0 leaves out self-links. Of the four received links, 2-2 then goes as well,
    // and rows 0-1 and 1-2 remain.
    int32_t self_link_switch;
    std::vector<std::string> from_labels;
  };
  for (const Case& c : {Case{0, {"v0", "v2", "v1"}}, Case{1, {"v0", "v1"}}}) {
    app.job.words[4] = c.self_link_switch;
    set_received({{0, 1, 0.5}, {2, 2, 1.0}, {1, 2, 2.0}, {2, 3, 4.0}}, {11, 22, 33, 44});
    ASSERT_EQ(outputIntraCommLinks(nullptr, kRoleCaptain, wenzo, &app, &solution), 0);
    const testhost::RecordedTable t = recorded(kTableIntraLinks);
    EXPECT_TRUE(t.after_input_stage) << "the input's columns are asked for first";
    EXPECT_EQ(t.column_names(), (Names{u"cluster", u"from", u"to", u"weight", u"key"}));
    EXPECT_EQ(t.key_columns, (Names{u"cluster"}));
    ASSERT_EQ(t.rows(), static_cast<int64_t>(c.from_labels.size())) << "switch " << c.self_link_switch;
    // Each weight is multiplied by the mean of 2.5: 0.5 gives 1.25, 1.0 gives 2.5 and 2.0 gives
    // 5.0.
    const std::vector<double> weights = c.self_link_switch != 0 ? std::vector<double>{1.25, 5.0}
                                                                : std::vector<double>{1.25, 2.5, 5.0};
    // Keys have to stay with their links when others are skipped: without the self-link, 22
    // disappears and 33 follows 11.
    const std::vector<uint64_t> keys = c.self_link_switch != 0 ? std::vector<uint64_t>{11, 33}
                                                               : std::vector<uint64_t>{11, 22, 33};
    for (int64_t r = 0; r < t.rows(); ++r) {
      EXPECT_EQ(t.value(r, 0), 7.0);
      EXPECT_EQ(t.text(r, 1), c.from_labels[static_cast<std::size_t>(r)]);
      EXPECT_EQ(t.value(r, 3), weights[static_cast<std::size_t>(r)]) << "weights times the mean weight";
      uint64_t key = 0;
      // The key is a 64-bit integer and not a double, so it is taken from the raw row bytes.
      // Copying avoids a read through a pointer that may not be aligned.
      std::memcpy(&key, t.bytes.data() + r * t.row_width + t.columns[4].position, 8);
      EXPECT_EQ(key, keys[static_cast<std::size_t>(r)]);
    }
  }
}

// A from label wider than an entry of the label table is zero-padded: the
// last node's label is read without passing the table's end.
TEST_F(GridTablesTest, AWiderLabelColumnIsPaddedNotReadPastTheTable) {
  set_input_columns(false, false);
  // The column is 4 bytes wider than an entry of the label table, so a copy of the full column
  // width would run into the next label, or past the end for the last node.
  app.options.grid_words[kGridWordFromWidth] = kLabelWidth + 4;
  set_nodes(3, 0, 3);
  std::vector<uint8_t> exact(node_labels);  // exactly sized: ASan sees a read past it
  app.engine_state.node_label = exact.data();
  // Node 2 is the last one, which puts its label at the very end of the table.
  set_received({{2, 2, 1.0}});
  ASSERT_EQ(outputIntraCommLinks(nullptr, kRoleCaptain, wenzo, &app, &solution), 0);
  const testhost::RecordedTable t = recorded(kTableIntraLinks);
  ASSERT_EQ(t.rows(), 1);
  EXPECT_EQ(t.columns[1].width, kLabelWidth + 4);
  // The text ends after "v2", so the extra bytes hold zeros and nothing from a neighbouring entry.
  EXPECT_EQ(t.text(0, 1), "v2");
}

TEST_F(GridTablesTest, ReceivedLinksNamingNoNodeAreRefused) {
  struct Case {
    GridIntraLink bad;
    bool keys;  // asked while the records carry none
  };
  // The first two cases name a node below 0 and one past the end. The third has good nodes, but
  // the table asks for a key column while the received records come without keys.
  for (const Case& c : {Case{{-1, 0, 1.0}, false}, Case{{0, 5, 1.0}, false}, Case{{0, 1, 1.0}, true}}) {
    testhost::WenzoStandIn fresh;  // the refused table stays open on the extension
    const testhost::WenzoStandIn::InputLayout layout{kLabelWidth, kLabelWidth, false, c.keys};
    ASSERT_TRUE(fresh.set_input(layout, {}));
    app.options.grid_words[kGridWordKeys] = c.keys ? 1 : 0;
    HostExtension* handle = fresh.load();
    // A good link goes first, so in the two cases of a bad node number the refusal has to come
    // from the second record.
    set_received({{0, 1, 1.0}, c.bad});
    EXPECT_EQ(outputIntraCommLinks(nullptr, kRoleCaptain, handle, &app, &solution), kStatusBadArgument);
    handle->release(handle);
  }
}

// Table 3's producer stops inside a level and resumes at its next community;
// a level that the chunk reaches starts at community 0.
TEST(CommSumRowsTest, TheProducerResumesInsideALevel) {
  // Levels of 3, 1 and 2 communities make 6 rows in all.
  std::vector<int32_t> counts = {3, 1, 2};
  std::vector<std::vector<int32_t>> sizes = {{4, 5, 6}, {15}, {7, 8}};
  std::vector<int32_t*> size_slots = {sizes[0].data(), sizes[1].data(), sizes[2].data()};
  std::vector<double> resolutions = {1.0, 0.5, 0.25};
  CommSolution solution{};
  solution.levels = 3;
  solution.communities = counts.data();
  solution.community_sizes = size_slots.data();
  solution.resolutions = resolutions.data();
  // Room for two rows of four doubles, which is the chunk size given to the producer.
  std::vector<double> buffer(8);
  // One state object serves all the calls below. It remembers the level and community reached, so
  // it must not be set up again between them.
  CommSumRows rows{6, 0, 2, 0, 0, &solution, buffer.data()};
  // The first call stops after community 1 of level 1. The second finishes that level with
  // community 2 and goes on to level 2 at community 0. The last returns no rows, which marks the
  // end. Levels count from 1 and communities from 0.
  const std::vector<std::vector<std::vector<double>>> calls = {
      {{1, 1.0, 0, 4}, {1, 1.0, 1, 5}},
      {{1, 1.0, 2, 6}, {2, 0.5, 0, 15}},
      {{3, 0.25, 0, 7}, {3, 0.25, 1, 8}},
      {},
  };
  for (std::size_t call = 0; call < calls.size(); ++call) {
    const void* out = nullptr;
    // Starts at -1, so a producer that leaves the count unset is noticed on the last call too,
    // where 0 is expected.
    int64_t count = -1;
    ASSERT_EQ(produceCommSumRows(&rows, &out, &count), 0);
    ASSERT_EQ(count, static_cast<int64_t>(calls[call].size())) << "call " << call;
    const auto* values = static_cast<const double*>(out);
    for (std::size_t r = 0; r < calls[call].size(); ++r)
      EXPECT_EQ(std::vector<double>(values + 4 * r, values + 4 * r + 4), calls[call][r]) << "call " << call;
  }
}

// The general hands the sizes over in chunks of ceil(rows / captains) when the
// extension's engine asks for it; a captain makes the request with no rows.
TEST_F(GridTablesTest, CommunitySizesInChunksAsTheEngineAsks) {
  struct Case {
    bool flag;
    const char* engine;
    int32_t role;
    std::vector<int64_t> produced;
  };
  // Levels of 3, 2 and 1 communities: 6 rows over 4 captains.
  const std::vector<Case> cases = {{false, "other", kRoleGeneral, {6, 0}},
                                   {true, "other", kRoleGeneral, {2, 2, 2, 0}},
                                   {false, "MORKADE server", kRoleGeneral, {2, 2, 2, 0}},
                                   {false, "MORKAD", kRoleGeneral, {6, 0}},
                                   {true, "other", kRoleCaptain, {0}}};
  // The general's rank serves as the number of captains, so it sets the divisor for the chunk
  // size.
  app.general_rank = 4;
  for (const Case& c : cases) {
    extensions.wenzo.set_engine(c.flag, c.engine);
    ASSERT_EQ(outputCommSum(nullptr, c.role, wenzo, &app, &solution), 0);
    const testhost::RecordedTable t = recorded(kTableCommunitySizes);
    EXPECT_EQ(t.produced, c.produced) << c.engine << " flag " << c.flag;
    EXPECT_TRUE(t.requested);
    EXPECT_TRUE(t.keys_are_columns);
    EXPECT_EQ(t.column_names(), (Names{u"level", u"resolution", u"community", u"nodes"}));
    // A captain only has to make the request with the right columns. It has no rows to compare.
    if (c.role != kRoleGeneral) continue;
    // Rows run level by level, with levels counted from 1 and communities from 0, and the level's
    // resolution repeated in each of its rows.
    const std::vector<std::vector<double>> expected = {{1, 0.5, 0, 2}, {1, 0.5, 1, 2},  {1, 0.5, 2, 1},
                                                       {2, 0.25, 0, 3}, {2, 0.25, 1, 2}, {3, 0.125, 0, 5}};
    ASSERT_EQ(t.rows(), 6);
    for (int64_t r = 0; r < 6; ++r)
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(t.value(r, k), expected[static_cast<std::size_t>(r)][k]);
  }
}

TEST_F(GridTablesTest, LevelTableHoldsEachLevelsOwnModularity) {
  extensions.wenzo.set_engine(true, "");
  app.general_rank = 2;
  ASSERT_EQ(outputCommLevel(nullptr, kRoleGeneral, wenzo, &app, &solution), 0);
  const testhost::RecordedTable t = recorded(kTableLevels);
  EXPECT_EQ(t.column_names(), (Names{u"level", u"resolution", u"communities", u"modularity"}));
  // Three levels over two captains give chunks of ceil(3 / 2) = 2, so the producer hands over 2
  // rows, then 1, then 0 to finish.
  EXPECT_EQ(t.produced, (std::vector<int64_t>{2, 1, 0}));
  const std::vector<std::vector<double>> expected = {{1, 0.5, 3, 0.4}, {2, 0.25, 2, 0.3}, {3, 0.125, 1, 0.0}};
  ASSERT_EQ(t.rows(), 3);
  for (int64_t r = 0; r < 3; ++r)
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(t.value(r, k), expected[static_cast<std::size_t>(r)][k]);
}

TEST_F(GridTablesTest, OverlapRowsAndCommunityLinksOnACaptain) {
  // Node 4 belongs to two communities and takes two rows. Node 0 comes last on purpose, as rows
  // must keep the given order and not be sorted by node.
  std::vector<int32_t> overlap_nodes = {4, 4, 0};
  std::vector<int32_t> overlap_communities = {1, 2, 0};
  std::vector<double> intensities = {0.25, 0.75, 1.0};
  solution.overlap_rows = 3;
  solution.overlap_nodes = overlap_nodes.data();
  solution.overlap_communities = overlap_communities.data();
  solution.overlap_intensities = intensities.data();
  std::vector<int32_t> from = {0, 1}, to = {1, 2};
  std::vector<double> weights = {3.0, 0.5};
  // The link lists are reached through one more pointer, an array with one entry per list. Here
  // there is a single list, whose length stands in link_counts.
  int32_t* from_slot = from.data();
  int32_t* to_slot = to.data();
  double* weight_slot = weights.data();
  int32_t link_counts = 2;
  solution.community_link_total = 2;
  solution.community_link_counts = &link_counts;
  solution.community_link_from = &from_slot;
  solution.community_link_to = &to_slot;
  solution.community_link_weights = &weight_slot;
  ASSERT_EQ(outputCommOverlap(nullptr, kRoleCaptain, wenzo, &app, &solution), 0);
  ASSERT_EQ(outputCommLinks(nullptr, kRoleCaptain, wenzo, &app, &solution), 0);
  const testhost::RecordedTable overlap = recorded(kTableOverlap);
  EXPECT_EQ(overlap.column_names(), (Names{u"node", u"community", u"intensity"}));
  EXPECT_EQ(overlap.key_columns, (Names{u"node"}));
  ASSERT_EQ(overlap.rows(), 3);
  // Row 1 is the second membership of node 4, so label, community 2 and intensity 0.75 must all
  // come from the same index.
  EXPECT_EQ(overlap.text(1, 0), "v4");
  EXPECT_EQ(overlap.value(1, 1), 2.0);
  EXPECT_EQ(overlap.value(1, 2), 0.75);
  EXPECT_EQ(overlap.text(2, 0), "v0");
  const testhost::RecordedTable links = recorded(kTableCommunityLinks);
  EXPECT_EQ(links.column_names(), (Names{u"from_community", u"to_community", u"link_weight"}));
  EXPECT_EQ(links.key_columns, (Names{u"from_community"}));
  ASSERT_EQ(links.rows(), 2);
  EXPECT_EQ(std::vector<double>({links.value(1, 0), links.value(1, 1), links.value(1, 2)}),
            (std::vector<double>{1, 2, 0.5}));
  // The solution points into this vector, so the change is seen without setting it again. Row 0 is
  // still good, so the step has to check beyond the first row.
  overlap_nodes[1] = 5;  // past the last node
  EXPECT_EQ(outputCommOverlap(nullptr, kRoleCaptain, wenzo, &app, &solution), kStatusBadArgument);
}

// Every requested table, in the order 2, 1, 3, 4, 5, 6; a refused run
// defines and ends each without rows on every process.
TEST_F(GridTablesTest, RequestedTablesInOrderAndWithoutRowsAfterARefusal) {
  set_input_columns(false, false);
  set_received({{0, 1, 1.0}});
  CommOptions& o = app.options;
  struct Case {
    int32_t status;
    int32_t role;
    std::vector<int32_t> asked;  // 258, 257, 259, 260, 246, 247
    // One switch per table, in the order the tables are written, so the first entry stands for
    // table 2 and the second for table 1.
    std::vector<int32_t> tables;
  };
  // With status -2 captain and general both go through all six tables. With status 0 only the
  // requested ones appear: switches 2 and 4 give tables 1 and 4, and no switch gives none.
  const std::vector<Case> cases = {{-2, kRoleCaptain, {1, 1, 1, 1, 1, 1}, {2, 1, 3, 4, 5, 6}},
                                   {-2, kRoleGeneral, {1, 1, 1, 1, 1, 1}, {2, 1, 3, 4, 5, 6}},
                                   {0, kRoleCaptain, {0, 1, 0, 1, 0, 0}, {1, 4}},
                                   {0, kRoleGeneral, {0, 0, 0, 0, 0, 0}, {}}};
  for (const Case& c : cases) {
    // A new extension for each case, so that its list of tables holds only what this call defined.
    testhost::WenzoStandIn fresh;
    ASSERT_TRUE(fresh.set_input({kLabelWidth, kLabelWidth, false, false}, {}));
    HostExtension* handle = fresh.load();
    solution.status = c.status;
    // These assignments must follow the order of the asked list, since the expected table numbers
    // are matched by position.
    o.inner_link_table = c.asked[0];
    o.grid_table_257 = c.asked[1];
    o.grid_table_259 = c.asked[2];
    o.grid_table_260 = c.asked[3];
    o.overlap_rows = c.asked[4];
    o.community_links = c.asked[5];
    ASSERT_EQ(writeGridTables(nullptr, c.role, handle, &app, &solution), 0);
    std::vector<int32_t> tables;
    for (const testhost::RecordedTable& t : fresh.output().tables()) {
      tables.push_back(t.number);
      EXPECT_TRUE(t.defined && t.ended) << "table " << t.number;
      if (c.status != 0) {
        EXPECT_EQ(t.rows(), 0) << "table " << t.number;
        // After a refusal no rows may be requested from a producer either, although the table is
        // still defined and ended.
        EXPECT_FALSE(t.requested) << "table " << t.number;
      }
    }
    EXPECT_EQ(tables, c.tables) << "status " << c.status << " role " << c.role;
    handle->release(handle);
  }
}

TEST_F(GridTablesTest, EveryStepWithoutTheGridExtensionAnswers843fe802) {
  // Counted first, so a step that creates its pool before noticing the missing extension must also
  // destroy it.
  const int64_t pools = host.live_pools();
  // The null handle stands for the missing extension. All six steps must return this code
  // themselves, without calling through the handle.
  for (Step step : {outputNodes, outputIntraCommLinks, outputCommSum, outputCommLevel, outputCommOverlap,
                    outputCommLinks})
    EXPECT_EQ(step(nullptr, kRoleGeneral, nullptr, &app, &solution), static_cast<int32_t>(0x843fe802u));
  EXPECT_EQ(host.live_pools(), pools);
}

}  // namespace
