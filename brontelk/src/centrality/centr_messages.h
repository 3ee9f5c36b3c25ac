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

// Through the settings' message handler, when there is one.
void centr_report(const GraphExtSettings* settings, int32_t level, int32_t code);
// The same with one UTF-16 text argument.
void centr_report_text(const GraphExtSettings* settings, int32_t level, int32_t code, const char16_t* text);
