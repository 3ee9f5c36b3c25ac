// The general's relayed messages travel to the client, so when the client
// link fails nobody hears why the grid ends unless the general tells its own
// caller: one text line to the message handler in slot 10 of the entry
// record, with the link's code, before the run is aborted.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"

// When a send to the client failed during the run.
void printClientGone(CommEngineInterface* record, int32_t code);
// When the run's options or job did not arrive from the client.
void printNoClientRecord(CommEngineInterface* record, int32_t code);
