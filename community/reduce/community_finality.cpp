/*
 * The rules are tried in order and the first that applies decides, so estimate is not read while
 * the diameter limit is 0.
 */
#include "community/reduce/community_finality.h"

bool Community_IsFinal(const CommLimits& limits, int32_t communities, int32_t size, int32_t estimate) {
  if (communities == 1 || size == 1) return true;
  // With neither limit set the size is compared with 0, so a community of two or more nodes is not
  // final.
  if (limits.diameter == 0) return size <= limits.size;
  if (limits.size == 0) return estimate <= limits.diameter;
  if (limits.combination == 0) return size <= limits.size || estimate <= limits.diameter;
  if (limits.combination == 1) return size <= limits.size && estimate <= limits.diameter;
  return false;
}
