/*
 * Gates an analysis on its Init flag: a declared flag returns 0 with nothing sent, while an absent
 * one sends the message, each text preceded by its length, before the refusal is returned.
 */
#include "core/graph/init_flag_check.h"

#include "core/graph/graph_access.h"
#include "core/settings/settings_report.h"
#include "host/wide_str.h"

int32_t Graph_RequireInit(const Graph* graph, const GraphExtSettings* settings, int32_t flag,
                          const char16_t* init_name, const char16_t* operation) {
  if (Graph_HasGraphAttr(graph, flag) != 0) return 0;
  Settings_Report(settings, kLevelError, kMessageInitMissing, WideStr_Length(init_name), init_name,
                  WideStr_Length(operation), operation);
  return kStatusInitMissing;
}
