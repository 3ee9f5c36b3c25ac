/*
 * Passes a community run to the engine library through the library's function record, which the
 * guard holds for the length of the call.
 */
#include "community/runs/engine_binding.h"

#include "commlib/base/engine_interface.h"
#include "community/comm_options.h"
#include "core/settings/ext_settings.h"
#include "host/host_extension_guard.h"

namespace {

constexpr char16_t kDranfeldName[] = u"dranfeld";
constexpr int32_t kEngineNotAvailable = -1;
constexpr int32_t kSingleMachine = 0;  // client flag

}  // namespace

CommEngineAnswer CommEngine_Run(GraphLinkTable* table, CommOptions* options, CommSolution* solution) {
  HostExtensionGuard engine(kDranfeldName);
  auto* record = reinterpret_cast<CommEngineInterface*>(engine.get());
  // A record without a run entry also counts as not loaded, which keeps it apart from an engine
  // that ran and answered -1.
  if (record == nullptr || record->run == nullptr) return {false, kEngineNotAvailable};
  record->message_handler = options->settings->message_handler;
  return {true, record->run(record, nullptr, kSingleMachine, table, options, nullptr, solution, nullptr)};
}
