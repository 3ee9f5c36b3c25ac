// The 56-slot entry-point table the factory hands to the host. The host
// calls slots by position; slot 2 (release) is the host's to fill.
#pragma once

#include "core/settings/ext_settings.h"

// Declared only by name: the table holds pointers to these types, so its users need no definition
// of them until they look inside one.
struct GraphExtEntryTable;
struct GraphExtInstance;
struct Graph;
struct GraphLinkTable;
struct GraphBuildOptions;
struct GraphReachWork;
struct GraphCentrState;
struct CommSolution;

using Inst = GraphExtInstance*;

// The layout is a binary contract: the host finds an entry by its position, so members can't be
// reordered, inserted or removed without moving what follows. The functions of slots 3 to 14 take
// the table where they act on it, while those from 16 on work on an instance, except the
// unsupported three.
struct GraphExtEntryTable {
  // The members named slot0, slot1, slot5, slot7 and slot8 hold their positions. The factory
  // assigns nothing to them, but removing one would shift the slots after it.
  HostSlot slot0;
  HostSlot slot1;
  HostExtensionReleaseFn release;  // 2, filled by the host
  HostExtensionTripleFn get_version;
  HostExtensionTripleFn get_interface_level;
  HostSlot slot5;
  // Destroys the pool the table itself was allocated from, so the table pointer must not be used
  // after this call.
  int32_t (*terminate)(GraphExtEntryTable* table);
  HostSlot slot7;
  HostSlot slot8;
  // Kept from the factory call that built the table.
  HostOwner* owner;                  // 9
  // Holds the table, the settings holder and the extension's settings; terminate destroys all of
  // them together.
  HostPool* pool;                    // 10
  // The way to the extension-level settings, which the next three entries write to. An instance
  // has a holder of its own.
  GraphExtSettingsHolder* holder;    // 11
  int32_t (*set_message_handler)(GraphExtEntryTable* table, HostMessageHandler* handler);
  int32_t (*set_line_size)(GraphExtEntryTable* table, int32_t width);
  int32_t (*set_interrupt_check)(GraphExtEntryTable* table, void* user_data, HostInterruptCheck check);
  // 15 to 55: instances.
  Inst (*create_instance)(GraphExtEntryTable* table, int32_t kind, int32_t* status);
  // Takes the instance alone; the instance record keeps the pointer to its table.
  int32_t (*destroy_instance)(Inst instance);
  int32_t (*inst_set_message_handler)(Inst instance, HostMessageHandler* handler);
  int32_t (*inst_set_line_size)(Inst instance, int32_t width);
  int32_t (*inst_set_interrupt_check)(Inst instance, void* user_data, HostInterruptCheck check);
  int32_t (*get_memory_usage)(Inst instance, int64_t* first, int64_t* second);
  GraphExtSettings* (*get_settings)(Inst instance);
  void* (*get_results)(Inst instance);
  void* (*get_options)(Inst instance);
  int32_t (*reset_options)(Inst instance);
  int32_t (*copy_options)(Inst instance, void* source);
  // Returns 0 when the code is an integer option. The example host relies on a nonzero result for
  // other codes to tell integer options from double ones.
  int32_t (*get_int_option)(Inst instance, int32_t code, int32_t* value);
  int32_t (*get_double_option)(Inst instance, int32_t code, double* value);
  // A nonzero result means the value was refused. Reading the option first does not show whether a
  // value will be accepted.
  int32_t (*set_int_option)(Inst instance, int32_t code, int32_t value);
  int32_t (*set_double_option)(Inst instance, int32_t code, double value);
  int32_t (*set_double_list_option)(Inst instance, int32_t code, int32_t count, const double* values);
  // Takes a built graph, whereas the next entry takes the link table directly.
  int32_t (*run_community)(Inst instance, Graph* graph);
  int32_t (*run_community_links)(Inst instance, GraphLinkTable* links);
  // The return value is the call's own result; the run's status is read separately as integer
  // result 500.
  int32_t (*run_summary)(Inst instance, Graph* graph);
  // Takes the link table and build options in place of a graph, with one group label per node.
  int32_t (*run_summary_by_group)(Inst instance, GraphLinkTable* links, GraphBuildOptions* build,
                                  const int32_t* labels);
  // The work record is sized for node_count nodes and goes back through free_reach_work with the
  // same instance. The status comes through the pointer because the return value is the record.
  GraphReachWork* (*create_reach_work)(Inst instance, int32_t node_count, int32_t* status);
  int32_t (*free_reach_work)(Inst instance, GraphReachWork* work);
  // Entry i of nodes goes with entry i of tags, so both arrays need count elements. The example
  // host passes null for work2.
  int32_t (*run_reach_by_group_threaded)(Inst instance, GraphLinkTable* links, GraphBuildOptions* build,
                                         const int32_t* labels, int32_t count, const int32_t* nodes,
                                         const int32_t* tags, GraphReachWork* work, GraphReachWork* work2);
  // Differs from the threaded entry in taking one tag for the whole source list and a single work
  // record.
  int32_t (*run_reach_by_group)(Inst instance, GraphLinkTable* links, GraphBuildOptions* build,
                                const int32_t* labels, int32_t count, const int32_t* sources, int32_t tag,
                                GraphReachWork* work);
  // Has a status pointer as well as a return value; the example host reads only the pointer.
  int32_t (*run_reach)(Inst instance, Graph* graph, int32_t count, const int32_t* sources, int32_t tag,
                       GraphReachWork* work, int32_t* status);
  int32_t (*run_reach_group)(Inst instance, Graph* graph, int32_t count, const int32_t* sources, int32_t tag,
                             int32_t group, GraphReachWork* work);
  // Hands back a state that free_centrality_state takes with the instance, the same pairing as for
  // reach work.
  GraphCentrState* (*create_centrality_state)(Inst instance, int32_t node_count, int32_t link_count,
                                              int32_t workspace, int32_t* status);
  int32_t (*free_centrality_state)(Inst instance, GraphCentrState* state);
  int32_t (*run_centrality)(Inst instance, Graph* graph, void* pass_through, int32_t source_count,
                            const int32_t* sources);
  int32_t (*run_centrality_by_group)(Inst instance, GraphLinkTable* links, GraphBuildOptions* build,
                                     const int32_t* labels);
  int32_t (*free_community_results)(Inst instance, CommSolution* solution);
  int32_t (*get_int_result)(Inst instance, int32_t code, int32_t* value);
  // The untyped pointer must point at the type the code calls for: a double for the times 700 and
  // 701. The compiler can't catch a wrong one.
  int32_t (*get_ptr_result)(Inst instance, int32_t code, void* value);
  // One array member covers three positions, which puts the next entry at slot 51.
  int32_t (*unsupported[3])();  // 48 to 50
  int32_t* (*get_centrality_int_array)(Inst instance, int32_t code, int32_t* status);
  double* (*get_centrality_array)(Inst instance, int32_t code, int32_t* status);
  // Returned untyped; for a summary instance the caller casts it to GraphSummaryCounts.
  void* (*get_summary_counts)(Inst instance);
  // An array with one record per group, whose length is integer result 506. The example host
  // checks it for null before indexing.
  void* (*get_summary_group_counts)(Inst instance);
  void* (*get_summary_node_arrays)(Inst instance);
};
// These checks pin chosen slots at compile time. With 8-byte slots, run_summary at slot 33 lies at
// byte 264, and one member added before it would move it to 272 and stop the build. Two members
// swapped between checked slots would pass, so compare the order by hand as well.
static_assert(offsetof(GraphExtEntryTable, get_version) == host_slot_offset(3));
static_assert(offsetof(GraphExtEntryTable, terminate) == host_slot_offset(6));
static_assert(offsetof(GraphExtEntryTable, owner) == host_slot_offset(9));
static_assert(offsetof(GraphExtEntryTable, holder) == host_slot_offset(11));
static_assert(offsetof(GraphExtEntryTable, set_interrupt_check) == host_slot_offset(14));
static_assert(offsetof(GraphExtEntryTable, create_instance) == host_slot_offset(15));
static_assert(offsetof(GraphExtEntryTable, set_double_list_option) == host_slot_offset(30));
static_assert(offsetof(GraphExtEntryTable, run_summary) == host_slot_offset(33));
static_assert(offsetof(GraphExtEntryTable, run_reach_by_group_threaded) == host_slot_offset(37));
static_assert(offsetof(GraphExtEntryTable, run_centrality) == host_slot_offset(43));
static_assert(offsetof(GraphExtEntryTable, get_int_result) == host_slot_offset(46));
static_assert(offsetof(GraphExtEntryTable, unsupported) == host_slot_offset(48));
static_assert(offsetof(GraphExtEntryTable, get_centrality_int_array) == host_slot_offset(51));
static_assert(offsetof(GraphExtEntryTable, get_summary_node_arrays) == host_slot_offset(55));
// 448 bytes in all, which also catches a member added or dropped after the last checked slot.
static_assert(sizeof(GraphExtEntryTable) == 56 * 8);
