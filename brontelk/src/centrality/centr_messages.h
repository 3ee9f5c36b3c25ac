// Message codes of the centrality measures, and their sending.
#pragma once

#include <cstdint>

struct GraphExtSettings;

// Kept as int32: they are also the statuses the measures return.
constexpr int32_t kMessageHubAuthGraphType = static_cast<int32_t>(0x82fff0d6u);  // measure name
constexpr int32_t kMessagePageRankMethod = static_cast<int32_t>(0x82fff1b6u);    // no arguments
constexpr int32_t kMessageEigenNotUnique = static_cast<int32_t>(0x82fff1ccu);    // measure name
constexpr int32_t kMessageEigenPerturbed = static_cast<int32_t>(0x82fff1cdu);    // measure name
constexpr int32_t kMessageEigenDirected = static_cast<int32_t>(0x82fff1ceu);     // no arguments
constexpr int32_t kMessageNoConvergence = static_cast<int32_t>(0x82fff283u);     // no arguments
constexpr int32_t kMessageCentrNoGraph = static_cast<int32_t>(0x82fff0d8u);      // "centrality"
constexpr int32_t kMessageInDegreeUndirected = static_cast<int32_t>(0x82fff1a5u);  // no arguments

// Messages of the centrality run only.
constexpr int32_t kMessageCentrRunStart = static_cast<int32_t>(0x82fff1a6u);       // level 2, no arguments
constexpr int32_t kMessageClosenessVariant = static_cast<int32_t>(0x82fff1cfu);    // level 4, no arguments
constexpr int32_t kMessageNodeWeightTooLarge = static_cast<int32_t>(0x82fff0fcu);  // level 4, the limit
constexpr int32_t kMessageNodeWeightMissing = static_cast<int32_t>(0x82fff101u);   // level 4, no arguments
constexpr int32_t kMessageMeasureStart = static_cast<int32_t>(0x82fff1a8u);        // name
constexpr int32_t kMessageThreadedMeasureStart = static_cast<int32_t>(0x82fff1a9u);  // name, threads (int64)
constexpr int32_t kMessageMeasureMemory = static_cast<int32_t>(0x82fff1adu);       // MiB (double)
constexpr int32_t kMessageMeasureTimes = static_cast<int32_t>(0x82fff1abu);        // name, elapsed, processor
constexpr int32_t kMessageGroupPhaseTimes = static_cast<int32_t>(0x82fff1b3u);     // elapsed, processor
constexpr int32_t kMessageCentrInterrupted = static_cast<int32_t>(0x82fff0dau);    // level 3, no arguments
constexpr int32_t kMessageCentrRunTimes = static_cast<int32_t>(0x82fff1acu);       // elapsed, processor

// Through the settings' message handler, when there is one.
void centr_report(const GraphExtSettings* settings, int32_t level, int32_t code);
// The same with one UTF-16 text argument.
void centr_report_text(const GraphExtSettings* settings, int32_t level, int32_t code, const char16_t* text);
// The same with two doubles.
void centr_report_doubles(const GraphExtSettings* settings, int32_t level, int32_t code, double first,
                          double second);
