// The job description of a grid run as the caller fills it: one word that
// never travels, then the 32 job words. The engine itself reads only job
// word 5, the self-link switch; the others are carried to the grid input.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kJobWords = 32;

struct JobDescriptor {
  void* unsent;               // stays with the caller
  int32_t words[kJobWords];   // job words 1 to 32
};
static_assert(offsetof(JobDescriptor, words) == 8);
static_assert(sizeof(JobDescriptor) == 136);

// Job word 5: links from a node to itself are left out of the grid input.
inline int32_t JobDescriptor_SelfLinkSwitch(const JobDescriptor& job) { return job.words[4]; }
static_assert(offsetof(JobDescriptor, words) + 4 * sizeof(int32_t) == 24, "the self-link switch sits at byte 24");
