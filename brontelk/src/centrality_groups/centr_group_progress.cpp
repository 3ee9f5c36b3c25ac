/*
 * Reports the workers' progress row and passes the count of finished groups to the grid, unless
 * that count comes back negative.
 */
#include "brontelk/src/centrality_groups/centr_group_progress.h"

#include "brontelk/src/centrality_groups/centr_group_grid.h"

void GraphCentr_GroupProgress(void* context, int64_t) {
  auto* progress = static_cast<CentrGroupProgress*>(context);
  const int64_t done = WorkerProgress_ReportDone(&progress->rows);
  if (done >= 0 && progress->grid != nullptr) progress->grid->send_progress(done);
}
