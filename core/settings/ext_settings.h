// Settings record of an extension or an instance: the first argument of
// almost every operation. The host reads it and may fill the grid binding.
#pragma once

#include <cstdint>

#include "host/interrupt.h"
#include "host/kernel.h"

constexpr int kSeparatorUnits = 1026;

struct GraphExtSettings {
  HostPool* pool;
  HostMessageHandler* message_handler;  // null: silent
  void* session_encoding;               // filled by the host
  HostExtension* timer_service;         // null: no stopwatch is made
  HostExtension* map_service;           // set by the host only
  void* grid_binding;                   // filled by the host only
  int32_t line_width;
  char16_t separator_line[kSeparatorUnits];
  HostInterruptCheck interrupt_check;
  void* interrupt_user_data;
};
static_assert(offsetof(GraphExtSettings, pool) == 0);
static_assert(offsetof(GraphExtSettings, message_handler) == 8);
static_assert(offsetof(GraphExtSettings, session_encoding) == 16);
static_assert(offsetof(GraphExtSettings, timer_service) == 24);
static_assert(offsetof(GraphExtSettings, map_service) == 32);
static_assert(offsetof(GraphExtSettings, grid_binding) == 40);
static_assert(offsetof(GraphExtSettings, line_width) == 48);
static_assert(offsetof(GraphExtSettings, separator_line) == 52);
static_assert(offsetof(GraphExtSettings, interrupt_check) == 2104);
static_assert(offsetof(GraphExtSettings, interrupt_user_data) == 2112);
static_assert(sizeof(GraphExtSettings) == 2120);

struct GraphExtSettingsHolder {
  HostPool* pool;
  HostExtension* timer;
  GraphExtSettings* settings;
};
static_assert(sizeof(GraphExtSettingsHolder) == 24);

// Stores the width and rebuilds the separator line from it.
void GraphExtSettings_SetLineSize(GraphExtSettings* settings, int32_t width);

// True when the run should stop: both the check and its user data are set and it answers non-zero.
bool GraphExtSettings_Interrupted(const GraphExtSettings* settings);
// The community code's poll: true when the check is set and answers non-zero
// for its user data, which may be null.
bool GraphExtSettings_PollInterrupt(const GraphExtSettings* settings);

// The settings setters of the extension and of an instance, on the record
// their entry found: 0, or kStatusBadArgument when it found none.
int32_t GraphExtSettings_StoreMessageHandler(GraphExtSettings* settings, HostMessageHandler* handler);
int32_t GraphExtSettings_StoreLineSize(GraphExtSettings* settings, int32_t width);
int32_t GraphExtSettings_StoreInterruptCheck(GraphExtSettings* settings, void* user_data, HostInterruptCheck check);
