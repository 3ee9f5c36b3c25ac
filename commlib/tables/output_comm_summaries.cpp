/*
 * Writes two summary tables of four doubles a row: one row per community of each level, and one
 * row per level. Each step defines its table, then passes a producer and its row state to the
 * extension in a write request instead of writing rows itself. Roles other than the general keep
 * zero counts, so they make the same request without a buffer and their producer yields nothing.
 * When the solution's status is not 0, the table is ended without a request.
 */
#include "commlib/tables/grid_tables.h"
#include "commlib/tables/summary_rows.h"
#include "commlib/tables/table_frame.h"
#include "host/status.h"

namespace {

// Four double columns, the column list named twice in the definition.
int32_t define_summary(TableFrame* frame, const TableColumn (&columns)[4]) {
  for (const TableColumn& c : columns)
    if (!frame->add(c)) return kStatusOutOfMemory;
  frame->second_list_is_column_list();
  // Four 8-byte columns land at offsets 0, 8, 16 and 24, the 32-byte row the producers fill.
  return frame->define();
}

}  // namespace

int32_t outputCommSum(CommEngineInterface*, int32_t role, HostExtension* wenzo, CommApp* app,
                      CommSolution* solution) {
  TableFrame frame("outputCommSum", wenzo);
  int32_t code = frame.open(kTableCommunitySizes);
  if (code == kStatusOk)
    code = define_summary(&frame, {numeric_column(u"level"), numeric_column(u"resolution"),
                                   numeric_column(u"community"), numeric_column(u"nodes")});
  if (code != kStatusOk) return code;
  if (solution->status != 0) return frame.end();
  CommSumRows rows{0, 0, 0, 0, 0, solution, nullptr};
  if (role == kRoleGeneral) {
    // Levels with 3 and 2 communities make 5 rows.
    for (int32_t k = 0; k < solution->levels; ++k) rows.rows += solution->communities[k];
    rows.chunk = summaryChunk(frame.wenzo(), rows.rows, app->general_rank);
  }
  return requestSummaryRows(&frame, rows.chunk, &rows.buffer, produceCommSumRows, &rows);
}

int32_t outputCommLevel(CommEngineInterface*, int32_t role, HostExtension* wenzo, CommApp* app,
                        CommSolution* solution) {
  TableFrame frame("outputCommLevel", wenzo);
  int32_t code = frame.open(kTableLevels);
  if (code == kStatusOk)
    code = define_summary(&frame, {numeric_column(u"level"), numeric_column(u"resolution"),
                                   numeric_column(u"communities"), numeric_column(u"modularity")});
  if (code != kStatusOk) return code;
  if (solution->status != 0) return frame.end();
  CommLevelRows rows{0, 0, 0, app->options.resolutions, solution->communities, solution->modularity, nullptr};
  if (role == kRoleGeneral) {
    rows.levels = app->options.resolution_count;
    // The producer reads the solution's arrays by level, so asking for more levels than were
    // solved is refused before the request.
    if (rows.levels > solution->levels) return kStatusBadArgument;
    rows.chunk = summaryChunk(frame.wenzo(), rows.levels, app->general_rank);
  }
  return requestSummaryRows(&frame, rows.chunk, &rows.buffer, produceCommLevelRows, &rows);
}
