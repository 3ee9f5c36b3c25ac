// Centrality runs through entry slots 43 and 44 (by group) of the loaded
// library on the karate club, every selected measure read back through slots
// 46, 47, 51 and 52 and checked against the references of networkx and igraph.
#include <string>
#include <vector>

#include "core/graph/graph_build_options.h"
#include "tests/reference/betweenness_expected.h"
#include "tests/reference/centrality_groups_expected.h"
#include "tests/reference/neighbourhood_expected.h"
#include "tests/support/centrality_slot_fixture.h"
#include "tests/support/host_link_table.h"

namespace {

using Ints = std::vector<int32_t>;
using Selection = std::vector<std::pair<int32_t, int32_t>>;

// Read-back helpers on top of the base fixture. They copy results into vectors because a later run
// on the same instance replaces what the library holds, and several tests compare one run with the
// next.
class CentralitySlot : public CentralitySlotTest {
 protected:
  // Copies n values out of the library's array for the code. The table hands back a pointer
  // without a length, so n has to fit the measure: 34 for one value per node of the club, 78 for
  // one per link. A null array fails the test and comes back as an empty vector, so nothing is
  // read through it.
  Doubles array(int32_t code, int32_t n = 34) {
    // Starts at -1 so that a call which leaves the code unwritten fails the check for 0.
    int32_t rc = -1;
    const double* values = table->get_centrality_array(instance, code, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(values, nullptr) << "code " << code;
    return values == nullptr ? Doubles() : Doubles(values, values + n);
  }
  // Fixed at 34 values, so a smaller graph has to read its array through the table directly, as
  // the two-node case further down does.
  Ints int_array(int32_t code) {
    int32_t rc = -1;
    const int32_t* values = table->get_centrality_int_array(instance, code, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(values, nullptr) << "code " << code;
    return values == nullptr ? Ints() : Ints(values, values + 34);
  }
  // Every array a run filled, by code, for comparing two runs bit for bit.
  std::vector<std::vector<uint64_t>> every_array(const Ints& codes) {
    std::vector<std::vector<uint64_t>> all;
    for (int32_t code : codes) {
      std::vector<uint64_t> bits;
      // Compared as integers, 0.0 and -0.0 differ and a NaN equals itself, neither of which holds
      // for a comparison of doubles.
      for (double value : array(code)) bits.push_back(bits_of(value));
      all.push_back(bits);
    }
    return all;
  }

  // The club built for every centrality search (path lengths of both
  // weightings, link serials), with the reference weights or none.
  testhost::GraphHandle searchable_karate(bool weighted) {
    const testhost::EdgeList edges = karate_edges();
    Links links;
    for (size_t k = 0; k < edges.from.size(); ++k) links.emplace_back(edges.from[k], edges.to[k]);
    // The 0 is the graph type, undirected; the directed cases pass 1 in its place.
    return graph(edges.node_count, 0, links, weighted ? kKarateLinkWeights : Doubles{},
                 {{kBuildCentrPath, 3}, {kBuildCentrLinkA, 3}});
  }
};

// Doubles a copy and leaves the shared reference as it is. A factor of two is exact in binary
// floating point, so a halved sum of 0.5 becomes 1.0 and adds no rounding to the comparison.
std::vector<double> twice(const std::vector<double>& values) {
  std::vector<double> out(values);
  for (double& v : out) v *= 2.0;
  return out;
}

// Every measure of an undirected graph, betweenness as raw sums (networkx's
// halved sums twice over) and closeness as networkx gives it (variant 0).
const Selection kUndirectedSelection = {{200, 3}, {207, 3}, {201, 2}, {209, 1}, {208, 3}, {202, 3},
                                        {203, 3}, {204, 3}, {210, 0}, {212, 0}};
// Betweenness sums its sources' shares in another order on several threads,
// so it is compared apart, to the last few bits.
const Ints kUndirectedCodes = {1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107,
                               1116, 1117, 1118, 1119, 1120, 1121, 1122};
// Codes 1110 and 1111, betweenness of links, are in neither list: they hold 78 values, and
// every_array reads 34 for each code.
const Ints kBetweennessCodes = {1108, 1109};

TEST_F(CentralitySlot, KarateMeasuresEqualTheirReferences) {
  auto g = searchable_karate(true);
  select(kUndirectedSelection);
  ASSERT_EQ(table->set_double_option(instance, 321, 1e-15), 0);
  // The count of 0 with a null list means no source list, so the measures cover the whole club.
  // This one run fills all the arrays read below.
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  EXPECT_EQ(status(), 0);
  // Eigenvector and page rank are usually approached by iteration, so they get 1e-8 and 1e-7,
  // while measures that are plain sums and quotients, such as clustering and influence, are held
  // to between 1e-13 and 1e-15.
  expect_near(array(1100), kKarateEigenvectorWeighted, 1e-8, "eigenvector, weighted");
  expect_near(array(1101), kKarateEigenvector, 1e-8, "eigenvector");
  expect_near(array(1116), kKaratePageRankWeighted, 1e-7, "page rank, weighted");
  expect_near(array(1117), kKaratePageRank, 1e-7, "page rank");
  EXPECT_EQ(int_array(921), kKarateDegree);
  expect_near(array(1122), kKarateClustering, 1e-15, "clustering coefficient");
  expect_near(array(1118), kKarateInfluenceWeighted, 1e-14, "influence, weighted");
  expect_near(array(1119), kKarateInfluence, 1e-14, "influence");
  expect_near(array(1120), kKarateSecondInfluenceWeighted, 1e-13, "second-order influence, weighted");
  expect_near(array(1121), kKarateSecondInfluence, 1e-13, "second-order influence");
  expect_near(array(1108), twice(kKarateNodeBetweennessWeighted), 1e-9, "betweenness, weighted");
  expect_near(array(1109), twice(kKarateNodeBetweenness), 1e-9, "betweenness");
  // One value per link, so the length is 78 instead of the default 34.
  expect_near(array(1110, 78), twice(kKarateLinkBetweennessWeighted), 1e-9, "link betweenness, weighted");
  expect_near(array(1111, 78), twice(kKarateLinkBetweenness), 1e-9, "link betweenness");
  expect_near(array(1102), kKarateClosenessWeighted, 1e-12, "closeness, weighted");
  expect_near(array(1103), kKarateCloseness, 1e-12, "closeness");
  int32_t rc = -1;
  // Option 201 was set to 2, which fills code 921 but not 920. An array that was not asked for
  // reads as null with code 0, not as an error, so array helpers that demand a pointer cannot be
  // used here.
  EXPECT_EQ(table->get_centrality_int_array(instance, 920, &rc), nullptr) << "no in-degree asked";
  EXPECT_EQ(rc, 0);
  double elapsed = -1.0;
  EXPECT_EQ(table->get_ptr_result(instance, 701, &elapsed), 0);
  EXPECT_GE(elapsed, 0.0);
}

TEST_F(CentralitySlot, OrientedKarateHubsAuthoritiesAndDegrees) {
  for (int32_t type : {1, 2}) {
    auto g = karate(type, true);
    // The instance keeps its options from one pass to the next, so the type 2 pass has to put 205
    // and 206 back to 0 explicitly. Value 3 for 201 asks for both in-degrees and out-degrees.
    select({{205, type == 1 ? 3 : 0}, {206, type == 1 ? 3 : 0}, {201, 3}});
    ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
    EXPECT_EQ(status(), 0) << "type " << type;
    EXPECT_EQ(int_array(920), kKarateOrientedInDegree) << "type " << type;
    EXPECT_EQ(int_array(921), kKarateOrientedOutDegree) << "type " << type;
    // Type 2 has no hub or authority arrays selected, so its pass ends with the degrees.
    if (type != 1) continue;
    expect_near(array(1112), kKarateOrientedHubWeighted, 1e-8, "hub, weighted");
    expect_near(array(1113), kKarateOrientedHub, 1e-8, "hub");
    expect_near(array(1114), kKarateOrientedAuthorityWeighted, 1e-8, "authority, weighted");
    expect_near(array(1115), kKarateOrientedAuthority, 1e-8, "authority");
  }
}

// A source list limits the listed measures, but on type 1 one pass over the
// links counts every node's in-degree: code 920 holds all n of them.
TEST_F(CentralitySlot, DirectedInDegreesCoverEveryNodeWhateverTheSourceList) {
  struct Case {
    const char* name;
    int32_t type;
    Ints sources;
    Ints in;  // code 920 for every node
  };
  const Ints oriented_in = kKarateOrientedInDegree;
  // For type 2 an unlisted node reads 0: only entries 0, 5 and 12 carry the reference's in-degree,
  // and the other 31 stay zero.
  Ints listed_only(34, 0);
  for (int32_t v : {12, 0, 5}) listed_only[v] = oriented_in[v];
  // A count that stopped at the largest listed node would leave nodes 13 to 33 wrong in the first
  // case and 1 to 33 in the second. With node 33 alone it would still pass, so that case cannot
  // replace the other two.
  const Case cases[] = {
      {"type 1, largest listed node 12 of 33", 1, {12, 0, 5}, oriented_in},
      {"type 1, the first node alone", 1, {0}, oriented_in},
      {"type 1, the last node alone", 1, {33}, oriented_in},
      {"type 1, no list", 1, {}, oriented_in},
      {"type 2, the listed nodes only", 2, {12, 0, 5}, listed_only},
  };
  // Set once; it holds for all the cases and for the two-node graph after them.
  select({{201, 3}});
  for (const Case& c : cases) {
    auto g = karate(c.type, false);
    const auto count = static_cast<int32_t>(c.sources.size());
    ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, count, count > 0 ? c.sources.data() : nullptr), 0)
        << c.name;
    EXPECT_EQ(status(), 0) << c.name;
    EXPECT_EQ(int_array(920), c.in) << c.name;
  }
  // The smallest case: the one link 0 -> 1 and the list {0}.
  auto link = graph(2, 1, {{0, 1}});
  const int32_t first[] = {0};
  ASSERT_EQ(table->run_centrality(instance, link.get(), nullptr, 1, first), 0);
  int32_t rc = -1;
  // Read directly because this array has two entries, not 34. Node 1 is not in the list, yet its
  // in-degree of 1 has to be there.
  const int32_t* in = table->get_centrality_int_array(instance, 920, &rc);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(Ints(in, in + 2), (Ints{0, 1}));
}

TEST_F(CentralitySlot, TwoThreadsGiveWhatOneGives) {
  auto g = searchable_karate(true);
  select(kUndirectedSelection);
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  // Copied out now, since the next run replaces the library's arrays.
  const auto one = every_array(kUndirectedCodes);
  std::vector<Doubles> one_betweenness;
  for (int32_t code : kBetweennessCodes) one_betweenness.push_back(array(code));
  // Goes in last, at index 2, after the two node codes. The loop below covers indices 0 and 1, and
  // back() picks this one.
  one_betweenness.push_back(array(1110, 78));
  // Changes the thread count alone; the measures selected above stay selected.
  select({{108, 2}});
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(every_array(kUndirectedCodes), one);
  for (size_t k = 0; k < kBetweennessCodes.size(); ++k)
    expect_near(array(kBetweennessCodes[k]), one_betweenness[k], 1e-10, "betweenness on two threads");
  expect_near(array(1110, 78), one_betweenness.back(), 1e-10, "link betweenness on two threads");
  // Closeness alone, on the threads and on one.
  select({{203, 0}, {204, 0}});
  // Option 108 is still 2 from above, so this run is the threaded one, and the run after it goes
  // back to one thread. Closeness is compared bit for bit, without the allowance betweenness gets.
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  const auto threaded = every_array({1102, 1103});
  select({{108, 1}});
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  EXPECT_EQ(every_array({1102, 1103}), threaded);
}

TEST_F(CentralitySlot, EveryRunHasFreshResultsAndChecksItsArguments) {
  auto g = karate(0, false);
  select({{209, 1}});
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  // Node numbers run from 0 to 33, so 34 is the first one out of range; the valid 0 before it does
  // not save the list.
  const Ints bad_sources = {0, 34};
  EXPECT_EQ(table->run_centrality(instance, g.get(), nullptr, 2, bad_sources.data()), kStatusBadArgument);
  EXPECT_NE(table->get_results(instance), nullptr);
  // The run before ended well, so -2 shows that the refused run put its own results in place of
  // the old ones.
  EXPECT_EQ(status(), -2);
  EXPECT_EQ(table->run_centrality(instance, nullptr, nullptr, 0, nullptr), kStatusBadArgument);
  int32_t rc = -1;
  // An instance of kind 1 is refused with the same code although the graph is good. It is separate
  // from the fixture's instance, so the test destroys it itself.
  GraphExtInstance* summary = table->create_instance(table, 1, &rc);
  EXPECT_EQ(table->run_centrality(summary, g.get(), nullptr, 0, nullptr), kStatusBadArgument);
  EXPECT_EQ(table->destroy_instance(summary), 0);
  // Refused calls leave the instance usable: the same graph runs again and the status returns to
  // 0.
  ASSERT_EQ(table->run_centrality(instance, g.get(), nullptr, 0, nullptr), 0);
  EXPECT_EQ(status(), 0);
}

TEST_F(CentralitySlot, KarateClubsByGroupEachAsOnTheirOwn) {
  const testhost::EdgeList edges = karate_edges();
  std::vector<std::pair<int32_t, int32_t>> links;
  for (size_t k = 0; k < edges.from.size(); ++k) links.emplace_back(edges.from[k], edges.to[k]);
  // Owns the table that both runs by group read, so it has to outlive them.
  HostTable karate_table(edges.node_count, links);
  int32_t rc = -1;
  GraphBuildOptions* build = GraphBuildOptions_Create(&settings, &rc);
  ASSERT_EQ(rc, 0);
  select({{201, 2}, {209, 1}, {207, 2}, {108, 2}});
  ASSERT_EQ(table->run_centrality_by_group(instance, &karate_table.table, build, kKarateClubLabels.data()), 0);
  EXPECT_EQ(status(), 0);
  // The results of both clubs come back in one array of 34, indexed by node of the whole graph,
  // and not as one array per group.
  EXPECT_EQ(int_array(921), kKarateClubDegree);
  expect_near(array(1122), kKarateClubClustering, 1e-12, "clustering coefficient");
  expect_near(array(1117), kKarateClubPageRank, 1e-9, "page rank");

  // Fresh results for every run: one without labels is refused but leaves them readable.
  EXPECT_EQ(table->run_centrality_by_group(instance, &karate_table.table, build, nullptr), kStatusBadArgument);
  EXPECT_NE(table->get_results(instance), nullptr);
  EXPECT_EQ(status(), -2);
  EXPECT_EQ(table->run_centrality_by_group(instance, nullptr, build, kKarateClubLabels.data()), kStatusBadArgument);
  GraphBuildOptions_Free(build);
}

}  // namespace
