// Message codes of the community runs, with their levels and arguments.
#pragma once

#include <cstdint>

constexpr uint32_t kMessageCommLimitOneResolution = 0x82fff322u;  // level 3, none
constexpr uint32_t kMessageCommLabelPropagationResolution = 0x82fff323u;  // level 3, none
constexpr uint32_t kMessageCommLimitNoCommunityLinks = 0x82fff324u;  // level 3, none
constexpr uint32_t kMessageCommInterrupted = 0x82fff0dau;  // level 3, none
