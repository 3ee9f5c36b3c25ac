// A captain's rows become link arrays (command 5 on every worker), and
// to-labels that name no node are numbered after every from-label: the
// general keeps each once, in the order the captains send them, and every
// process appends them to the labels; the last captain holds their nodes.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "commlib/input/phase_lines.h"
#include "community/state/comm_app.h"

// Share of new to-labels above which the general warns.
constexpr double kNewLabelWarnShare = 0.1;

// 0; -1 a failed lookup, read or map call; -2 a worker ended abnormally;
// 0x803fc002 memory; 0x803fc003 a count from a captain out of range; a
// failed collective's code. The captain's link arrays come from read_pool.
int32_t mapGridRows(CommEngineInterface* record, CommApp* app, HostPool* read_pool, HostPool* work_pool,
                    PhaseLines& lines);
