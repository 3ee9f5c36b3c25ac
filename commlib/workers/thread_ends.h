// The engine's fallback when the host's wait for its threads fails: the
// threads' ended words are polled, for a bounded time, so no stop spins
// forever and nothing a thread reads is freed while it may still run.
#pragma once

#include <cstdint>

struct HostThread;

// The longest the engine waits for threads to end, in milliseconds.
constexpr int32_t kThreadExitWaitMs = 2000000;

// Polls until every thread given has ended (a null thread counts as ended),
// at most about kThreadExitWaitMs on the host clock, and at most as many
// 1 ms pauses where the clock does not move. True once all have ended.
bool awaitThreadEnds(int64_t count, HostThread* (*thread_of)(void* context, int64_t j), void* context);
