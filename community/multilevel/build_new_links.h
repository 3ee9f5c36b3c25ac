// The links of the aggregated problem: one per pair of communities joined by
// at least one link (light links included), with the summed weight, paired
// and summed in a balanced tree of the host's "ferqon" extension and written
// in the tree's key order with the new node numbers, so that from < to.
#pragma once

#include <cstdint>

#include "community/multilevel/next_level.h"
#include "community/multilevel/record_file.h"
#include "community/state/comm_app.h"

// A node of the pairing tree: the tree's two words, the key {c1, c2} with
// c1 < c2, and the summed weight.
struct CommunityPairNode {
  uintptr_t tree_words[2];
  int32_t first;
  int32_t second;
  double weight;
};
static_assert(sizeof(CommunityPairNode) == 32);
static_assert(offsetof(CommunityPairNode, first) == 16);

// Writes the new link count into the record. With `link_file` the links go
// into a new temporary file of 16-byte records {from, to, weight}, closed
// without deletion for the caller to read and delete; without it, into
// `next`'s from, to and weights and a link-alive bitmap with every bit set,
// all from next's run pool. The tree extension is the run state's when it
// holds one, else loaded for the call.
// 0, 0x803fc002 (pool, extension, tree or allocation), 0x803fc003 (no file
// object, or a page too small for a record), or a host file call's code.
int32_t buildNewLinks(CommApp* current, NextLevelRecord* record, RecordFile* link_file, CommApp* next);
