// An entry of a worker's community-link tree: the pair of communities is the
// key, the summed weight of the links between them the payload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ferqon.h"

struct CommLinkEntry {
  FerqonNodeHead head;
  int32_t first;   // key, first word
  int32_t second;  // key, second word
  double weight;
};
static_assert(offsetof(CommLinkEntry, first) == kFerqonKeyOffset);
static_assert(offsetof(CommLinkEntry, second) == 20);
static_assert(offsetof(CommLinkEntry, weight) == 24);
static_assert(sizeof(CommLinkEntry) == 32);
