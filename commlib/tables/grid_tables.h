// The output tables of a grid run, written through the grid extension after
// the last level: every grid process defines each requested table with the
// same columns; the captains write the rows of their own nodes and links, the
// general the community sizes and the levels. A step answers 0, 0x803fc002,
// 0x843fe802 without the extension, 0x803fc003 for a definition the
// extension refuses or a node number out of range, or the extension's code.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"

struct HostExtension;

// Table 1: each own node's label and its community at every level.
int32_t outputNodes(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                    CommSolution* solution);
// Table 2: the links inside communities this captain received in the link exchange.
int32_t outputIntraCommLinks(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                             CommSolution* solution);
// Table 3: every level's community sizes.
int32_t outputCommSum(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                      CommSolution* solution);
// Table 4: every level's resolution, community count and modularity.
int32_t outputCommLevel(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                        CommSolution* solution);
// Table 5: the overlap rows.
int32_t outputCommOverlap(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                          CommSolution* solution);
// Table 6: the links between communities of the first level.
int32_t outputCommLinks(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                        CommSolution* solution);

// The requested tables in the order 2, 1, 3, 4, 5, 6; the first failing step's code.
int32_t writeGridTables(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                        CommSolution* solution);
