// The links of a paged problem as arrays: each link once, from the end
// with the smaller node number, in page order.
#pragma once

#include <cstdint>

#include "community/reduce/run_lists.h"

struct HostPool;
struct LinkPageFile;

// Reads every page of the file (nodes of the problem) into from, to and
// weight arrays of `capacity` links from the pool; *links receives the
// arrays and the number of links read. 0, 0x803fc002, a page code, or
// 0x803fc003 when the pages hold more links than the capacity.
int32_t PageLinks_Read(const LinkPageFile* file, int32_t nodes, int64_t capacity, HostPool* pool,
                       ProblemLinks* links);
