// Version and interface-level operations of the extension head.
#pragma once

#include "host/extension.h"
#include "host/owner.h"

int32_t GraphExt_GetVersion(HostExtension* self, int64_t* a, int64_t* b, int64_t* c);
int32_t GraphExt_GetInterfaceLevel(HostExtension* self, int64_t* a, int64_t* b, int64_t* c);

// Passes level, code and the arguments to the owner's report slot.
int32_t GraphExt_ReportMessage(HostOwner* owner, int32_t level, int32_t code, ...);
