// The separator line between blocks of messages.
#pragma once

#include <cstdint>

struct GraphExtSettings;

constexpr uint32_t kMessageSeparator = 0x82fff002u;

// Sends the settings' separator line at level 2; nothing without a message
// handler or with a line width of 0 or less.
void Settings_ReportSeparator(const GraphExtSettings* settings);
