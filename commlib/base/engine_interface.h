// The entry record of the engine library: 12 pointer-sized slots that begin
// with the head every host extension shares. The first library and the host
// address it by slot number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/extension.h"
#include "host/message_handler.h"
#include "host/pool.h"

struct CommEngineInterface;
struct HostClientChannel;
struct GraphLinkTable;
struct CommOptions;
struct JobDescriptor;
struct CommSolution;

// Client flag 0 runs the problem on this machine; any other value is the client of a grid run.
// The table out receives the timing table of a grid run (client side only).
using CommEngineRunFn = int32_t (*)(CommEngineInterface* record, HostClientChannel* channel, int32_t client_flag,
                                    GraphLinkTable* links, CommOptions* options, JobDescriptor* job,
                                    CommSolution* solution, void** table_out);

struct CommEngineInterface {
  HostExtension head;                  // 0 to 6: release (the host's), version, level, terminate
  HostSlot slots7_8[2];
  HostPool* pool;                      // 9: the extension pool that holds the record
  HostMessageHandler* message_handler; // 10: written by the caller before each run
  CommEngineRunFn run;                 // 11
};
static_assert(offsetof(CommEngineInterface, head) == 0);
static_assert(offsetof(CommEngineInterface, pool) == host_slot_offset(9));
static_assert(offsetof(CommEngineInterface, message_handler) == host_slot_offset(10));
static_assert(offsetof(CommEngineInterface, run) == host_slot_offset(11));
static_assert(sizeof(CommEngineInterface) == 12 * 8);
