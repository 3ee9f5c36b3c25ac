// Algorithm 12: the problem handed to the engine library "dranfeld", loaded
// by name for one run.
#pragma once

#include <cstdint>

struct CommOptions;
struct CommSolution;
struct GraphLinkTable;

struct CommEngineAnswer {
  bool loaded;   // false: the library could not be had, and code is -1
  int32_t code;  // the run entry's answer
};

// Loads the library, stores the settings' message handler in its record's
// slot 10, calls the run entry (slot 11) in the single-machine role with the
// table read in place, and releases the record through its slot 2.
CommEngineAnswer CommEngine_Run(GraphLinkTable* table, CommOptions* options, CommSolution* solution);
