// Options record of the eigen-solver: one pool block, every field written at
// creation; only the pool, thread count, product limit, target end and
// eigenpair count are read by the solver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pool.h"

struct EigOptions {
  HostPool* pool;
  int64_t caller_value;
  int32_t option1;
  int32_t option7;
  int32_t thread_count;  // option 0
  int32_t option2;
  int32_t option6;
  int32_t option3;
  int32_t option4;
  int32_t option5;
  int32_t option8;
  int32_t option9;
  int32_t option15;
  int32_t option14;
  int32_t option16;
  int32_t option17;
  int32_t option18;
  int32_t option19;
  int32_t option23;
  int32_t product_limit;    // option 24: above 0 the limit, else 10000 per eigenpair
  char target_end;          // option 25: 'S' smallest or 'L' largest
  int32_t eigenpair_count;  // option 26
};
static_assert(offsetof(EigOptions, pool) == 0);
static_assert(offsetof(EigOptions, caller_value) == 8);
static_assert(offsetof(EigOptions, thread_count) == 24);
static_assert(offsetof(EigOptions, product_limit) == 84);
static_assert(offsetof(EigOptions, target_end) == 88);
static_assert(offsetof(EigOptions, eigenpair_count) == 92);
static_assert(sizeof(EigOptions) == 96);

constexpr int32_t kEigOptionThreads = 0;
constexpr int32_t kEigOptionProductLimit = 24;
constexpr int32_t kEigOptionTarget = 25;
constexpr int32_t kEigOptionEigenpairs = 26;

// *err = 0 and the record, or *err = 1 and null when the pool gives no block.
EigOptions* EigOptions_Create(HostPool* pool, int64_t callerValue, int32_t* err);
// Returns the record to its pool and clears the caller's pointer; null is fine.
void EigOptions_Free(EigOptions** options);
// 0 when stored or when the number is one that changes nothing; 9 for a
// number above 28 (negative ones too) or a value outside the option's range.
int32_t EigOptions_SetInt(EigOptions* options, int32_t number, int32_t value);
// Only option 25 takes a character ('S' or 'L'); other numbers up to 28 give 0.
int32_t EigOptions_SetChar(EigOptions* options, int32_t number, char ch);
