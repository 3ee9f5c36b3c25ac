// Message codes of the community runs, with their levels and arguments.
#pragma once

#include <cstdint>

constexpr uint32_t kMessageCommLimitOneResolution = 0x82fff322u;  // level 3, none
constexpr uint32_t kMessageCommLabelPropagationResolution = 0x82fff323u;  // level 3, none
constexpr uint32_t kMessageCommLimitNoCommunityLinks = 0x82fff324u;  // level 3, none
constexpr uint32_t kMessageCommInterrupted = 0x82fff0dau;  // level 3, none
constexpr uint32_t kMessageFirstPhaseStart = 0x82fff32fu;  // level 2: nodes, links (int64), total weight (double)
constexpr uint32_t kMessageFirstPhaseHeader = 0x82fff330u;  // level 100, none
constexpr uint32_t kMessageFirstPhaseSweep = 0x82fff331u;  // level 101: sweep (int64), modularity, cpu s, elapsed s
constexpr uint32_t kMessageSecondPhaseLinks = 0x82fff333u;  // level 2: new link count (int64)
constexpr uint32_t kMessageMultilevelPass = 0x82fff337u;  // level 2: pass from 1 (int64)
constexpr uint32_t kMessageMultilevelResolution = 0x82fff338u;  // level 2: resolution (double)
constexpr uint32_t kMessagePassLimit = 0x82fff339u;  // level 3, none
