// The links of one community's run as a problem of its own: both ends in
// local numbers, in record order, with weights and the top-level number of
// each local node when asked.
#pragma once

#include <cstdint>

#include "community/reduce/community_link_runs.h"
#include "community/reduce/local_numbering.h"

// The links of the problem being reduced.
struct ProblemLinks {
  const int32_t* from;
  const int32_t* to;
  const double* weights;  // null: every link weighs 1.0
  int64_t count;
};

// Lists as long as the longest run; weights and top_of_local may be null.
struct RunLists {
  int32_t* from;
  int32_t* to;
  double* weights;
  int32_t* top_of_local;
};

// Numbers the ends of the run's links through the (cleared) numbering, whose
// local numbers go to local_of[node], and fills the lists; top_numbers maps
// the problem's nodes to the top level (null: the same numbers). 0 or the
// numbering's code.
int32_t RunLists_Fill(const ProblemLinks& links, const CommunityLinkRecord* records, int64_t count,
                      LocalNumbering* numbering, int32_t* local_of, const int32_t* top_numbers, RunLists* lists);
