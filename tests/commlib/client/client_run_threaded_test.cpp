// The client side of a grid run against scripted streams of a general.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "commlib/base/engine_messages.h"
#include "commlib/base/job_wire.h"
#include "commlib/client/client_level.h"
#include "commlib/results/timing_table.h"
#include "tests/support/client_link_fixture.h"

namespace {

constexpr uint32_t kNoValues = 0x85ffe00du;   // level 4, no values
constexpr uint32_t kOneValue = 0x85ffe006u;   // modularity

double bits_of(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The messages a general would send are written into a LinkScript, run_client plays them to the
// client, and the tests look at solution, handler and sent for what came of them. Options and job
// belong to the fixture, so a test that needs another number of resolutions sets it before the
// run.
class ClientRun : public ClientLinkTest {
 protected:
  // The serialised timing table of the given times, as the general's plisk makes it.
  std::vector<uint8_t> timing_bytes(const double (&times)[kCommTasks]) {
    PliskTableService* service = openTimingService();
    EXPECT_NE(service, nullptr);
    PliskTable* table = buildTimingTable(service, times);
    void* bytes = nullptr;
    int64_t length = 0;
    EXPECT_EQ(service->serialise(table, &bytes, &length), 0);
    // The buffer belongs to the service and goes back to it just below, so the bytes are copied
    // out first.
    std::vector<uint8_t> out(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + length);
    service->free(service, bytes);
    service->drop_table(table);
    return out;
  }
  // Three levels of 10 nodes, the table after the last.
  LinkScript three_levels(const std::vector<uint8_t>& table) {
    // The client takes level resolution_count - 1 as the last one and reads the table and the
    // run's figures right behind it. The count must therefore be 3 for levels 0, 1 and 2.
    options->resolution_count = 3;
    LinkScript s;
    // The sizes of a level must add up to its 10 nodes: 4 + 3 + 3, 6 + 4 and 10. The note between
    // levels 0 and 1 shows that reports may arrive in the middle of the levels.
    s.level(0, 10, {4, 3, 3}, 0.25).note(2, kOneValue, {0.5}).level(1, 10, {6, 4}, 0.5).level(2, 10, {10}, 0.0);
    s.tail(table, 1.5, 2.5, 77).i32(-1);
    return s;
  }
};

TEST_F(ClientRun, SendsTheOptionsAndThePackedJobFirst) {
  options->seed = 4321;
  ASSERT_EQ(run_client(LinkScript().i32(-1)), 0);
  EXPECT_EQ(std::memcmp(sent.data(), options, kOptionsWireBytes), 0);
  // The expected bytes come from packJobDescriptor itself, so this checks that the job follows the
  // options without a gap, not where its words lie within it.
  std::vector<uint8_t> wire(kJobWireBytes, 0);
  packJobDescriptor(&job, wire.data());
  EXPECT_EQ(std::memcmp(sent.data() + kOptionsWireBytes, wire.data(), kJobWireBytes), 0);
}

TEST_F(ClientRun, AnEndMarkerAtOnceStoresNothingAndSaysTheRunFailed) {
  HostPool* pool = solution->level_pool;
  // The return code and the status answer different questions. The stream was well formed up to
  // its end marker, so the call gives 0, while the status of -2 says that no complete result
  // arrived.
  ASSERT_EQ(run_client(LinkScript().i32(-1)), 0);
  EXPECT_EQ(solution->levels, 0);
  EXPECT_EQ(solution->level_pool, pool);
  EXPECT_EQ(solution->status, -2);
  EXPECT_TRUE(handler.reports().empty());
}

TEST_F(ClientRun, RelaysNotesAndLinesAsTheyCame) {
  struct Case {
    const char* name;
    LinkScript script;
    std::vector<uint32_t> codes;     // reports in order
    std::vector<std::string> texts;  // lines in order
  };
  std::u16string long_line(2000, u'x');
  // Index 1023 is the last of the 1024 units kept. A cut one unit early would lose the y, and a
  // cut one unit late would add an x behind it.
  long_line[1023] = u'y';
  // Where a message is dropped or cut, a good note follows it. That note is reported only if the
  // client read the unwanted values or units off the stream; otherwise it would take one of them
  // for the next kind. A line is sent as kind 0, its length in UTF-16 units and the units, so the
  // length of 11 matches the text with the percent signs.
  Case cases[] = {
      {"no values reach the handler alone", LinkScript().note(4, kNoValues, {}), {kNoValues}, {}},
      {"six values are read and dropped", LinkScript().note(2, kOneValue, {1, 2, 3, 4, 5, 6}).note(2, kOneValue, {0.75}),
       {kOneValue}, {}},
      {"150 values are drained", LinkScript().note(2, kOneValue, std::vector<double>(150, 9.0)).note(4, kNoValues, {}),
       {kNoValues}, {}},
      {"a percent sign is printed as it stands", LinkScript().i32(0).i32(11).text(u"50% done %d"), {}, {"50% done %d"}},
      {"a 2000-unit line keeps 1024 units and the stream stays in step",
       LinkScript().i32(0).i32(2000).text(long_line).note(4, kNoValues, {}), {kNoValues},
       {std::string(1023, 'x') + "y"}},
      {"an unknown kind is skipped", LinkScript().i32(9).note(4, kNoValues, {}), {kNoValues}, {}},
  };
  for (Case& c : cases) {
    handler.clear();
    c.script.i32(-1);
    ASSERT_EQ(run_client(c.script), 0) << c.name;
    std::vector<uint32_t> codes;
    for (const auto& r : handler.reports()) codes.push_back(r.code);
    EXPECT_EQ(codes, c.codes) << c.name;
    std::vector<std::string> texts;
    for (const auto& t : handler.texts()) texts.push_back(t.text);
    EXPECT_EQ(texts, c.texts) << c.name;
  }
  // The table above compares codes alone; this run also looks at the level and the value that
  // reach the handler.
  handler.clear();
  ASSERT_EQ(run_client(LinkScript().note(2, kOneValue, {0.75}).i32(-1)), 0);
  ASSERT_EQ(handler.reports().size(), 1u);
  EXPECT_EQ(handler.reports()[0].level, 2);
  EXPECT_EQ(std::get<double>(handler.reports()[0].arguments.at(0)), 0.75);
}

TEST_F(ClientRun, TheSeparatorFollowsTheClientsOwnWidth) {
  for (const auto& [width, dashes] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{5000, 1024}}) {
    handler.clear();
    options->engine_line_width = width;
    // No value count follows the separator's code: the -1 behind it is already the end marker, and
    // taken as a count it would be refused. The dashes are made on the client's side from
    // engine_line_width, so a width of 5 gives 5 dashes, 0 gives an empty text and 5000 is cut to
    // 1024.
    ASSERT_EQ(run_client(LinkScript().i32(1).i32(2).i32(static_cast<int32_t>(kMessageEngineSeparator)).i32(-1)), 0);
    const auto reports = handler.reports_with(kMessageEngineSeparator);
    ASSERT_EQ(reports.size(), 1u) << width;
    EXPECT_EQ(std::get<std::u16string>(reports[0].arguments.at(0)), std::u16string(dashes, u'-')) << width;
  }
}

TEST_F(ClientRun, AStatusOnlyLevelLeavesItsStatus) {
  // Kind 2 opens a level and its status comes next. A status other than 0 ends the message there,
  // so the following -1 is read as the end marker and no level is counted.
  ASSERT_EQ(run_client(LinkScript().i32(2).i32(-2).i32(-1)), 0);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 0);
}

TEST_F(ClientRun, ThreeLevelsWithTheTimingTableAndTheRunsFigures) {
  // The times add up to 4, so the relative time expected in row 2 below is 2 / 4 = 0.5.
  double times[kCommTasks] = {1, 0, 2, 0, 0, 0, 0, 1, 0};
  void* table = nullptr;
  ASSERT_EQ(run_client(three_levels(timing_bytes(times)), &table), 0);
  EXPECT_EQ(solution->status, 0);
  ASSERT_EQ(solution->levels, 3);
  EXPECT_EQ(solution->nodes, 10);
  const std::vector<std::vector<int32_t>> sizes = {{4, 3, 3}, {6, 4}, {10}};
  const double modularity[] = {0.25, 0.5, 0.0};
  for (int32_t k = 0; k < 3; ++k) {
    ASSERT_EQ(solution->communities[k], static_cast<int32_t>(sizes[k].size()));
    EXPECT_EQ(std::vector<int32_t>(solution->community_sizes[k], solution->community_sizes[k] + sizes[k].size()),
              sizes[k]);
    EXPECT_EQ(solution->modularity[k], modularity[k]);
    // The resolutions are not part of a level message; the client fills them in from its own
    // options.
    EXPECT_EQ(solution->resolutions[k], options->resolutions[k]);
  }
  EXPECT_EQ(solution->memory_first, 1.5);
  EXPECT_EQ(solution->memory_second, 2.5);
  EXPECT_EQ(solution->remote_link_count, 77);
  const auto* rebuilt = extensions.plisk.table(static_cast<PliskTable*>(table));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->name, u"Timing");
  ASSERT_EQ(rebuilt->rows.size(), 9u);
  EXPECT_EQ(std::get<std::u16string>(rebuilt->rows[2][0]), u"Update Node Label");
  EXPECT_EQ(std::get<double>(rebuilt->rows[2][1]), 2.0);
  EXPECT_EQ(std::get<double>(rebuilt->rows[2][2]), 0.5);
  EXPECT_EQ(handler.reports_with(kOneValue).size(), 1u);
}

TEST_F(ClientRun, TimesThatAddUpToNothingGiveMissingRelativeTimesAndNoBytesNoTable) {
  const double zero[kCommTasks] = {};
  // Starts as a pointer to nothing, so a run that left it unwritten could not pass for one that
  // delivered a table.
  void* table = reinterpret_cast<void*>(1);
  ASSERT_EQ(run_client(three_levels(timing_bytes(zero)), &table), 0);
  const auto* rebuilt = extensions.plisk.table(static_cast<PliskTable*>(table));
  ASSERT_NE(rebuilt, nullptr);
  for (const auto& row : rebuilt->rows) {
    EXPECT_EQ(std::get<double>(row[1]), 0.0);
    // The missing value is a NaN, which compares unequal even to itself, so the bit patterns are
    // compared instead.
    uint64_t bits;
    const double rel = std::get<double>(row[2]);
    std::memcpy(&bits, &rel, sizeof bits);
    EXPECT_EQ(bits, kTimingMissingBits);
  }
  // The variable still holds the table of the run before, so finding null shows that the client
  // clears it when a table of no bytes arrives.
  ASSERT_EQ(run_client(three_levels({}), &table), 0);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(solution->levels, 3);
  EXPECT_TRUE(std::isnan(bits_of(kTimingMissingBits)));
}

TEST_F(ClientRun, MalformedMessagesAreRefusedAndTheLevelsBeforeStay) {
  options->resolution_count = 3;
  struct Case {
    const char* name;
    LinkScript script;
    // Levels accepted before the bad message stay counted. A bad table length leaves 3, because
    // the last level is already stored when the table behind it is read.
    int32_t levels_kept;
  };
  // A level is sent as kind 2, status, level, nodes, communities, modularity and then the sizes.
  // Several cases are built so that one check alone can catch them: the sizes 17 and -7 add up to
  // the right 10 nodes, and 1, 1, 0, 0, 0 add up to the right 2 nodes but name 5 communities.
  // Sizes of 9 or 11 in total for 10 nodes are refused as well, and so is a level that repeats one
  // already stored.
  Case cases[] = {
      {"level 1 first", LinkScript().level(1, 10, {10}, 0.0), 0},
      {"level 3 of 3", LinkScript().level(0, 10, {10}, 0.0).level(3, 10, {10}, 0.0), 1},
      {"a negative level", LinkScript().level(0, 10, {10}, 0.0).level(-1, 10, {10}, 0.0), 1},
      {"negative communities", LinkScript().i32(2).i32(0).i32(0).i32(10).i32(-1), 0},
      {"a negative node count", LinkScript().i32(2).i32(0).i32(0).i32(-10), 0},
      {"a negative text length", LinkScript().i32(0).i32(-1), 0},
      {"a negative value count", LinkScript().i32(1).i32(2).i32(static_cast<int32_t>(kOneValue)).i32(-3), 0},
      {"a negative table length", LinkScript().level(0, 10, {10}, 0.0).level(1, 10, {10}, 0.0).level(2, 10, {10}, 0.0).i32(-1), 3},
      {"a table length of no whole doubles", LinkScript().level(0, 10, {10}, 0.0).level(1, 10, {10}, 0.0).level(2, 10, {10}, 0.0).i32(2), 3},
      {"a table length past the bound",
       LinkScript().level(0, 10, {10}, 0.0).level(1, 10, {10}, 0.0).level(2, 10, {10}, 0.0).i32(kClientTableBytes + 8), 3},
      {"more communities than nodes", LinkScript().level(0, 2, {1, 1, 0, 0, 0}, 0.0), 0},
      {"a negative size", LinkScript().level(0, 10, {17, -7}, 0.0), 0},
      {"sizes short of the nodes", LinkScript().level(0, 10, {4, 5}, 0.0), 0},
      {"sizes past the nodes", LinkScript().level(0, 10, {6, 5}, 0.0), 0},
      {"sizes that pass the nodes on a later level", LinkScript().level(0, 10, {10}, 0.0).level(1, 10, {10, 1}, 0.0), 1},
      {"a modularity of 9", LinkScript().level(0, 10, {10}, 9.0), 0},
      {"a modularity below -1", LinkScript().level(0, 10, {10}, -1.5), 0},
      {"a modularity that is not a number", LinkScript().level(0, 10, {10}, std::nan("")), 0},
      {"level 0 twice", LinkScript().level(0, 10, {10}, 0.0).level(0, 10, {10}, 0.0), 1},
      {"level 1 twice", LinkScript().level(0, 10, {10}, 0.0).level(1, 10, {10}, 0.0).level(1, 10, {10}, 0.0), 2},
      {"the last level twice",
       LinkScript().level(0, 10, {10}, 0.0).level(1, 10, {10}, 0.0).level(2, 10, {10}, 0.0).tail({}, 0, 0, 0)
           .level(2, 10, {10}, 0.0).tail({}, 0, 0, 0), 3},
  };
  for (Case& c : cases) {
    // With the end marker in place the stream is not cut short, so the code expected below comes
    // from the bad message and not from a closed link.
    c.script.i32(-1);
    EXPECT_EQ(run_client(c.script), kStatusBadArgument) << c.name;
    EXPECT_EQ(solution->levels, c.levels_kept) << c.name;
    EXPECT_EQ(solution->status, -2) << c.name;
  }
}

// A general that announces a count and sends little behind it: the client
// takes memory as the sizes arrive, not as they were announced.
TEST_F(ClientRun, AnnouncedSizesCostNoMoreMemoryThanTheBytesThatCame) {
  // Sizes for this many communities would take 400 MB at 4 bytes apiece, yet the script holds two
  // of them. Twice as many nodes are announced so that the check of communities against nodes lets
  // the message through to the sizes.
  constexpr int32_t kAnnounced = 100000000;
  const LinkScript script = LinkScript().i32(2).i32(0).i32(0).i32(2 * kAnnounced).i32(kAnnounced).f64(0.0).i32(1).i32(1);
  EXPECT_EQ(run_client(script), testhost::kLinkClosed);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 0);
  int64_t in_use = 0;
  int64_t peak = 0;
  ASSERT_NE(solution->level_pool, nullptr);
  ASSERT_EQ(solution->level_pool->get_usage(solution->level_pool, &in_use, &peak), 0);
  // Room for one block of sizes, plus 4096 bytes for whatever else the pool holds.
  EXPECT_LE(peak, int64_t{4} * kClientSizesBlock + 4096);
}

// Sizes of several blocks arrive whole, in order, into one array.
TEST_F(ClientRun, SizesOfManyBlocksArriveWhole) {
  options->resolution_count = 1;
  // Two full blocks and a short one of 5, so both the joins between blocks and the remainder are
  // covered.
  const int32_t m = 2 * kClientSizesBlock + 5;
  std::vector<int32_t> sizes(static_cast<size_t>(m));
  // The pattern 0, 2, 2 makes a block that lands a place too early or too late visible. It also
  // gives 4 nodes to every 3 communities, which keeps the communities below the node count, and it
  // shows that empty communities are accepted.
  for (int32_t c = 0; c < m; ++c) sizes[static_cast<size_t>(c)] = c % 3 == 0 ? 0 : 2;
  int32_t nodes = 0;
  for (int32_t size : sizes) nodes += size;
  ASSERT_EQ(run_client(LinkScript().level(0, nodes, sizes, 0.5).tail({}, 0, 0, 0).i32(-1)), 0);
  EXPECT_EQ(solution->status, 0);
  ASSERT_EQ(solution->communities[0], m);
  EXPECT_EQ(std::vector<int32_t>(solution->community_sizes[0], solution->community_sizes[0] + m), sizes);
}

TEST_F(ClientRun, AnEndMarkerBeforeTheLastLevelLeavesMinusTwoUnlessALevelSaidOtherwise) {
  options->resolution_count = 3;
  ASSERT_EQ(run_client(LinkScript().level(0, 10, {10}, 0.0).i32(-1)), 0);
  EXPECT_EQ(solution->status, -2);
  EXPECT_EQ(solution->levels, 1);
  // The 7 differs from the -2 that an unfinished run leaves by itself, so this run shows that the
  // end marker does not overwrite a status a level message brought.
  ASSERT_EQ(run_client(LinkScript().level(0, 10, {10}, 0.0).i32(2).i32(7).i32(-1)), 0);
  EXPECT_EQ(solution->status, 7);
}

TEST_F(ClientRun, AReceiveErrorEndsTheRunWithItsCodeAndKeepsTheLevelsThatArrived) {
  options->resolution_count = 3;
  // Level 0 takes seven receives after the kind; the eighth receive is level 1's kind.
  const LinkScript script = LinkScript().level(0, 10, {4, 6}, 0.0).level(1, 10, {10}, 0.0).i32(-1);
  // The last argument makes the ninth receive fail, which falls after level 0 is complete and
  // before level 1 is.
  EXPECT_EQ(run_client(script, nullptr, 9), kReceiveFault);
  EXPECT_EQ(solution->levels, 1);
  EXPECT_EQ(solution->community_sizes[0][1], 6);
  // The peer gone before the end marker.
  EXPECT_EQ(run_client(LinkScript().level(0, 10, {10}, 0.0)), testhost::kLinkClosed);
  // One and not two: the count covers this run's levels and does not go on from the run before.
  EXPECT_EQ(solution->levels, 1);
}

// Every level arrived, but the general never said the run was over: it failed.
TEST_F(ClientRun, APeerGoneAfterTheLastLevelLeavesMinusTwo) {
  const double times[kCommTasks] = {1, 0, 2, 0, 0, 0, 0, 1, 0};
  LinkScript script = three_levels(timing_bytes(times));
  std::vector<uint8_t> without_end = script.data();
  // The last four bytes of the script are the end marker. Without them the data is complete and
  // the levels are kept, but the run still counts as failed.
  without_end.resize(without_end.size() - sizeof(int32_t));
  EXPECT_EQ(run_client(LinkScript().bytes(without_end.data(), without_end.size())), testhost::kLinkClosed);
  EXPECT_EQ(solution->levels, 3);
  EXPECT_EQ(solution->status, -2);
}

TEST_F(ClientRun, RefusesMissingArgumentsAndABadNumberOfResolutions) {
  // The calls must answer kStatusBadArgument and not an error of the link, so the arguments have
  // to be checked before the channel matters.
  testhost::SocketClientChannel channel(-1);
  void* table = nullptr;
  EXPECT_EQ(record->run(record, nullptr, 1, nullptr, options, &job, solution, &table), kStatusBadArgument);
  EXPECT_EQ(record->run(record, &channel, 1, nullptr, nullptr, &job, solution, &table), kStatusBadArgument);
  EXPECT_EQ(record->run(record, &channel, 1, nullptr, options, nullptr, solution, &table), kStatusBadArgument);
  EXPECT_EQ(record->run(record, &channel, 1, nullptr, options, &job, nullptr, &table), kStatusBadArgument);
  for (int32_t count : {0, 21}) {
    options->resolution_count = count;
    // Set to 0 first, so the -2 below must have been written by the refused call itself.
    solution->status = 0;
    EXPECT_EQ(record->run(record, &channel, 1, nullptr, options, &job, solution, &table), kStatusBadArgument);
    EXPECT_EQ(solution->status, -2) << count;
  }
}

TEST_F(ClientRun, EveryAllocationFailureGivesOutOfMemoryAndLeavesOnlyTheSolutionsPool) {
  double times[kCommTasks] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Built before a failure is armed, so the allocations counted in the loop are those of the
  // client's run and not of the table's making.
  const LinkScript script = three_levels(timing_bytes(times));
  const int64_t pools_before = host.live_pools();
  // Fails the first allocation, then the second and so on, until k is larger than the number a run
  // makes and the run succeeds. The bound of 200 keeps a run that does not succeed from looping
  // forever.
  for (int64_t k = 1;; ++k) {
    host.fail_allocation_at(k);
    const int32_t code = run_client(script);
    // Disarmed right away, so that a failure the run did not reach cannot strike a later
    // allocation.
    host.fail_allocation_at(0);
    if (code == kStatusOk) break;
    ASSERT_EQ(code, kStatusOutOfMemory) << k;
    EXPECT_LE(host.live_pools(), pools_before) << k;
    ASSERT_LT(k, 200);
  }
  EXPECT_EQ(solution->levels, 3);
}

}  // namespace
