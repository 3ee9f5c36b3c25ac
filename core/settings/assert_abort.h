// The abort after a failed internal assertion.
#pragma once

#include <cstdint>

#include "host/wide_str.h"

struct GraphExtSettings;

// Asks the host to abort; returns what the host returns.
int32_t Assert_Abort();

// Prints "ASSERTION FILE: %s, LINE: %d" through the settings' handler, then aborts.
int32_t Assert_Fail(const GraphExtSettings* settings, const char16_t* file, int64_t line);

// Evaluates to true when the condition holds; otherwise reports and asks the host to abort.
#define QV_ASSERT(settings, condition) \
  ((condition) ? true : (Assert_Fail((settings), QV_WIDEN(__FILE__), __LINE__), false))
