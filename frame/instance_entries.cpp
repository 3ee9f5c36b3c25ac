// Instance entry points (slots 15 to 55). Until the instance machinery is
// built every slot refuses: 0x803fc003 returned or put in the status out,
// null for entries that hand out a record.
#include <tuple>

#include "frame/factory.h"
#include "frame/status.h"

namespace {

template <typename... Args>
int32_t refuse(Args...) {
  return kStatusBadArgument;
}

template <typename Record, typename... Args>
Record* refuse_record(Args...) {
  return nullptr;
}

template <typename Record, typename... Args>
Record* refuse_record_with_status(Args... args) {
  int32_t* status = std::get<sizeof...(Args) - 1>(std::tuple<Args...>(args...));
  if (status != nullptr) *status = kStatusBadArgument;
  return nullptr;
}

int32_t refuse_reach(Inst, Graph*, int32_t, const int32_t*, int32_t, GraphReachWork*, int32_t* status) {
  if (status != nullptr) *status = kStatusBadArgument;
  return 0;
}

int32_t GraphInst_Unsupported() { return kStatusBadArgument; }

}  // namespace

void GraphExt_FillInstanceEntries(GraphExtEntryTable* t) {
  t->create_instance = refuse_record_with_status<GraphExtInstance, GraphExtEntryTable*, int32_t, int32_t*>;
  t->destroy_instance = refuse<Inst>;
  t->inst_set_message_handler = refuse<Inst, HostMessageHandler*>;
  t->inst_set_line_size = refuse<Inst, int32_t>;
  t->inst_set_interrupt_check = refuse<Inst, void*, HostInterruptCheck>;
  t->get_memory_usage = refuse<Inst, int64_t*, int64_t*>;
  t->get_settings = refuse_record<GraphExtSettings, Inst>;
  t->get_results = refuse_record<void, Inst>;
  t->get_options = refuse_record<void, Inst>;
  t->reset_options = refuse<Inst>;
  t->copy_options = refuse<Inst, void*>;
  t->get_int_option = refuse<Inst, int32_t, int32_t*>;
  t->get_double_option = refuse<Inst, int32_t, double*>;
  t->set_int_option = refuse<Inst, int32_t, int32_t>;
  t->set_double_option = refuse<Inst, int32_t, double>;
  t->set_double_list_option = refuse<Inst, int32_t, int32_t, const double*>;
  t->run_community = refuse<Inst, Graph*>;
  t->run_community_links = refuse<Inst, GraphLinkTable*>;
  t->run_summary = refuse<Inst, Graph*>;
  t->run_summary_by_group = refuse<Inst, GraphLinkTable*, GraphBuildOptions*, const int32_t*>;
  t->create_reach_work = refuse_record_with_status<GraphReachWork, Inst, int32_t, int32_t*>;
  t->free_reach_work = refuse<Inst, GraphReachWork*>;
  t->run_reach_by_group_threaded = refuse<Inst, GraphLinkTable*, GraphBuildOptions*, const int32_t*, int32_t,
                                          const int32_t*, const int32_t*, GraphReachWork*, GraphReachWork*>;
  t->run_reach_by_group = refuse<Inst, GraphLinkTable*, GraphBuildOptions*, const int32_t*, int32_t,
                                 const int32_t*, int32_t, GraphReachWork*>;
  t->run_reach = refuse_reach;
  t->run_reach_group = refuse<Inst, Graph*, int32_t, const int32_t*, int32_t, int32_t, GraphReachWork*>;
  t->create_centrality_state =
      refuse_record_with_status<GraphCentrState, Inst, int32_t, int32_t, int32_t, int32_t*>;
  t->free_centrality_state = refuse<Inst, GraphCentrState*>;
  t->run_centrality = refuse<Inst, Graph*, void*, int32_t, const int32_t*>;
  t->run_centrality_by_group = refuse<Inst, GraphLinkTable*, GraphBuildOptions*, const int32_t*>;
  t->free_community_results = refuse<Inst, CommSolution*>;
  t->get_int_result = refuse<Inst, int32_t, int32_t*>;
  t->get_ptr_result = refuse<Inst, int32_t, void*>;
  for (auto& slot : t->unsupported) slot = GraphInst_Unsupported;
  t->get_centrality_int_array = refuse_record_with_status<int32_t, Inst, int32_t, int32_t*>;
  t->get_centrality_array = refuse_record_with_status<double, Inst, int32_t, int32_t*>;
  t->get_summary_counts = refuse_record<void, Inst>;
  t->get_summary_group_counts = refuse_record<void, Inst>;
  t->get_summary_node_arrays = refuse_record<void, Inst>;
}
