/*
 * Runs the grid's link input as one fixed sequence of steps. The layout is agreed first; captains
 * then read their rows, and the outcome and totals are agreed before rows are shuffled, labels
 * numbered, rows mapped, lists built and node weights shared. A captain's failed read is carried
 * into the agreement rather than returned at once, so the other processes learn of it there.
 * Meanwhile the run state points to arrays that live only for this step, and a guard object clears
 * those pointers on return.
 */
#include "commlib/input/read_grid_links.h"

#include "commlib/base/row_stores.h"
#include "commlib/input/grid_input_agreement.h"
#include "commlib/input/grid_row_layout.h"
#include "commlib/input/grid_node_weights.h"
#include "commlib/input/grid_row_mapping.h"
#include "commlib/input/grid_row_reader.h"
#include "commlib/input/label_numbering.h"
#include "commlib/input/node_lists.h"
#include "commlib/input/phase_lines.h"
#include "commlib/shuffle/shuffle_raw_data.h"
#include "core/util/clock.h"
#include "host/gulbo.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/wenzo.h"
#include "host/yomra.h"

namespace {

// What the grid read holds until it returns: the row stores, the row-store
// extension, and the arrays in the step's pool that the run state points to.
class GridReadResources {
 public:
  explicit GridReadResources(CommApp* app) : app_(app) {}
  // The row stores close before the extension behind them is released. The pointers are nulled
  // because their arrays lie in the read pool, which the caller frees once this step returns.
  ~GridReadResources() {
    RowStores_Close(app_->workers, app_->thread_count);
    if (yomra_ != nullptr) host_release_extension(yomra_);
    // A reference to the run state's own word, so the null assigned below clears it there and not
    // in a local copy.
    GulboMap*& map = app_->engine_state.label2id;
    if (map != nullptr) map->destroy(map);
    map = nullptr;
    CommEngineState& s = app_->engine_state;
    s.link_from = nullptr;
    s.link_to = nullptr;
    s.link_weight = nullptr;
    s.link_key = nullptr;
    s.new_id_labels = nullptr;
    s.neigh_counter = nullptr;
    s.neigh_count = nullptr;
    s.neigh_list_start = nullptr;
    s.neigh_link_ids = nullptr;
  }
  GridReadResources(const GridReadResources&) = delete;
  GridReadResources& operator=(const GridReadResources&) = delete;

  // -2 when the host has no row stores.
  int32_t load_yomra() {
    yomra_ = host_load_extension(kYomraName, nullptr);
    return yomra_ != nullptr ? kStatusOk : -2;
  }
  HostExtension* yomra() const { return yomra_; }

 private:
  CommApp* app_;
  HostExtension* yomra_ = nullptr;
};

}  // namespace

int32_t readGridLinks(CommEngineInterface* record, CommApp* app, HostExtension* grid_extension, HostPool* work_pool,
                      HostPool* read_pool) {
  if (grid_extension == nullptr) return kStatusBadArgument;
  const double start = Clock_Seconds(nullptr);
  PhaseLines lines(record, app);
  WenzoExtension* wenzo = wenzo_of(grid_extension);
  CommEngineState& s = app->engine_state;
  const bool captain = app->role == kRoleCaptain;
  if (!captain) drainGeneralRows(wenzo, app->settings);
  // With a general_rank of 1 or less no shuffle takes place, even when the option asks for one.
  const bool shuffled = app->options.grid_shuffle != 0 && app->general_rank > 1;
  const bool fits = readGridRowLayout(wenzo, app->options, shuffled, &s.row_layout);
  // A layout that does not fit goes into the agreement as a flag, so the return below follows the
  // agreed code and not this process's own finding.
  int32_t code = agreeOnRowLayout(record, app, !fits);
  if (code != kStatusOk) return code;

  GridReadResources resources(app);
  GridReadTally tally;
  if (captain) {
    code = resources.load_yomra();
    // When the extension cannot be loaded the tally keeps its initial state and the failing code
    // goes on to the agreement below.
    if (code == kStatusOk) code = readGridRows(app, wenzo, resources.yomra(), read_pool, &tally);
  }
  int64_t total_rows = 0;
  int64_t self_links = 0;
  code = agreeOnGridRows(record, app, code, tally, &total_rows, &self_links);
  if (code != kStatusOk) return code;
  if (shuffled) {
    // Every row of one from label moves to one captain.
    code = shuffleRawData(app, resources.yomra(), s.row_layout.row_width, app->general_rank, tally.rows, &tally.rows);
    if (code != kStatusOk) return code;
    lines.line(u"shuffle data time %.3lf");
  }
  // Taken after the shuffle, which may have changed the number of rows this process holds.
  s.local_rows = tally.rows;
  s.input_links = tally.rows;

  code = numberGridLabels(record, app, tally, total_rows, read_pool, work_pool, lines);
  if (code == kStatusOk) code = mapGridRows(record, app, read_pool, work_pool, lines);
  // The null table tells the list builder that there are no columns to hand back.
  if (code == kStatusOk && captain) code = buildNodeLists(record, nullptr, app, read_pool, work_pool, lines);
  if (code == kStatusOk) code = shareGridNodeWeights(record, app, work_pool, lines);
  if (code != kStatusOk) return code;
  // Self links are rows but do not count as links: 10 rows with 2 self links give 8.
  app->links = total_rows - self_links;
  postGridInputNotes(record, app);
  if (app->role == kRoleGeneral) {
    app->task_times[kTaskReadLinkData] = Clock_Seconds(nullptr) - start;
    if (app->options.debug_level > 0)
      printLine(record, app->role, app->journal, u"readLinkData time %.3lf", app->task_times[kTaskReadLinkData]);
  }
  return kStatusOk;
}
