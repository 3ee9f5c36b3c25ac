// What the community benchmarks share: the stand-in host bound as the
// libraries' kernel with the community code's extensions, a settings record
// on a pool of its own, and a Kronecker graph as a link table of that host.
#pragma once

#include <cstdint>

#include "bench/support/kronecker_links.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"
#include "testhost/link_table_builder.h"

struct CommunityBenchHost {
  explicit CommunityBenchHost(const char* pool_name) {
    // Timed as a production host runs: its pools do not fill the blocks they hand out.
    host.poison_fresh_blocks(false);
    HostKernel_Store(host.kernel());
    extensions.register_with(host);
    settings.pool = host.create_test_pool(pool_name);
  }
  // Whatever the benchmark made from the pool goes first.
  ~CommunityBenchHost() { settings.pool->destroy(settings.pool); }
  CommunityBenchHost(const CommunityBenchHost&) = delete;
  CommunityBenchHost& operator=(const CommunityBenchHost&) = delete;

  // The links of 2^scale nodes, undirected and unweighted, as a table the caller destroys.
  GraphLinkTable* link_table(const RandomLinks& links, int32_t scale) {
    return link_table_of(links, int32_t{1} << scale);
  }
  // The links of that many nodes, undirected and unweighted, as a table the caller destroys.
  GraphLinkTable* link_table_of(const RandomLinks& links, int32_t nodes) {
    testhost::EdgeList edges;
    edges.node_count = nodes;
    edges.from = links.from;
    edges.to = links.to;
    return testhost::build_link_table(&settings, edges, 0);
  }

  testhost::FakeHost host;
  testhost::CommunityExtensions extensions{host.kernel()};
  GraphExtSettings settings{};
};
