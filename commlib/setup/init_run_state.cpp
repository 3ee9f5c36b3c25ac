#include "commlib/setup/init_run_state.h"

#include <initializer_list>

#include "commlib/base/engine_messages.h"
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

}  // namespace

int32_t initRunState(CommEngineInterface* record, CommApp* app, const CommOptions* options, const JobDescriptor* job,
                     int32_t role, int32_t general_rank, int32_t own_rank, int32_t default_threads) {
  app->journal = host_create_journal_holding("dranfeld_jnl", kJournalTextCapacity);
  app->general_rank = general_rank;
  // The grid roles receive their options and job from the client through the grid binding.
  if (grid(role) || options == nullptr) return kStatusBadArgument;
  app->options = *options;
  if (job != nullptr) app->job = *job;
  if (app->options.engine_threads == 0) app->options.engine_threads = default_threads;
  app->settings = app->options.settings;
  app->engine = record;
  app->role = role;
  app->own_rank = own_rank;
  app->thread_count = app->options.engine_threads;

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
