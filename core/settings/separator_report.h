// The separator line between blocks of messages.
#pragma once

#include <cstdint>

#include "host/host_report.h"

struct GraphExtSettings;

constexpr HostCode kMessageSeparator{0x82fff002u};

// Sends the settings' separator line at level 2; nothing without a message
// handler or with a line width of 0 or less.
void Settings_ReportSeparator(const GraphExtSettings* settings);
