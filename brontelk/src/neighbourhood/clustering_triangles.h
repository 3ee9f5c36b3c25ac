// The neighbour-pair counts of the clustering coefficient for every node at
// once, by listing each triangle a single time, for graphs that list each
// link at both ends (types 0 and 2).
#pragma once

#include <cstdint>

struct Graph;
struct HostPool;

// pairs[v] (n doubles) receives, for every node v, the count the per-node
// walk makes: over v's adjacency entries to u other than v, the entries of
// u to a w other than u and v that is a neighbour of v. A triangle {a, b,
// c} with link multiplicities m_ab, m_bc, m_ac adds m_bc (m_ab + m_ac) to
// a's count. Each distinct neighbour pair is oriented from the node of
// smaller distinct degree (then index) to the larger, so the listing takes
// O(m^1.5) whatever the degree spread. mark is n zero-filled ints, left
// zero-filled. 0 or 0x803fc002; nothing is held on return.
int32_t clustering_pairs_by_triangles(const Graph* graph, HostPool* pool, int32_t* mark, double* pairs);
