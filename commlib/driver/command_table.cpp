/*
 * Ties each command number to the function that carries it out on a worker. The table is filled at
 * the first call and shared by all later ones; gridCommMain puts it into the engine state before
 * it starts the workers. Entries are placed by constant, so the order of the assignments has no
 * meaning.
 */
#include "commlib/driver/command_table.h"

#include "commlib/base/comm_worker.h"
#include "commlib/components/component_unions.h"
#include "commlib/components/spread_min_component.h"
#include "commlib/counting/community_counts.h"
#include "commlib/counting/count_node_links.h"
#include "commlib/counting/intra_weight.h"
#include "commlib/counting/local_components.h"
#include "commlib/counting/overlap_rows.h"
#include "commlib/input/fill_node_lists.h"
#include "commlib/input/map_row_labels.h"
#include "commlib/links/collect_comm_links.h"
#include "commlib/merge/small_community_rows.h"
#include "commlib/pages/create_mem_page.h"
#include "commlib/propagation/level_start.h"
#include "commlib/propagation/update_label.h"
#include "commlib/recursion/recur_links.h"
#include "commlib/sorting/sort_chunk_records.h"

const CommWorkerCommandFn* engineCommandTable() {
  // A local static is initialised once even when several threads make the first call together; the
  // others wait until the lambda has returned.
  static const CommWorkerCommandFn* const table = [] {
    // Static because the returned pointer must outlive the lambda's call. The empty braces set
    // every slot to null, which is what unassigned numbers keep.
    static CommWorkerCommandFn commands[kCommCommandSlots] = {};
    // Each index must lie below kCommCommandSlots, and two commands sharing a number would leave
    // only the later assignment in force.
    commands[kCommandMapRowLabels] = mapRowLabels;
    commands[kCommandMapNewToLabels] = mapNewToLabels;
    commands[kCommandUpdateLabel] = updateLabel;
    commands[kCommandSumIntraWeight] = sumIntraWeight;
    commands[kCommandComputeCommNNodes] = computeCommNNodes;
    commands[kCommandCopyCommNNodes] = copyCommNNodes;
    commands[kCommandCountNodeLinks] = countNodeLinks;
    commands[kCommandSpreadMinComponent] = spreadMinComponent;
    commands[kCommandCreateMemPage] = CreateMemPage;
    commands[kCommandCountRecurLinks] = countRecurLinks;
    commands[kCommandCollectRecurLinks] = collectRecurLinks;
    commands[kCommandUnionLocalComponents] = unionLocalComponents;
    commands[kCommandCollectCrossLinks] = collectCrossLinks;
    commands[kCommandCountOverlapRows] = countOverlapRows;
    commands[kCommandFillOverlapRows] = fillOverlapRows;
    commands[kCommandCollectCommLinks] = collectCommLinks;
    commands[kCommandCollectCommLinksOnce] = collectCommLinksOnce;
    commands[kCommandCollectShuffledCommLinks] = collectShuffledCommLinks;
    commands[kCommandFillNodeLists] = fillNodeLists;
    commands[kCommandSortChunkRecords] = sortChunkRecords;
    commands[kCommandGatherSmallMembers] = gatherSmallMembers;
    commands[kCommandCountSmallRows] = countSmallRows;
    commands[kCommandWriteSmallRows] = writeSmallRows;
    commands[kCommandCollectComponentUnions] = collectComponentUnions;
    commands[kCommandStartLevelLabels] = startLevelLabels;
    commands[kCommandGatherAndCountLabels] = gatherAndCountLabels;
    return commands;
  }();
  return table;
}
