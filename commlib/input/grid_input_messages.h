// Message codes of the grid input, with their levels and arguments (every
// value a double). Only the general sends them.
#pragma once

#include <cstdint>

#include "commlib/relay/relay.h"
#include "community/state/comm_app.h"

constexpr uint32_t kMessageGridNodes = 0x85ffe00fu;          // level 2, node count
constexpr uint32_t kMessageGridLinks = 0x85ffe010u;          // level 2, link count
constexpr uint32_t kMessageGridLabelTwice = 0x85ffe012u;     // level 4, none: a from label on two captains
constexpr uint32_t kMessageGridWeightSmall = 0x85ffe013u;    // level 4, none: a weight of 1e-12 or less
constexpr uint32_t kMessageGridManyNewLabels = 0x85ffe01bu;  // level 3, new to-labels: above a tenth of the nodes
constexpr uint32_t kMessageGridNoRows = 0x85ffe01cu;         // level 4, none
constexpr uint32_t kMessageGridReadFailed = 0x85ffe01du;     // level 4, none: a process failed its read
constexpr uint32_t kMessageGridSelfLinks = 0x85ffe01eu;      // level 3, self-links left out
constexpr uint32_t kMessageGridInputRead = 0x85ffe01fu;      // level 2, none
constexpr uint32_t kMessageGridWeightLarge = 0x82fff0fau;    // level 4, the limit
constexpr uint32_t kMessageGridWeightMissing = 0x82fff102u;  // level 4, none

// A note of the general; every other role sends nothing.
template <typename... Values>
void generalNote(CommEngineInterface* record, const CommApp* app, int32_t level, uint32_t code, Values... values) {
  if (app->role == kRoleGeneral) postNote(record, app->role, level, HostCode{code}, values...);
}
