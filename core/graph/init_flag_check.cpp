#include "core/graph/init_flag_check.h"

#include "core/graph/graph_access.h"
#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "host/message_handler.h"

int32_t Graph_RequireInit(const Graph* graph, const GraphExtSettings* settings, int32_t flag,
                          const char16_t* init_name, const char16_t* operation) {
  if (Graph_HasGraphAttr(graph, flag) != 0) return 0;
  HostMessageHandler* handler = settings != nullptr ? settings->message_handler : nullptr;
  if (handler != nullptr) {
    handler->report(handler, kLevelError, static_cast<int64_t>(kMessageInitMissing), WideStr_Length(init_name),
                    init_name, WideStr_Length(operation), operation);
  }
  return kStatusInitMissing;
}
