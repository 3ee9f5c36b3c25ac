// The quorvel factory and the extension-level entries of its table.
#pragma once

#include "frame/entry_table.h"
#include "core/exports/exports.h"

QV_EXPORT GraphExtEntryTable* quorvel(HostKernel* kernel, HostOwner* owner);

int32_t GraphExt_Terminate(GraphExtEntryTable* table);
int32_t GraphExt_SetMessageHandler(GraphExtEntryTable* table, HostMessageHandler* handler);
int32_t GraphExt_SetLineSize(GraphExtEntryTable* table, int32_t width);
int32_t GraphExt_SetInterruptCheck(GraphExtEntryTable* table, void* user_data, HostInterruptCheck check);

// Fills slots 15 to 55.
void GraphExt_FillInstanceEntries(GraphExtEntryTable* table);
