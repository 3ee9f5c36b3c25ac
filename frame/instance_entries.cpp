/*
 * Connects the instance slots of the entry table to the functions behind them. The factory calls
 * it while building a table, and afterwards the host reaches these functions only by slot
 * position.
 */
#include "frame/instance_entries.h"

#include "frame/factory.h"

// The table must not be null. Assignments follow slot order, which makes a gap easy to spot, but
// the member name decides the position. Slots 0 to 14 are not touched. The compiler rejects a
// function whose signature differs from its slot's, yet two slots of the same signature, such as
// run_summary and a similar run on a Graph, could be crossed unnoticed.
void GraphExt_FillInstanceEntries(GraphExtEntryTable* t) {
  t->create_instance = GraphExt_CreateInstance;
  t->destroy_instance = GraphExt_DestroyInstance;
  t->inst_set_message_handler = GraphInst_SetMessageHandler;
  t->inst_set_line_size = GraphInst_SetLineSize;
  t->inst_set_interrupt_check = GraphInst_SetInterruptCheck;
  t->get_memory_usage = GraphInst_GetMemoryUsage;
  t->get_settings = GraphInst_GetSettings;
  t->get_results = GraphInst_GetResults;
  t->get_options = GraphInst_GetOptions;
  t->reset_options = GraphInst_ResetOptions;
  t->copy_options = GraphInst_CopyOptions;
  t->get_int_option = GraphInst_GetIntOption;
  t->get_double_option = GraphInst_GetDoubleOption;
  t->set_int_option = GraphInst_SetIntOption;
  t->set_double_option = GraphInst_SetDoubleOption;
  t->set_double_list_option = GraphInst_SetDoubleListOption;
  t->run_community = GraphInst_RunCommunity;
  t->run_community_links = GraphInst_RunCommunityLinks;
  t->run_summary = GraphInst_RunSummary;
  t->run_summary_by_group = GraphInst_RunSummaryByGroup;
  t->create_reach_work = GraphInst_CreateReachWork;
  t->free_reach_work = GraphInst_FreeReachWork;
  t->run_reach_by_group_threaded = GraphInst_RunReachByGroupThreaded;
  t->run_reach_by_group = GraphInst_RunReachByGroup;
  t->run_reach = GraphInst_RunReach;
  t->run_reach_group = GraphInst_RunReachGroup;
  t->create_centrality_state = GraphInst_CreateCentralityState;
  t->free_centrality_state = GraphInst_FreeCentralityState;
  t->run_centrality = GraphInst_RunCentrality;
  t->run_centrality_by_group = GraphInst_RunCentralityByGroup;
  t->free_community_results = GraphInst_FreeCommunityResults;
  t->get_int_result = GraphInst_GetIntResult;
  t->get_ptr_result = GraphInst_GetPtrResult;
  // The loop must take each slot by reference, or it would fill copies. All three get the same
  // function, so a call to any of them lands on a real address.
  for (auto& slot : t->unsupported) slot = GraphInst_Unsupported;
  t->get_centrality_int_array = GraphInst_GetCentralityIntArray;
  t->get_centrality_array = GraphInst_GetCentralityArray;
  t->get_summary_counts = GraphInst_GetSummaryCounts;
  t->get_summary_group_counts = GraphInst_GetSummaryGroupCounts;
  t->get_summary_node_arrays = GraphInst_GetSummaryNodeArrays;
}
