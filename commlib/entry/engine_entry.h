// The entry record's operations and the factory export of the engine library.
#pragma once

#include "commlib/base/engine_interface.h"
#include "core/exports/exports.h"

// The factory: the record from a new extension pool of the stored kernel, or
// null (no kernel stored, no pool, no record). The first argument is ignored.
QV_EXPORT CommEngineInterface* dranfeld(void* ignored, HostOwner* owner);

// Writes 1, 0, 0.
int32_t commGetInterfaceLevel(HostExtension* record, int64_t* a, int64_t* b, int64_t* c);
// Destroys the pool of slot 9, and the record with it; 0 when there is none.
int32_t commTerminate(HostExtension* record);
// Client flag 0: the run on this machine; any other: the client of a grid run.
int32_t commEngineRun(CommEngineInterface* record, HostClientChannel* channel, int32_t client_flag,
                      GraphLinkTable* links, CommOptions* options, JobDescriptor* job, CommSolution* solution,
                      void** table_out);
