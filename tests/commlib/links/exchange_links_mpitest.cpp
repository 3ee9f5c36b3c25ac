/*
 * Checks captainExchangeLinks, which brings the links inside each community to the captain that
 * owns it. Each rank runs the same small graph through in_grid_role, and the expected owners come
 * from dealCommunities on the same internal link counts. The first test compares owners, own
 * communities, links and optional link keys; the others cover failed allocations and the memory
 * held over repeated exchanges. The general takes part in each exchange but receives no links.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "commlib/base/grid_exchange.h"
#include "commlib/links/deal_communities.h"
#include "commlib/links/exchange_links.h"
#include "tests/support/grid_engine_fixture.h"

namespace {

using Link = std::tuple<int32_t, int32_t, double>;

// Five communities: a square with a diagonal, a path, a pair with a
// self-link, a single node and two nodes that share no link; links between them.
testhost::EdgeList communities_graph() {
  testhost::EdgeList edges;
  edges.node_count = 12;
  const std::vector<std::tuple<int32_t, int32_t, double>> links = {
      {0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 0, 4}, {0, 2, 5}, {4, 5, 1.5}, {5, 6, 2.5}, {7, 8, 0.5}, {8, 8, 7},
      {3, 4, 1}, {6, 7, 1}, {9, 10, 1}, {11, 0, 1}};
  for (auto [u, v, w] : links) {
    edges.from.push_back(u);
    edges.to.push_back(v);
    edges.weights.push_back(w);
  }
  return edges;
}
// Nodes 0-3, 4-6, 7-8, 9 and 10-11 form the five communities. Their internal directed entries
// number 10, 4, 3, 0 and 0, so two communities have an owner but no links to receive.
const std::vector<int32_t> kLabels = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 4};
constexpr int32_t kCommunities = 5;

// Every directed entry inside a community, as the captains' pages list them.
std::vector<Link> internal_entries(const testhost::EdgeList& edges) {
  std::vector<Link> entries;
  for (size_t i = 0; i < edges.from.size(); ++i) {
    const int32_t u = edges.from[i], v = edges.to[i];
    if (kLabels[u] != kLabels[v]) continue;
    entries.emplace_back(u, v, edges.weights[i]);
    // A self-link is one entry, not two: 8-8 adds a single entry, while 7-8 adds one from each
    // end.
    if (u != v) entries.emplace_back(v, u, edges.weights[i]);
  }
  return entries;
}

// Distinct for each directed pair as long as node numbers stay below 1000; the entry from 3 to 0
// gets 3000 and the one from 0 to 3 gets 3.
int64_t key_of(int32_t from, int32_t to) { return int64_t{from} * 1000 + to; }

class ExchangeLinksTest : public GridEngineTest {};

TEST_F(ExchangeLinksTest, EachCaptainReceivesTheLinksOfTheCommunitiesItOwns) {
  const testhost::EdgeList edges = communities_graph();
  const std::vector<Link> entries = internal_entries(edges);
  std::vector<int64_t> internal(kCommunities, 0);
  for (const Link& e : entries) ++internal[kLabels[std::get<0>(e)]];
  HostPool* pool = host.create_test_pool("expected");
  std::vector<int32_t> owner(kCommunities, -1);
  std::vector<int64_t> loads(static_cast<size_t>(captains));
  // Each rank works out the same owners from the whole graph. With two captains, community 0 with
  // 10 entries goes to captain 0, and the other four go to captain 1, whose load ends at 7.
  ASSERT_EQ(dealCommunities(pool, internal.data(), kCommunities, captains, owner.data(), loads.data()), 0);

  struct Row {
    std::string name;
    bool keyed;
    int32_t threads;
    bool sizes_partial = false;  // a captain's sizes count only its own nodes
  };
  for (const Row& row : {Row{"plain, one worker", false, 1}, Row{"plain, three workers", false, 3},
                         Row{"with link keys", true, 2}, Row{"sizes of the own nodes only", false, 2, true}}) {
    options->engine_threads = row.threads;
    // Written for each row, so the keyed row does not leave its setting to the row after it.
    options->grid_words[6] = row.keyed ? 1 : 0;
    std::vector<int64_t> keys;
    GridExchange got{};
    std::vector<Link> received;
    std::vector<int64_t> received_keys;
    const int32_t code = in_grid_role(edges, kLabels, kCommunities, [&](CommApp& app) {
      // Keys are collected in the order walk_all visits the entries, one per neighbour. The
      // pointer is taken after the last push_back, since growth can move the array, and the vector
      // lives outside the callback so the keys outlast the step.
      if (row.keyed && !general()) {
        for (const WalkedRecord& r : walk_all(app))
          for (int32_t v : r.neighbours) keys.push_back(key_of(r.node, v));
        app.engine_state.entry_keys = keys.data();
      }
      if (row.sizes_partial && !general()) {
        // Replaces the full sizes by counts over nodes rank, rank + captains and so on. The
        // own_nodes check below still expects full community sizes, so the partial counts of the
        // captains have to be added together.
        std::fill(app.community_sizes, app.community_sizes + kCommunities, 0);
        for (int32_t v = rank; v < app.nodes; v += captains) ++app.community_sizes[kLabels[v]];
      }
      // A process without a work pool passes the test's pool instead.
      const int32_t status = captainExchangeLinks(app.engine_state.work_pool != nullptr ? app.engine_state.work_pool : pool, &app);
      if (status != 0) return status;
      // The copy is read again after the run for its counts and record size; its owner pointer is
      // cleared, and the owners are compared through the app's own struct.
      got = *app.engine_state.grid_exchange;
      got.owner = nullptr;
      EXPECT_EQ(std::vector<int32_t>(app.engine_state.grid_exchange->owner,
                                     app.engine_state.grid_exchange->owner + kCommunities),
                owner)
          << row.name;
      std::vector<int32_t> own(got.own, got.own + got.own_count);
      // Filled in ascending community order, so the comparison also fixes the order of the own
      // list.
      std::vector<int32_t> expected_own;
      int32_t own_nodes = 0;
      for (int32_t g = 0; g < kCommunities; ++g)
        if (owner[g] == rank) {
          expected_own.push_back(g);
          own_nodes += static_cast<int32_t>(std::count(kLabels.begin(), kLabels.end(), g));
        }
      if (!general()) {
        EXPECT_EQ(own, expected_own) << row.name;
        EXPECT_EQ(got.own_nodes, own_nodes) << row.name;
      }
      for (int64_t i = 0; i < got.link_count; ++i) {
        const GridIntraLink* link = GridExchange_Link(&got, i);
        received.emplace_back(link->from, link->to, link->weight);
        if (row.keyed) {
          int64_t key = 0;
          // The key lies directly behind the link record, which makes a record 16 + 8 = 24 bytes.
          // Copying the bytes avoids reading them through a pointer of another type.
          std::memcpy(&key, reinterpret_cast<const uint8_t*>(link) + sizeof(GridIntraLink), 8);
          received_keys.push_back(key);
        }
      }
      return 0;
    });
    ASSERT_EQ(code, 0) << row.name;
    EXPECT_EQ(got.record_bytes, row.keyed ? 24 : 16) << row.name;
    if (general()) {
      EXPECT_EQ(got.link_count, 0) << row.name;
      continue;
    }
    // Sending captain by captain, each sender's links in its page order.
    for (size_t i = 1; i < received.size(); ++i)
      EXPECT_LE(std::get<0>(received[i - 1]) % captains, std::get<0>(received[i]) % captains) << row.name;
    // Each key must still sit beside the link it was made for after the exchange has reordered the
    // entries.
    for (size_t i = 0; i < received_keys.size(); ++i)
      EXPECT_EQ(received_keys[i], key_of(std::get<0>(received[i]), std::get<1>(received[i]))) << row.name;
    std::vector<Link> expected;
    for (const Link& e : entries)
      if (owner[kLabels[std::get<0>(e)]] == rank) expected.push_back(e);
    // Sorting waits until here because the checks above need the received order.
    std::sort(expected.begin(), expected.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, expected) << row.name;
  }
  host_pool_destroy(pool);
}

// A failure before the first collective, alike on every rank, takes nothing.
TEST_F(ExchangeLinksTest, AllocationFailureBeforeTheCollectives) {
  const testhost::EdgeList edges = communities_graph();
  for (int64_t k = 1; k <= 4; ++k) {
    const int32_t code = in_grid_role(edges, kLabels, kCommunities, [&](CommApp& app) {
      HostPool* pool = app.engine_state.work_pool != nullptr ? app.engine_state.work_pool
                                                             : host.create_test_pool("general");
      // Armed after the general's pool is made, so that creation is not counted; each rank fails
      // at the same k, so none is left waiting in a collective.
      host.fail_allocation_at(k);
      const int32_t status = captainExchangeLinks(pool, &app);
      host.fail_allocation_at(0);
      if (general()) host_pool_destroy(pool);
      return status;
    });
    EXPECT_EQ(code, kStatusOutOfMemory) << "allocation " << k;
  }
}

// A run makes one exchange per level: each gives back the blocks of the one
// before, so the pool holds one set whatever the level count; a refinement
// whose workers never ended keeps the array they write.
TEST_F(ExchangeLinksTest, EachExchangeGivesBackThePreviousOne) {
  constexpr int64_t kRelabelBytes = 48;
  const testhost::EdgeList edges = communities_graph();
  const int32_t code = in_grid_role(edges, kLabels, kCommunities, [&](CommApp& app) {
    HostPool* pool = app.engine_state.work_pool != nullptr ? app.engine_state.work_pool
                                                           : host.create_test_pool("general");
    const testhost::FakePool* fake = testhost::FakePool::of(pool);
    int32_t status = captainExchangeLinks(pool, &app);
    // The bytes live after one exchange are the measure for the next three, which must neither add
    // to them nor fall below them.
    const int64_t held = fake->live_bytes();
    for (int32_t level = 1; level <= 3 && status == 0; ++level) {
      status = captainExchangeLinks(pool, &app);
      EXPECT_EQ(fake->live_bytes(), held) << "exchange " << level + 1;
    }
    GridExchange* x = app.engine_state.grid_exchange;
    if (status == 0) {
      // Stands in for the array of a refinement whose workers did not end. With refinement_kept
      // set, the next exchange frees the rest of the previous set but not these 48 bytes, so live
      // bytes rise by exactly that much.
      x->relabel = static_cast<int32_t*>(host_pool_alloc(pool, kRelabelBytes, true));
      x->refinement_kept = 1;
      status = captainExchangeLinks(pool, &app);
      EXPECT_EQ(fake->live_bytes(), held + kRelabelBytes) << "the kept array stays";
    }
    // Only the general made its own pool here; the captains used the engine's work pool.
    if (general()) host_pool_destroy(pool);
    return status;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
