#include "commlib/setup/init_run_state.h"

#include <initializer_list>

#include <algorithm>

#include "commlib/base/engine_messages.h"
#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/base/job_wire.h"
#include "commlib/relay/client_link_failure.h"
#include "commlib/relay/relay.h"
#include "host/ferqon.h"
#include "host/gulbo.h"
#include "host/host_kernel.h"
#include "host/host_sync.h"
#include "host/status.h"
#include "host/suvek.h"

namespace {

constexpr int32_t kJournalTextCapacity = 10240000;

bool deciding(int32_t role) { return role == kRoleGeneral || role == kRoleSoloist; }
bool grid(int32_t role) { return role == kRoleGeneral || role == kRoleCaptain; }

// The checks in their order: the first that fails decides.
int32_t check_options(CommEngineInterface* record, const CommApp* app) {
  const CommOptions& o = app->options;
  // The resolutions are an array of 20: any other number reads past it or leaves no level.
  if (o.resolution_count < 1 || o.resolution_count > kCommMaxResolutions) return kStatusBadArgument;
  if (grid(app->role) && o.graph_type == 0) {
    if (app->role == kRoleGeneral) postNote(record, app->role, kLevelError, HostCode{kMessageEngineGridUndirected});
    return kSetupGridUndirected;
  }
  if (o.community_links != 0 && o.resolution_count > 1) {
    if (deciding(app->role)) postNote(record, app->role, kLevelError, HostCode{kMessageEngineLinksOneLevel});
    return kSetupLinksOneLevel;
  }
  if (o.overlap_rows != 0 && o.resolution_count > 1) {
    if (deciding(app->role)) postNote(record, app->role, kLevelError, HostCode{kMessageEngineOverlapOneLevel});
    return kSetupOverlapOneLevel;
  }
  if (deciding(app->role) && o.diameter_limit != 0)
    postNote(record, app->role, kLevelWarning, HostCode{kMessageEngineNoDiameterLimit});
  return kStatusOk;
}

// The general reads a record from the client and every process takes it from
// the general's broadcast. A failed read, which the general tells its own
// caller, asks the binding to end the run.
int32_t receive_and_share(CommEngineInterface* record, int32_t role, void* buffer, int64_t bytes,
                          const int32_t* elements) {
  const int32_t received = role == kRoleGeneral ? grid_client_receive(record, buffer, bytes, elements) : 0;
  if (received != 0) {
    printNoClientRecord(record, received);
    grid_abort();
    return kSetupNoClientRecord;
  }
  return grid_broadcast_bytes(buffer, bytes);
}

// The options and the job of a grid run, as the client sent them to the general.
int32_t receive_grid_problem(CommEngineInterface* record, CommApp* app, int32_t role) {
  if (!grid_bound()) return kStatusBadArgument;
  int32_t code = receive_and_share(record, role, &app->options, kOptionsWireBytes, kOptionsWireElements);
  if (code != kStatusOk) return code;
  uint8_t wire[kJobWireBytes] = {};
  code = receive_and_share(record, role, wire, kJobWireBytes, kJobWireElements);
  if (code != kStatusOk) return code;
  unpackJobDescriptor(wire, &app->job);
  int32_t* words = app->options.grid_words;
  // The label maps take the smaller of the from-label and to-label widths.
  words[kGridWordLabelWidth] = std::min(words[kGridWordFromWidth], words[kGridWordToWidth]);
  app->options.settings = nullptr;
  return kStatusOk;
}

}  // namespace

int32_t initRunState(CommEngineInterface* record, CommApp* app, const CommOptions* options, const JobDescriptor* job,
                     int32_t role, int32_t general_rank, int32_t own_rank, int32_t default_threads) {
  app->journal = host_create_journal_holding("dranfeld_jnl", kJournalTextCapacity);
  app->general_rank = general_rank;
  if (grid(role)) {
    const int32_t code = receive_grid_problem(record, app, role);
    if (code != kStatusOk) return code;
  } else {
    if (options == nullptr) return kStatusBadArgument;
    app->options = *options;
    if (job != nullptr) app->job = *job;
  }
  if (app->options.engine_threads == 0) app->options.engine_threads = default_threads;
  app->settings = app->options.settings;
  app->engine = record;
  app->role = role;
  app->own_rank = own_rank;
  app->thread_count = app->options.engine_threads;
  // Weights as given, until the input finds their unit.
  app->engine_state.mean_link_weight = 1.0;
  app->engine_state.link_weight_unit = 1.0;

  const int32_t refused = check_options(record, app);
  if (refused != kStatusOk) return refused;

  app->ferqon = host_load_extension(kFerqonName, nullptr);
  app->gulbo = host_load_extension(kGulboName, nullptr);
  app->suvek = host_load_extension(kSuvekName, nullptr);
  if (app->ferqon == nullptr || app->gulbo == nullptr || app->suvek == nullptr) return kStatusOutOfMemory;
  return kStatusOk;
}

void releaseRunExtensions(CommApp* app) {
  for (HostExtension** extension : {&app->ferqon, &app->gulbo, &app->suvek}) {
    if (*extension == nullptr) continue;
    host_release_extension(*extension);
    *extension = nullptr;
  }
}
