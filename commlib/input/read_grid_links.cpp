#include "commlib/input/read_grid_links.h"

#include "commlib/base/row_stores.h"
#include "commlib/input/grid_input_agreement.h"
#include "commlib/input/grid_row_layout.h"
#include "commlib/input/grid_row_reader.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/wenzo.h"
#include "host/yomra.h"

namespace {

// What the grid read holds until it returns.
class GridReadResources {
 public:
  explicit GridReadResources(CommApp* app) : app_(app) {}
  ~GridReadResources() {
    RowStores_Close(app_->workers, app_->thread_count);
    if (yomra_ != nullptr) host_release_extension(yomra_);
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

// The general holds no rows: whatever the extension has for it is dropped.
void drop_rows(WenzoExtension* wenzo) {
  for (;;) {
    int32_t status = 0;
    if (wenzo->read_rows(wenzo, nullptr, 0, 0, &status) <= 0 || status != 0) return;
  }
}

}  // namespace

int32_t readGridLinks(CommEngineInterface* record, CommApp* app, HostExtension* grid_extension, HostPool*,
                      HostPool* read_pool) {
  if (grid_extension == nullptr) return kStatusBadArgument;
  WenzoExtension* wenzo = wenzo_of(grid_extension);
  const bool captain = app->role == kRoleCaptain;
  if (!captain) drop_rows(wenzo);
  const bool shuffled = app->options.grid_shuffle != 0 && app->general_rank > 1;
  const bool fits = readGridRowLayout(wenzo, app->options, shuffled, &app->engine_state.row_layout);
  int32_t code = agreeOnRowLayout(record, app, !fits);
  if (code != kStatusOk) return code;

  GridReadResources resources(app);
  GridReadTally tally;
  if (captain) {
    code = resources.load_yomra();
    if (code == kStatusOk) code = readGridRows(app, wenzo, resources.yomra(), read_pool, &tally);
  }
  int64_t total_rows = 0;
  code = agreeOnGridRows(record, app, code, tally, &total_rows);
  if (code != kStatusOk) return code;
  app->engine_state.local_rows = tally.rows;
  // Numbering the labels is not built yet: the grid cannot go on.
  return kStatusBadArgument;
}
