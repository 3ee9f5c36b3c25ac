/*
 * Solves small graphs as sub-problems and checks the pieces they fall into, how these are
 * numbered, and what remains after a failure. Most tests hand an edge list, a size limit and a
 * counter to the fixture's solve(), then group the resulting numbers with pieces() and compare
 * sets of nodes. The counter is carried through a solve and moves on by the number of pieces made,
 * while the solution's memory is renewed before each solve in the looping tests. The join guard is
 * tested one level lower: an app is set up by hand and a single local moving pass is run on two
 * aggregated nodes.
 */
#include <string>

#include "commlib/subsolver/sub_adjacency.h"
#include "commlib/subsolver/sub_local_moving.h"
#include "community/multilevel/community_records.h"
#include "community/solution_memory.h"
#include "community/state/pool_array.h"
#include "tests/reference/subsolver_karate_expected.h"
#include "tests/support/subsolver_fixture.h"

namespace {

using Pieces = std::map<int32_t, std::set<int32_t>>;

testhost::EdgeList edges_of(int32_t n, std::vector<std::pair<int32_t, int32_t>> links) {
  testhost::EdgeList edges;
  edges.node_count = n;
  for (const auto& [a, b] : links) {
    edges.from.push_back(a);
    edges.to.push_back(b);
  }
  return edges;
}

// Nodes 2 and 3 carry the only link between the two triangles, so cutting it leaves {0, 1, 2} and
// {3, 4, 5}.
const testhost::EdgeList kTwoTriangles = edges_of(6, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {2, 3}});
const testhost::EdgeList kTriangleAndSelfLink = edges_of(4, {{0, 1}, {1, 2}, {0, 2}, {3, 3}});

// A ring of triangles joined by single links: solved whole, neighbouring
// triangles tend to merge; solved alone, a merged pair falls apart again.
testhost::EdgeList ring_of_triangles(int32_t count) {
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int32_t t = 0; t < count; ++t) {
    const int32_t a = 3 * t;
    // Three links close the triangle and the fourth leads to the next one. The modulo closes the
    // ring: with 30 triangles the last has a = 87, and node 89 links to 90 % 90 = 0.
    links.insert(links.end(), {{a, a + 1}, {a + 1, a + 2}, {a, a + 2}, {a + 2, (a + 3) % (3 * count)}});
  }
  return edges_of(3 * count, links);
}

struct PieceCase {
  std::string name;
  testhost::EdgeList edges;
  int32_t limit;
  Pieces pieces;  // numbers from a counter that starts at 5
  // Whether solution->level_pool is still set after the solve. In the cases below it is gone where
  // a solve ends in one community, also when that is a nested solve.
  bool level_pool_left;
};

class SolveSubCommunityTest : public SubSolverTest {};

TEST_F(SolveSubCommunityTest, PiecesAndTheirNumbers) {
  const PieceCase cases[] = {
      {"two triangles joined by one link, limit 3: two pieces", kTwoTriangles, 3, {{5, {0, 1, 2}}, {6, {3, 4, 5}}}, true},
      {"a solve ending in one community: one piece, no level pool", edges_of(3, {{0, 1}, {1, 2}, {0, 2}}), 2,
       {{5, {0, 1, 2}}}, false},
      {"a node with only a self-link stays alone", kTriangleAndSelfLink, 3, {{5, {0, 1, 2}}, {6, {3}}}, true},
      {"a negative limit: the one-node community is final and numbered first, the rest solved again",
       kTriangleAndSelfLink, -1, {{5, {3}}, {6, {0, 1, 2}}}, false},
      {"two triangles, limit 2: each solved again as one piece", kTwoTriangles, 2, {{5, {0, 1, 2}}, {6, {3, 4, 5}}},
       false},
      {"only self-links: a level without links", edges_of(2, {{0, 0}, {1, 1}}), 1, {{5, {0}}, {6, {1}}}, true},
  };
  // All cases run twice, the second time with the host answering requests for zero bytes with
  // null. That answer must not be taken for a lack of memory, as a level without links could
  // otherwise fail.
  for (const bool zero_bytes_null : {false, true}) {
    host.answer_zero_bytes_with_null(zero_bytes_null);
    for (const PieceCase& c : cases) {
      std::vector<int32_t> numbers;
      // Starting at 5 rather than 0 shows that numbering goes on from the caller's counter.
      int32_t counter = 5;
      // Renewed for each case, so that the level pool seen below was left by this solve and not by
      // the one before.
      createSolutionMemory(solution);
      ASSERT_EQ(solve(c.edges, c.limit, &numbers, &counter, 2), kStatusOk) << c.name;
      EXPECT_EQ(numbers[0], -2) << c.name << ": only the sub-problem's own entries are written";
      EXPECT_EQ(pieces(numbers, 2), c.pieces) << c.name;
      // The counter ends one past the last number given: two pieces numbered 5 and 6 leave it at
      // 7.
      EXPECT_EQ(counter, 5 + static_cast<int32_t>(c.pieces.size())) << c.name;
      EXPECT_EQ(solution->level_pool != nullptr, c.level_pool_left) << c.name;
    }
  }
  EXPECT_TRUE(handler.texts().empty());
}

// Solved with a limit above every community, the ring's communities are
// numbered in ascending order; with limit 3 the same first solve runs (the
// join guard of 100 x 3 members never binds on 90 nodes), its communities
// within the limit keep that order from 0, and the pieces of each larger one
// follow, community after community.
TEST_F(SolveSubCommunityTest, NestedPiecesFollowTheFinalOnesDepthFirst) {
  const testhost::EdgeList ring = ring_of_triangles(30);
  std::vector<int32_t> whole;
  int32_t counter = 0;
  // With 90 nodes in the ring no community can exceed a limit of 90, so this result shows the
  // first solve without any splitting.
  ASSERT_EQ(solve(ring, 90, &whole, &counter), kStatusOk);
  std::vector<int32_t> split;
  int32_t split_counter = 0;
  ASSERT_EQ(solve(ring, 3, &split, &split_counter), kStatusOk);
  const Pieces first = pieces(whole);
  const Pieces second = pieces(split);
  EXPECT_EQ(split_counter, static_cast<int32_t>(second.size()));
  std::vector<int32_t> small;
  std::vector<int32_t> large;
  // The map is walked in ascending number, so both lists keep the order in which the communities
  // were found. The running number below relies on that.
  for (const auto& [number, members] : first) (members.size() <= 3 ? small : large).push_back(number);
  ASSERT_FALSE(large.empty()) << "the fixture must leave some community above the limit";
  int32_t next = 0;
  for (int32_t number : small) {
    // One member is enough to find the new number. The next check then compares the whole member
    // set.
    const int32_t node = *first.at(number).begin();
    EXPECT_EQ(split[static_cast<size_t>(node)], next) << "community " << number;
    EXPECT_EQ(second.at(next), first.at(number));
    ++next;
  }
  for (int32_t number : large) {
    std::set<int32_t> seen;
    // The set sorts and removes duplicates, so first, last and size together prove the numbers
    // have no gap: with next at 4 and two pieces they must be 4 and 5.
    for (int32_t node : first.at(number)) seen.insert(split[static_cast<size_t>(node)]);
    EXPECT_EQ(*seen.begin(), next) << "community " << number << " starts where the one before ended";
    EXPECT_EQ(*seen.rbegin(), next + static_cast<int32_t>(seen.size()) - 1) << "community " << number;
    for (int32_t piece : seen) EXPECT_LE(second.at(piece).size(), 3u) << "piece " << piece;
    next += static_cast<int32_t>(seen.size());
  }
  // No number may be left over or skipped once all communities are accounted for.
  EXPECT_EQ(next, split_counter);
}

// A level of two aggregated nodes joined by weight 10, each its own
// community: whether the first moves into the second.
struct GuardCase {
  std::string name;
  int32_t pass;
  int32_t limit;
  int32_t members[2];
  bool joined;
};

TEST_F(SolveSubCommunityTest, FromThePassTwoNoJoinPastAHundredTimesTheLimit) {
  // The guard compares the joined size with 100 x limit: 60 + 50 = 110 is over 100 and stays
  // apart, 50 + 50 = 100 just fits. A limit of 0 switches the guard off.
  const GuardCase cases[] = {
      {"pass 1: no guard", 1, 1, {60, 50}, true},
      {"pass 2: 110 members would pass 100 x 1", 2, 1, {60, 50}, false},
      {"pass 2: exactly 100 members", 2, 1, {50, 50}, true},
      {"pass 2 without a limit", 2, 0, {60, 50}, true},
  };
  const int32_t from[] = {0};
  const int32_t to[] = {1};
  const double weights[] = {10.0};
  for (const GuardCase& c : cases) {
    CommApp app{};
    app.options = *options;
    app.options.size_limit = c.limit;
    app.settings = &settings;
    app.nodes = 2;
    // Options, settings and node count are filled in first. The adjacency and the arrays come
    // after, since they are taken from the app's run pool.
    ASSERT_EQ(initApp(&app), kStatusOk);
    app.pass = c.pass;
    ASSERT_EQ(buildAdjacency(&app, 2, 1, from, to, weights), kStatusOk);
    ASSERT_TRUE(pool_array(app.run_pool, 2, true, &app.aggregated_self_weights));
    ASSERT_TRUE(pool_array(app.run_pool, 2, false, &app.aggregated_member_counts));
    // Both entries are written before local moving runs, as the guard adds up these counts and not
    // the number of aggregated nodes.
    app.aggregated_member_counts[0] = c.members[0];
    app.aggregated_member_counts[1] = c.members[1];
    // Puts the two nodes into separate communities, so equal numbers after the pass can only come
    // from a join.
    CommunityRecords_Singletons(&app);
    SubSolver_LocalMoving(&app);
    EXPECT_EQ(app.node_records[0].community == app.node_records[1].community, c.joined) << c.name;
    CommApp_FreeMemory(&app);
  }
}

// Every k-th allocation, then every k-th pool creation, fails in turn until
// the solve succeeds: each failure gives 0x803fc002 and leaves nothing but
// the solution's level pool, which the caller renews per job.
TEST_F(SolveSubCommunityTest, FailuresGiveOutOfMemoryAndTheirTexts) {
  // This count includes the pool of the solution's memory, which is freed before each check below.
  // That is why one pool less is expected there.
  const int64_t pools_before = host.live_pools();
  std::set<std::string> texts;
  for (const bool pools : {false, true}) {
    for (int64_t k = 1;; ++k) {
      ASSERT_LT(k, 2000);
      // Renewed before the failure is armed, so that k counts only allocations or pool creations
      // made from the solve onwards.
      createSolutionMemory(solution);
      const int64_t blocks_before = host.live_blocks();
      std::vector<int32_t> numbers;
      int32_t counter = 0;
      handler.clear();
      pools ? host.fail_pool_creation_at(k) : host.fail_allocation_at(k);
      const int32_t status = solve(kTwoTriangles, 2, &numbers, &counter);
      host.fail_pool_creation_at(0);
      host.fail_allocation_at(0);
      for (const auto& text : handler.texts()) texts.insert(text.text);
      freeSolutionMemory(solution);
      EXPECT_EQ(host.live_pools(), pools_before - 1) << (pools ? "pool " : "allocation ") << k;
      EXPECT_LE(host.live_blocks(), blocks_before) << k;
      if (status == kStatusOk) break;
      EXPECT_EQ(status, kStatusOutOfMemory) << (pools ? "pool " : "allocation ") << k;
    }
  }
  // The texts of all rounds are pooled, so this demands that each of the three phases failed at
  // least once and that no other text was reported.
  EXPECT_EQ(texts, (std::set<std::string>{"firstPhase status != 0", "saveTmpSolution status != 0",
                                          "secondPhase status != 0"}));
}

TEST_F(SolveSubCommunityTest, KarateAsOneSubProblem) {
  const testhost::EdgeList karate = karate_edges();
  // Checks the modularity helper against a known partition first, because the bounds below are
  // only as good as that helper.
  EXPECT_NEAR(modularity(karate, kKarateFactions), kKarateFactionsModularity, 1e-12);
  std::vector<int32_t> whole;
  int32_t counter = 0;
  ASSERT_EQ(solve(karate, 34, &whole, &counter), kStatusOk);
  EXPECT_GE(modularity(karate, whole), kKarateLouvainLeast - 0.02);
  EXPECT_LE(modularity(karate, whole), kKarateLouvainBest + 1e-9);
  std::vector<int32_t> limited;
  // Reset by hand, since the first solve moved the counter on and this one should number from 0
  // again.
  counter = 0;
  ASSERT_EQ(solve(karate, 17, &limited, &counter), kStatusOk);
  for (const auto& [number, members] : pieces(limited)) EXPECT_LE(members.size(), 17u) << number;
  // Splitting to at most 17 members may cost quality, but the result must still match the two
  // known factions at least.
  EXPECT_GE(modularity(karate, limited), kKarateFactionsModularity);
}

}  // namespace
