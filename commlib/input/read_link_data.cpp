#include "commlib/input/read_link_data.h"

#include <limits>

#include "commlib/base/engine_messages.h"
#include "commlib/input/node_lists.h"
#include "commlib/input/phase_lines.h"
#include "commlib/input/read_grid_links.h"
#include "commlib/relay/relay.h"
#include "core/util/clock.h"
#include "core/util/weight_unit.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

// The table as the soloist reads it: counts and columns that can be used.
int32_t check_table(const GraphLinkTable* links) {
  if (links == nullptr || links->node_count < 0 || links->link_count < 0) return kStatusBadArgument;
  // Link indexes travel as int32 in the lists and the chunks.
  if (links->link_count > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  if (links->link_count > 0 && (links->from == nullptr || links->to == nullptr)) return kStatusBadArgument;
  return kStatusOk;
}

// The table's counts and columns, and the unit its weights are read in. A
// table without weights keeps none: its links weigh 1.0 where they are read,
// which spares a column as long as the table and its first touch; so does a
// table with weights, divided by their unit where they are read.
int32_t read_table(GraphLinkTable* links, CommApp* app) {
  const int32_t checked = check_table(links);
  if (checked != kStatusOk) return checked;
  CommEngineState& s = app->engine_state;
  const int64_t e = links->link_count;
  app->nodes = links->node_count;
  s.link_from = links->from;
  s.link_to = links->to;
  s.link_weight = links->link_weight;
  // Every weight is read divided by the weights' unit, and the resolutions
  // alike: no accepted weight overflows a sum or the modularity, and links
  // that all weigh one value run exactly as unit weights.
  s.link_weight_unit = WeightUnit_Of(links->link_weight, e);
  s.mean_link_weight = s.link_weight_unit;
  s.input_links = e;
  app->links = app->options.graph_type == 0 ? 2 * e : e;
  return kStatusOk;
}

}  // namespace

int32_t readLinkData(CommEngineInterface* record, int32_t role, GraphLinkTable* links, CommApp* app,
                     HostExtension* grid_extension, HostPool* work_pool) {
  const bool grid = role == kRoleGeneral || role == kRoleCaptain;
  if (!grid && role != kRoleSoloist) return kStatusBadArgument;
  const double start = Clock_Seconds(nullptr);
  HostPoolGuard read_pool("readLinkData");
  if (!read_pool) return kStatusOutOfMemory;
  if (grid) return readGridLinks(record, app, grid_extension, work_pool, read_pool.get());
  PhaseLines lines(record, app);

  int32_t code = read_table(links, app);
  if (code == kStatusOk) {
    lines.line(u"soloist read data time %.3lf");
    code = buildNodeLists(record, links, app, read_pool.get(), work_pool, lines);
  }
  // The lists and counters go with the step's pool.
  CommEngineState& s = app->engine_state;
  s.neigh_counter = nullptr;
  s.neigh_count = nullptr;
  s.neigh_list_start = nullptr;
  s.neigh_link_ids = nullptr;
  if (code != kStatusOk) return code;

  if (app->options.print_level >= 2)
    postNote(record, role, kLevelNote, HostCode{kMessageEngineLongestList}, static_cast<double>(s.max_neighs));
  app->task_times[kTaskReadLinkData] = Clock_Seconds(nullptr) - start;
  if (app->options.debug_level > 0)
    printLine(record, role, app->journal, u"readLinkData time %.3lf", app->task_times[kTaskReadLinkData]);
  return kStatusOk;
}
