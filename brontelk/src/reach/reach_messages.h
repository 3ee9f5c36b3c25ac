// Message codes of the reach runs and the small senders they share.
#pragma once

#include <cstdint>

struct GraphExtSettings;

constexpr uint32_t kMessageReachSplitRefused = 0x82fff191u;   // level 4, no argument
constexpr uint32_t kMessageNodeWeightTooLarge = 0x82fff0fcu;  // level 4, the limit (double)
constexpr uint32_t kMessageNodeWeightMissing = 0x82fff101u;   // level 4, no argument
constexpr uint32_t kMessageReachSourceOutside = 0x82fff0d5u;  // level 4, the node (int64)
constexpr uint32_t kMessageReachInterrupted = 0x82fff0dau;    // level 3, no argument
constexpr uint32_t kMessageReachThreadedTitle = 0x82fff0f0u;  // level 2, no argument
constexpr uint32_t kMessageReachThreadedIntro = 0x82fff0f2u;  // level 2, no argument
constexpr uint32_t kMessageReachOneList = 0x82fff193u;        // level 2, T (int64)
constexpr uint32_t kMessageReachManyLists = 0x82fff194u;      // level 2, T (int64)
constexpr uint32_t kMessageReachOneThread = 0x82fff197u;      // level 2, no argument
constexpr uint32_t kMessageReachManyThreads = 0x82fff198u;    // level 2, P (int64)
constexpr uint32_t kMessageReachTableHeader1 = 0x82fff0e7u;   // level 100, no argument
constexpr uint32_t kMessageReachTableHeader2 = 0x82fff0e8u;   // level 100, no argument
constexpr uint32_t kMessageReachProgressRow = 0x82fff0edu;    // level 101, progress row

// Each sends only when the settings carry a message handler.
void Reach_Send(const GraphExtSettings* settings, int32_t level, uint32_t code);
void Reach_SendInt(const GraphExtSettings* settings, int32_t level, uint32_t code, int64_t value);
void Reach_SendDouble(const GraphExtSettings* settings, int32_t level, uint32_t code, double value);

// Turns a node weight check's answer into its message and result status
// (-8 too large, -9 missing); 0 when the check passed.
int32_t Reach_NodeWeightStatus(const GraphExtSettings* settings, int32_t check);
