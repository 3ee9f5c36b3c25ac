/*
 * Builds the entry table for the host and serves its extension-level calls. The table, its holder
 * and the settings all come from one new pool, so a single pool destroy undoes a half-built table
 * as well as a finished one. The setters find the settings through the table and leave the storing
 * to shared functions.
 */
#include "frame/factory.h"

#include "core/exports/ext_head.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Gives null for a missing table or holder, and the setters pass that null on to the store
// functions.
GraphExtSettings* extension_settings(GraphExtEntryTable* table) {
  if (table == nullptr || table->holder == nullptr) return nullptr;
  return table->holder->settings;
}

// Returns null at the first failed allocation and frees nothing itself; the caller destroys the
// pool with whatever was already taken from it. The release slot is left for the host.
GraphExtEntryTable* build_table(HostPool* pool, HostOwner* owner) {
  auto* table = static_cast<GraphExtEntryTable*>(host_pool_alloc(pool, sizeof(GraphExtEntryTable), true));
  if (table == nullptr) return nullptr;
  auto* holder = static_cast<GraphExtSettingsHolder*>(host_pool_alloc(pool, sizeof(GraphExtSettingsHolder), true));
  if (holder == nullptr) return nullptr;
  table->holder = holder;
  holder->settings = static_cast<GraphExtSettings*>(host_pool_alloc(pool, sizeof(GraphExtSettings), true));
  if (holder->settings == nullptr) return nullptr;

  table->owner = owner;
  table->pool = pool;
  table->get_version = GraphExt_GetVersion;
  table->get_interface_level = GraphExt_GetInterfaceLevel;
  table->terminate = GraphExt_Terminate;
  table->set_message_handler = GraphExt_SetMessageHandler;
  table->set_line_size = GraphExt_SetLineSize;
  table->set_interrupt_check = GraphExt_SetInterruptCheck;
  // Adds slots 15 to 55 once the extension-level ones are set.
  GraphExt_FillInstanceEntries(table);
  return table;
}

}  // namespace

QV_EXPORT GraphExtEntryTable* quorvel(HostKernel* kernel, HostOwner* owner) {
  // The pool comes from the kernel given here, not the stored one.
  HostPool* pool = host_create_pool(kernel, owner, "QUORVEL_Extension_pool");
  // A pool that could not be created and a table that could not be built take the same failure
  // path.
  GraphExtEntryTable* table = pool != nullptr ? build_table(pool, owner) : nullptr;
  if (table != nullptr) return table;
  // Without an owner there is nobody to report to, and the null return is the only sign of
  // failure.
  if (owner != nullptr) GraphExt_ReportMessage(owner, kLevelError, kStatusOutOfMemory);
  if (pool != nullptr) host_pool_destroy(pool);
  return nullptr;
}

// A missing table or pool counts as already finished and returns 0; otherwise the result is the
// pool's own.
int32_t GraphExt_Terminate(GraphExtEntryTable* table) {
  if (table == nullptr || table->pool == nullptr) return 0;
  return host_pool_destroy(table->pool);
}

// Sets the extension's handler, not that of an existing instance, which has its own entry in slot
// 17.
int32_t GraphExt_SetMessageHandler(GraphExtEntryTable* table, HostMessageHandler* handler) {
  return GraphExtSettings_StoreMessageHandler(extension_settings(table), handler);
}

int32_t GraphExt_SetLineSize(GraphExtEntryTable* table, int32_t width) {
  return GraphExtSettings_StoreLineSize(extension_settings(table), width);
}

int32_t GraphExt_SetInterruptCheck(GraphExtEntryTable* table, void* user_data, HostInterruptCheck check) {
  return GraphExtSettings_StoreInterruptCheck(extension_settings(table), user_data, check);
}
