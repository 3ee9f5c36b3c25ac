// An analysis instance: one kind, its own pool, timer handle, settings and options.
#pragma once

#include "frame/entry_table.h"

enum GraphExtKind : int32_t {
  kKindSummary = 1,
  kKindReach = 2,
  kKindCentrality = 3,
  kKindCommunity = 4,
};

struct GraphExtInstance {
  GraphExtEntryTable* table;
  int32_t kind;
  void* results;  // the last run's; always empty for reach
  void* options;
  GraphExtSettingsHolder* holder;  // instance pool, timer handle, settings
};
static_assert(offsetof(GraphExtInstance, table) == 0);
static_assert(offsetof(GraphExtInstance, kind) == 8);
static_assert(offsetof(GraphExtInstance, results) == 16);
static_assert(offsetof(GraphExtInstance, options) == 24);
static_assert(offsetof(GraphExtInstance, holder) == 32);
static_assert(sizeof(GraphExtInstance) == 40);

inline bool GraphExt_IsKnownKind(int32_t kind) { return kind >= kKindSummary && kind <= kKindCommunity; }

// The instance's settings record, or null when the instance or its holder is missing.
inline GraphExtSettings* GraphInst_Settings(const GraphExtInstance* instance) {
  if (instance == nullptr || instance->holder == nullptr) return nullptr;
  return instance->holder->settings;
}

// True when the instance has an options record and is of the given kind.
inline bool GraphInst_HasOptionsOfKind(const GraphExtInstance* instance, int32_t kind) {
  return instance != nullptr && instance->options != nullptr && instance->kind == kind;
}
