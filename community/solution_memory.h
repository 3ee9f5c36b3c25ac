// The level-array pool of a community solution: made anew and destroyed.
// Inline, so that each library builds its own copy.
#pragma once

#include "community/comm_solution.h"
#include "host/host_kernel.h"
#include "host/status.h"

// A fresh level pool "createSolutionMemory"; a pool still present is destroyed
// first, since it would be lost with every block in it. The caller tests the
// field for success.
inline int32_t createSolutionMemory(CommSolution* solution) {
  if (solution == nullptr) return kStatusBadArgument;
  if (solution->level_pool != nullptr) host_pool_destroy(solution->level_pool);
  solution->level_pool = host_create_pool(HostKernel_Get(), nullptr, "createSolutionMemory");
  solution->level_pool_words[0] = 0;
  solution->level_pool_words[1] = 0;
  return kStatusOk;
}

// Destroys the level pool and every array held in it.
inline int32_t freeSolutionMemory(CommSolution* solution) {
  if (solution == nullptr) return kStatusBadArgument;
  if (solution->level_pool != nullptr) host_pool_destroy(solution->level_pool);
  solution->level_pool = nullptr;
  return kStatusOk;
}
