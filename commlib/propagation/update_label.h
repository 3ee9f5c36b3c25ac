// Command 7: every worker chooses a new label for each node of its pages from
// the labels of the previous loop. A node takes the neighbouring label of the
// best size-penalised weight (summed weight - resolution x size), keeps its
// own when nothing scores at least 0, when its own is among the best, or with
// the keep-label probability; ties (within 1e-6 of the mean magnitude of the
// node's own link weights) are drawn from the node's own generator.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"

// Loops at or below this draw among tied labels in ascending label order;
// later loops in the order of their first appearance around the node.
constexpr int32_t kSortedLabelLoops = 10;

// Writes every node's new label into its LabelNodeState and the number that
// differ from their label into the worker's changed count; reads labels,
// sizes and the loop number, writes nothing else. Always 0.
int32_t updateLabel(CommWorker* worker);
