#include "testhost/message_catalogue.h"

#include <unordered_map>

namespace testhost {

const char* message_shape(int64_t code) {
  static const std::unordered_map<uint32_t, const char*> shapes = {
      {0x803fc002u, ""},   // out of memory
      {0x803fc003u, ""},   // bad argument
      {0x82fff002u, "s"},  // separator line
      {0x82fff0ccu, "ss"},  // Init flag missing: the flag's name and the operation's
      {0x82fff0cdu, "ii"},  // link not added: from and to node indexes
      {0x82fff0f8u, ""},    // negative link weight
      {0x82fff0fau, "d"},   // link weight above the limit: the limit
      {0x82fff0fbu, "d"},   // second link weight above the limit: the limit
      {0x82fff102u, ""},    // link weight missing
      {0x82fff103u, ""},    // second link weight missing
      {0x82fff2a9u, ""},       // summary header
      {0x82fff2aau, ""},       // summary by group header
      {0x82fff2abu, "s"},      // summary block start: block name
      {0x82fff2acu, "si"},     // threaded shortest-path block start: name, threads
      {0x82fff2adu, "sdd"},    // summary block time: name, elapsed, processor seconds
      {0x82fff2aeu, "dd"},     // summary time: elapsed, processor seconds
      {0x82fff2afu, "d"},      // summary block memory in MiB
      {0x82fff2b0u, ""},       // summary by group without worker threads
      {0x82fff2b1u, "i"},      // summary by group on worker threads: threads
      {0x82fff2b2u, ""},       // summary by group: the large groups follow
      {0x82fff2b3u, "iii"},    // one large group: position, view count, size
      {0x82fff2b4u, "dd"},     // closing time of a run by group: elapsed, processor seconds
      {0x82fff0ddu, ""},       // shortest-path statistics progress table, first header
      {0x82fff0deu, ""},       // shortest-path statistics progress table, second header
      {0x82fff0e4u, "niidd"},  // progress row: job name, done, percent, processor and elapsed seconds
      {0x82fff0edu, "niidd"},  // progress row of threaded runs, same shape
      {0x82fff0d7u, "s"},      // analysis not available for directed graphs: the analysis
      {0x82fff21du, ""},       // union-find asked on a directed graph
      {0x82fff21eu, "sis"},    // one component: "graph", 1, the kind of component
      {0x82fff21fu, "sis"},    // components: "graph", count, the kind of component
      {0x82fff220u, "ii"},     // one biconnected component, articulation points: counts
      {0x82fff221u, "ii"},     // one biconnected component, no articulation point: counts
      {0x82fff222u, "ii"},     // biconnected components, one articulation point: counts
      {0x82fff223u, "ii"},     // biconnected components and articulation points: counts
      {0x82fff224u, "ss"},     // component search: kind, method
      {0x82fff225u, ""},       // connected components title
      {0x82fff226u, ""},       // biconnected components title
      {0x82fff227u, "sdd"},    // component search time: kind, real and processor seconds
      {0x82fff228u, "sd"},     // component search memory: kind, megabytes in use
      {0x82fff2bdu, "i"},      // group size histogram: number of groups
      {0x82fff2beu, "iiid"},   // histogram row: groups, lower and upper size, percent
      {0x82fff2bfu, "i"},      // groups dropped below the minimum size
      {0x82fff0d5u, "i"},      // reach source outside the graph: the node
      {0x82fff0dau, ""},       // reach interrupted
      {0x82fff0e7u, ""},       // threaded reach table header, first line
      {0x82fff0e8u, ""},       // threaded reach table header, second line
      {0x82fff0f0u, ""},       // threaded reach title
      {0x82fff0f2u, ""},       // threaded reach introduction
      {0x82fff0fcu, "d"},      // node weight above the limit: the limit
      {0x82fff101u, ""},       // node weight missing
      {0x82fff191u, ""},       // reach in/out split refused
      {0x82fff193u, "i"},      // reach of one source list: the tag count
      {0x82fff194u, "i"},      // reach of several source lists: the tag count
      {0x82fff197u, ""},       // reach on one thread
      {0x82fff198u, "i"},      // reach on several threads: the thread count
      {0x82fff0d6u, "s"},      // hub and authority need a directed graph: the measure
      {0x82fff1b6u, ""},       // page rank asked of the eigen-solver
      {0x82fff1ccu, "s"},      // dominant eigenvalue not unique: the measure
      {0x82fff1cdu, "s"},      // dominant eigenvalue not unique, perturbed: the measure
      {0x82fff1ceu, ""},       // eigenvector centrality by the eigen-solver on a directed graph
      {0x82fff283u, ""},       // no convergence
      {0x82fff0f9u, "d"},      // link weight's magnitude below the floor: the limit
      {0x82fff0d8u, "s"},      // no graph given: the analysis
      {0x82fff1a6u, ""},       // centrality run start
      {0x82fff1a5u, ""},       // in-degree asked of an undirected graph
      {0x82fff1cfu, ""},       // weighted closeness with variant 2
      {0x82fff1a8u, "s"},      // centrality measure start: the measure
      {0x82fff1a9u, "si"},     // threaded centrality measure start: the measure, threads
      {0x82fff1adu, "d"},      // centrality measure memory: MiB
      {0x82fff1abu, "sdd"},    // centrality measure time: the measure, elapsed, processor seconds
      {0x82fff1b3u, "dd"},     // centrality phase by group: elapsed, processor seconds
      {0x82fff1acu, "dd"},     // centrality run time: elapsed, processor seconds
      {0x82fff1a7u, ""},       // centrality run by group start
      {0x82fff1aeu, ""},       // centrality by group without worker threads
      {0x82fff1afu, "i"},      // centrality by group on worker threads: threads
      {0x82fff1b1u, ""},       // centrality by group: the large groups follow
      {0x82fff1b2u, "iii"},    // one large group: position, group count, size
      {0x82fff009u, ""},       // a worker could not be created or started
      {0x82fff1cbu, ""},       // a worker's group had no unique dominant eigenvalue
      {0x82fff322u, ""},       // community limit set: one resolution only
      {0x82fff323u, ""},       // label propagation: one resolution, 1.0
      {0x82fff324u, ""},       // community limit set: no community links
      {0x82fff326u, ""},       // a community still above the size limit
      {0x82fff327u, ""},       // the only community's diameter above the limit
      {0x82fff328u, ""},       // community run start
      {0x82fff329u, "dd"},     // community run time: elapsed, processor seconds
      {0x82fff32au, "did"},    // level with one community: resolution, communities, modularity
      {0x82fff32bu, "did"},    // level: resolution, communities, modularity
      {0x82fff32du, ""},       // label propagation table header
      {0x82fff32eu, "iid"},    // label propagation row: loop, changes, modularity
      {0x82fff32fu, "iid"},    // first phase: nodes, links, total weight
      {0x82fff330u, ""},       // first phase table header
      {0x82fff331u, "iddd"},   // first phase row: sweep, modularity, processor and elapsed seconds
      {0x82fff333u, "i"},      // second phase: new link count
      {0x82fff334u, ""},       // oversize reduction start
      {0x82fff335u, ""},       // oversize reduction table header
      {0x82fff336u, "iii"},    // oversize reduction row: community, nodes, links
      {0x82fff337u, "i"},      // multi-level pass number
      {0x82fff338u, "d"},      // multi-level resolution
      {0x82fff339u, ""},       // pass or loop limit reached
      // The engine library: every value a double.
      {0x85ffe002u, "d"},      // label propagation start: resolution
      {0x85ffe003u, ""},       // label propagation table header
      {0x85ffe004u, "ddd"},    // label propagation row: loop, changes, seconds
      {0x85ffe005u, ""},       // component split start
      {0x85ffe006u, "d"},      // modularity
      {0x85ffe007u, ""},       // second phase start
      {0x85ffe008u, ""},       // grid recursion start
      {0x85ffe009u, ""},       // recursion progress table header
      {0x85ffe00au, "dd"},     // recursion progress row: percent, seconds
      {0x85ffe00bu, ""},       // community links with several resolutions refused
      {0x85ffe00cu, ""},       // overlap rows with several resolutions refused
      {0x85ffe00du, ""},       // undirected input refused by the grid
      {0x85ffe00eu, ""},       // no diameter limit in the engine
      {0x85ffe00fu, "d"},      // grid input: nodes
      {0x85ffe010u, "d"},      // grid input: links
      {0x85ffe011u, "d"},      // longest neighbour list
      {0x85ffe012u, ""},       // a label held by two captains
      {0x85ffe013u, ""},       // grid weight too small
      {0x85ffe015u, ""},       // a community still above the size limit
      {0x85ffe016u, ""},       // loop limit reached with labels changing
      {0x85ffe017u, ""},       // loop stopped early with many labels changing
      {0x85ffe018u, "d"},      // largest community after the second phase
      {0x85ffe019u, "d"},      // largest community after the recursion
      {0x85ffe01au, ""},       // largest community above 10^6 nodes before the recursion
      {0x85ffe01bu, "d"},      // grid input: new to-labels
      {0x85ffe01cu, ""},       // grid input: no rows
      {0x85ffe01du, ""},       // grid input: a captain failed
      {0x85ffe01eu, "d"},      // grid input: self-links left out
      {0x85ffe01fu, ""},       // grid input title
      {0x85ffe020u, "s"},      // engine separator line
  };
  auto it = shapes.find(static_cast<uint32_t>(code));
  return it == shapes.end() ? "" : it->second;
}

}  // namespace testhost
