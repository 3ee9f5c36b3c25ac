// The engine's worker commands by number.
#pragma once

#include "community/state/comm_app.h"

// kCommCommandSlots entries; null where a number runs nothing.
const CommWorkerCommandFn* engineCommandTable();
