/*
 * Runs the output steps whose option is not 0, in a fixed order: table 2 comes first, then 1, 3,
 * 4, 5 and 6. The first step that fails stops the walk and its code is returned, so later tables
 * are not started.
 */
#include "commlib/tables/grid_tables.h"
#include "host/status.h"

int32_t writeGridTables(CommEngineInterface* record, int32_t role, HostExtension* wenzo, CommApp* app,
                        CommSolution* solution) {
  using Step = int32_t (*)(CommEngineInterface*, int32_t, HostExtension*, CommApp*, CommSolution*);
  const CommOptions& o = app->options;
  const struct {
    int32_t asked;
    Step step;
  } steps[] = {{o.inner_link_table, outputIntraCommLinks}, {o.grid_table_257, outputNodes},
               {o.grid_table_259, outputCommSum},         {o.grid_table_260, outputCommLevel},
               {o.overlap_rows, outputCommOverlap},       {o.community_links, outputCommLinks}};
  for (const auto& s : steps) {
    if (s.asked == 0) continue;
    const int32_t code = s.step(record, role, wenzo, app, solution);
    if (code != kStatusOk) return code;
  }
  return kStatusOk;
}
