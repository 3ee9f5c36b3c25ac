// Message codes of the engine library, with their levels and arguments
// (every value a double).
#pragma once

#include <cstdint>

constexpr uint32_t kMessageEngineGridUndirected = 0x85ffe00du;     // level 4, none
constexpr uint32_t kMessageEngineLinksOneLevel = 0x85ffe00bu;      // level 4, none: 247 with several resolutions
constexpr uint32_t kMessageEngineOverlapOneLevel = 0x85ffe00cu;    // level 4, none: 246 with several resolutions
constexpr uint32_t kMessageEngineNoDiameterLimit = 0x85ffe00eu;    // level 3, none
constexpr uint32_t kMessageEngineLongestList = 0x85ffe011u;        // level 2, longest neighbour list
constexpr uint32_t kMessageEngineSeparator = 0x85ffe020u;          // level 2, the line
