/*
 * Decides whether a reach run by group may start. Each check either passes or leaves through
 * refuse, which sets both results, so the first failure ends the sequence and later checks never
 * run. The order matters: the label scan and the source loop read arrays whose pointers and counts
 * the argument check has already vetted.
 */
#include "brontelk/src/reach/reach_group_checks.h"

#include "core/graph/init_flag_check.h"
#include "brontelk/src/reach/reach_messages.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_work.h"
#include "core/graph/graph.h"
#include "core/graph/graph_build_options.h"
#include "core/graph/graph_weight_check.h"
#include "core/link_table/group_labels.h"
#include "core/link_table/link_table.h"
#include "core/link_table/link_table_weight_check.h"
#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"
#include "core/settings/settings_report.h"

namespace {

constexpr int32_t kInvalidRun = -2;

// Gives false in every case so that a check can return it directly. When run_value is kStatusOk
// the refusal shows only in work->status and in the false result, not in *run_status.
bool refuse(GraphReachWork* work, int32_t* run_status, int32_t work_status, int32_t run_value) {
  work->status = work_status;
  *run_status = run_value;
  return false;
}

// The pointers are tested first because the node count is read through the table. Null labels pass
// for a table of 0 nodes, and a null node list passes for a count of 0.
bool arguments_sound(const ReachGroupInputs& in) {
  if (in.table == nullptr || in.build == nullptr || in.options == nullptr) return false;
  const int32_t n = in.table->node_count;
  if (n < 0 || (n > 0 && in.labels == nullptr)) return false;
  if (in.check_nodes != 0 && (in.node_count < 0 || (in.node_count > 0 && in.nodes == nullptr))) return false;
  return in.check_hop_limit == 0 || in.options->hop_limit >= 1;
}

}  // namespace

bool ReachGroups_Check(GraphExtSettings* settings, const ReachGroupInputs& in, GraphReachWork* work,
                       int32_t* run_status) {
  *run_status = kStatusOk;
  if (!arguments_sound(in)) return refuse(work, run_status, kInvalidRun, kStatusBadArgument);
  // Without the reach request no subgraph could pass its Init check: say so once.
  if (in.build->reach_request == 0) {
    const char16_t* flag = u"GraphReach_Init";
    Settings_Report(settings, kLevelError, kMessageInitMissing, WideStr_Length(flag), flag,
                    WideStr_Length(in.operation), in.operation);
    return refuse(work, run_status, kInvalidRun, kStatusOk);
  }
  // The split needs both conditions: a hop limit of 2 is refused on a directed graph, and a limit
  // of 1 is refused on an undirected one.
  if (in.options->in_out_split != 0 && !(in.options->hop_limit == 1 && in.build->graph_type != kGraphUndirected)) {
    Reach_Send(settings, kLevelError, kMessageReachSplitRefused);
    return refuse(work, run_status, kInvalidRun, kStatusOk);
  }
  const int32_t weights = Reach_NodeWeightStatus(settings, GraphLinkTable_CheckNodeWeights(in.table, kWeightLimit));
  if (weights != 0) return refuse(work, run_status, weights, kStatusOk);
  const int32_t n = in.table->node_count;
  const GroupLabelScan labels = GroupLabels_Scan(in.labels, n, false);
  if (!labels.accepted) {
    GroupLabels_ReportRefused(settings);
    return refuse(work, run_status, kInvalidRun, kStatusBadArgument);
  }
  if (in.check_nodes != 0) {
    for (int32_t i = 0; i < in.node_count; ++i) {
      // With n = 5 the nodes 0 to 4 pass, while -1 or 5 ends the run with a message carrying that
      // value. With n = 0 any listed node is refused.
      if (in.nodes[i] < 0 || in.nodes[i] >= n) {
        Reach_SendInt(settings, kLevelError, kMessageReachSourceOutside, in.nodes[i]);
        return refuse(work, run_status, kInvalidRun, kStatusOk);
      }
    }
  }
  return true;
}
