// Message codes of the reach runs and the small senders they share.
#pragma once

#include <cstdint>

#include "host/host_report.h"

struct GraphExtSettings;

constexpr HostCode kMessageReachSplitRefused{0x82fff191u};   // level 4, no argument
constexpr HostCode kMessageNodeWeightTooLarge{0x82fff0fcu};  // level 4, the limit (double)
constexpr HostCode kMessageNodeWeightMissing{0x82fff101u};   // level 4, no argument
constexpr HostCode kMessageReachSourceOutside{0x82fff0d5u};  // level 4, the node (int64)
constexpr HostCode kMessageReachInterrupted{0x82fff0dau};    // level 3, no argument
constexpr HostCode kMessageReachThreadedTitle{0x82fff0f0u};  // level 2, no argument
constexpr HostCode kMessageReachThreadedIntro{0x82fff0f2u};  // level 2, no argument
constexpr HostCode kMessageReachOneList{0x82fff193u};        // level 2, T (int64)
constexpr HostCode kMessageReachManyLists{0x82fff194u};      // level 2, T (int64)
constexpr HostCode kMessageReachOneThread{0x82fff197u};      // level 2, no argument
constexpr HostCode kMessageReachManyThreads{0x82fff198u};    // level 2, P (int64)
constexpr HostCode kMessageReachTableHeader1{0x82fff0e7u};   // level 100, no argument
constexpr HostCode kMessageReachTableHeader2{0x82fff0e8u};   // level 100, no argument
constexpr HostCode kMessageReachProgressRow{0x82fff0edu};    // level 101, progress row

// Each sends only when the settings carry a message handler.
void Reach_Send(const GraphExtSettings* settings, int32_t level, HostCode code);
void Reach_SendInt(const GraphExtSettings* settings, int32_t level, HostCode code, int64_t value);
void Reach_SendDouble(const GraphExtSettings* settings, int32_t level, HostCode code, double value);

// Turns a node weight check's answer into its message and result status
// (-8 too large, -9 missing); 0 when the check passed.
int32_t Reach_NodeWeightStatus(const GraphExtSettings* settings, int32_t check);
