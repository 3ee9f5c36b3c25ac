// Instance entry points, slots 15 to 55 of the entry table.
#pragma once

#include "frame/instance.h"

// 15, 16
GraphExtInstance* GraphExt_CreateInstance(GraphExtEntryTable* table, int32_t kind, int32_t* status);
// Ends what slot 15 began. Work records and states made with the instance are handed back through
// it, so free them first.
int32_t GraphExt_DestroyInstance(GraphExtInstance* instance);

// 17 to 23
int32_t GraphInst_SetMessageHandler(GraphExtInstance* instance, HostMessageHandler* handler);
// The instance counterpart of GraphExt_SetLineSize, for the settings the instance's own holder
// leads to.
int32_t GraphInst_SetLineSize(GraphExtInstance* instance, int32_t width);
// A check is asked only when user_data is non-null too, as GraphExtSettings_Interrupted shows.
int32_t GraphInst_SetInterruptCheck(GraphExtInstance* instance, void* user_data, HostInterruptCheck check);
int32_t GraphInst_GetMemoryUsage(GraphExtInstance* instance, int64_t* first, int64_t* second);
GraphExtSettings* GraphInst_GetSettings(GraphExtInstance* instance);
// Untyped because each kind has its own results record. It is always empty for reach, whose
// figures are in the work record instead.
void* GraphInst_GetResults(GraphExtInstance* instance);
// Untyped for the same reason; the instance's kind tells which options record it is.
void* GraphInst_GetOptions(GraphExtInstance* instance);

// 24 to 30
int32_t GraphInst_ResetOptions(GraphExtInstance* instance);
// The source is untyped, so the compiler can't check that it is an options record of the
// instance's kind.
int32_t GraphInst_CopyOptions(GraphExtInstance* instance, void* source);
// The result, not the value, says whether the code is an integer option.
int32_t GraphInst_GetIntOption(GraphExtInstance* instance, int32_t code, int32_t* value);
int32_t GraphInst_GetDoubleOption(GraphExtInstance* instance, int32_t code, double* value);
// Called by the example host after a successful integer read of the same code.
int32_t GraphInst_SetIntOption(GraphExtInstance* instance, int32_t code, int32_t value);
int32_t GraphInst_SetDoubleOption(GraphExtInstance* instance, int32_t code, double value);
// The values array must hold count doubles.
int32_t GraphInst_SetDoubleListOption(GraphExtInstance* instance, int32_t code, int32_t count, const double* values);

// 31 to 45
int32_t GraphInst_RunCommunity(GraphExtInstance* instance, Graph* graph);
// The same analysis entry for callers that have links but no built graph.
int32_t GraphInst_RunCommunityLinks(GraphExtInstance* instance, GraphLinkTable* links);
int32_t GraphInst_RunSummary(GraphExtInstance* instance, Graph* graph);
// Labels has no length parameter; it must cover the nodes of the link table.
int32_t GraphInst_RunSummaryByGroup(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                    const int32_t* labels);
// The node count must match the graph the record is later used with; the example host passes the
// edge list's count.
GraphReachWork* GraphInst_CreateReachWork(GraphExtInstance* instance, int32_t node_count, int32_t* status);
// Copy out or print the record's figures before this call, as its entries can't be read
// afterwards.
int32_t GraphInst_FreeReachWork(GraphExtInstance* instance, GraphReachWork* work);
// The only reach entry that takes a tag per node and a second work record.
int32_t GraphInst_RunReachByGroupThreaded(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                          const int32_t* labels, int32_t count, const int32_t* nodes,
                                          const int32_t* tags, GraphReachWork* work, GraphReachWork* work2);
int32_t GraphInst_RunReachByGroup(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                  const int32_t* labels, int32_t count, const int32_t* sources, int32_t tag,
                                  GraphReachWork* work);
// Source and tag arguments match the run by group, but the graph is already built, so no labels or
// build options are needed.
int32_t GraphInst_RunReach(GraphExtInstance* instance, Graph* graph, int32_t count, const int32_t* sources,
                           int32_t tag, GraphReachWork* work, int32_t* status);
// As the run above, with the group number supplied by the caller and the outcome only in the
// return value.
int32_t GraphInst_RunReachGroup(GraphExtInstance* instance, Graph* graph, int32_t count, const int32_t* sources,
                                int32_t tag, int32_t group, GraphReachWork* work);
GraphCentrState* GraphInst_CreateCentralityState(GraphExtInstance* instance, int32_t node_count,
                                                 int32_t link_count, int32_t workspace, int32_t* status);
int32_t GraphInst_FreeCentralityState(GraphExtInstance* instance, GraphCentrState* state);
// The source array must hold source_count node indexes.
int32_t GraphInst_RunCentrality(GraphExtInstance* instance, Graph* graph, void* pass_through, int32_t source_count,
                                const int32_t* sources);
int32_t GraphInst_RunCentralityByGroup(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                       const int32_t* labels);
int32_t GraphInst_FreeCommunityResults(GraphExtInstance* instance, CommSolution* solution);

// 46 to 55
int32_t GraphInst_GetIntResult(GraphExtInstance* instance, int32_t code, int32_t* value);
// The caller picks the type behind the value pointer from the result code, so code and variable
// must be changed together.
int32_t GraphInst_GetPtrResult(GraphExtInstance* instance, int32_t code, void* value);
// Takes no arguments, whatever the caller of slots 48 to 50 may pass.
int32_t GraphInst_Unsupported();
// The array itself is the return value, so the outcome is reported through status, as in the next
// entry.
int32_t* GraphInst_GetCentralityIntArray(GraphExtInstance* instance, int32_t code, int32_t* status);
double* GraphInst_GetCentralityArray(GraphExtInstance* instance, int32_t code, int32_t* status);
void* GraphInst_GetSummaryCounts(GraphExtInstance* instance);
// Carries no length; read integer result 506 before walking it.
void* GraphInst_GetSummaryGroupCounts(GraphExtInstance* instance);
void* GraphInst_GetSummaryNodeArrays(GraphExtInstance* instance);
