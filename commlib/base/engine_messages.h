// Message codes of the engine library, with their levels and arguments
// (every value a double).
#pragma once

#include <cstdint>

constexpr uint32_t kMessageEngineLpStart = 0x85ffe002u;            // level 2, the level's resolution
constexpr uint32_t kMessageEngineLpHeader = 0x85ffe003u;           // level 100, none
constexpr uint32_t kMessageEngineLpRow = 0x85ffe004u;              // level 101, loop, changes, seconds
constexpr uint32_t kMessageEngineComponents = 0x85ffe005u;         // level 2, none
constexpr uint32_t kMessageEngineModularity = 0x85ffe006u;         // level 2, modularity
constexpr uint32_t kMessageEngineSecondPhase = 0x85ffe007u;        // level 2, none
constexpr uint32_t kMessageEngineGridUndirected = 0x85ffe00du;     // level 4, none
constexpr uint32_t kMessageEngineLinksOneLevel = 0x85ffe00bu;      // level 4, none: 247 with several resolutions
constexpr uint32_t kMessageEngineOverlapOneLevel = 0x85ffe00cu;    // level 4, none: 246 with several resolutions
constexpr uint32_t kMessageEngineNoDiameterLimit = 0x85ffe00eu;    // level 3, none
constexpr uint32_t kMessageEngineRecurStart = 0x85ffe008u;         // level 2, none
constexpr uint32_t kMessageEngineRecurHeader = 0x85ffe009u;        // level 100, none
constexpr uint32_t kMessageEngineRecurRow = 0x85ffe00au;           // level 101, percent, seconds
constexpr uint32_t kMessageEngineLongestList = 0x85ffe011u;        // level 2, longest neighbour list
constexpr uint32_t kMessageEngineLoopLimit = 0x85ffe016u;          // level 3, none: labels still changing
constexpr uint32_t kMessageEngineStoppedEarly = 0x85ffe017u;       // level 3, none: more than 5% changing
constexpr uint32_t kMessageEngineLargestAfterMerge = 0x85ffe018u;  // level 2, largest community
constexpr uint32_t kMessageEngineLargestAfterRecursion = 0x85ffe019u;  // level 2, largest community
constexpr uint32_t kMessageEngineStillTooLarge = 0x85ffe015u;      // level 3, none: after the last level
constexpr uint32_t kMessageEngineHugeCommunity = 0x85ffe01au;      // level 3, none: above 1000000 nodes
constexpr uint32_t kMessageEngineSeparator = 0x85ffe020u;          // level 2, the line
