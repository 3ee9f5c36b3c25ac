// The test every traversal and search makes first: the graph must declare the
// Init flag of the analysis, or the call is refused with a message naming
// the flag and the operation.
#pragma once

#include <cstdint>

#include "host/host_report.h"

struct Graph;
struct GraphExtSettings;

// Sent at level 4 with two texts: the Init flag's name and the operation's.
constexpr HostCode kMessageInitMissing{0x82fff0ccu};
constexpr int32_t kStatusInitMissing = kMessageInitMissing.status();

// 0 when the graph declares the flag; otherwise sends the message through the
// settings' handler (when both are set) and returns 0x82fff0cc.
int32_t Graph_RequireInit(const Graph* graph, const GraphExtSettings* settings, int32_t flag,
                          const char16_t* init_name, const char16_t* operation);
