// The phases of an engine run in the order a run passes them, so that a
// caller who times a run (a benchmark) learns where its time goes. The run
// calls the caller's function as each phase ends; without one it calls nothing.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

enum EnginePhase : int32_t {
  kPhaseSetUp,           // run state and workers
  kPhaseInput,           // list lengths, node ranges, lists, node weights
  kPhasePages,           // the workers' adjacency pages
  kPhaseLevelStart,      // per level: generators, singleton labels and sizes
  kPhaseUpdate,          // per loop: the label update
  kPhaseGather,          // per loop: the new labels into the label array
  kPhaseCount,           // per loop: nodes per label
  kPhaseReset,           // per loop: the counts become the sizes, the counters 0
  kPhaseComponents,      // the split of communities into connected parts
  kPhaseModularity,      // sizes, largest community, modularity
  kPhaseCommunityGraph,  // second phase: the links of the small communities
  kPhaseMerge,           // second phase: the merge and the renumbering
  kPhaseRefinement,      // communities above the size limit solved again
  kPhaseLevelOutput,     // the level stored, its overlap rows and community links
  kPhaseCleanUp,         // pages, workers and extensions released
  kEnginePhases
};

// Called on the run's thread as a phase ends.
using EnginePhaseFn = void (*)(void* context, int32_t phase);

inline void markEnginePhase(const CommApp* app, EnginePhase phase) {
  const CommEngineState& s = app->engine_state;
  if (s.phase_done != nullptr) s.phase_done(s.phase_context, phase);
}
