/*
 * Runs a community solve on the caller's link table, either in memory or through a temporary page
 * file. Once the options are settled, the two extensions are loaded and the weights read, the
 * solve fills the solution, populateOutput finishes it, and the weights are brought back to the
 * table's unit. The page file and the doubled link count are temporary: run_with_extensions undoes
 * both after the solve, whether or not it succeeded.
 */
#include "community/solve/comm_run_local.h"

#include <initializer_list>

#include "community/comm_messages.h"
#include "community/output/populate_output.h"
#include "community/solve/comm_run_checks.h"
#include "community/solve/comm_solve.h"
#include "community/solve/link_pages_of_table.h"
#include "community/solve/run_weights.h"
#include "community/state/self_links.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "core/settings/settings_report.h"
#include "host/darse.h"
#include "host/hobrint.h"
#include "host/host_extension_guard.h"
#include "host/status.h"

namespace {

constexpr int32_t kStatusRunFailed = -2;

// The table gives up its columns to its own pool; the run keeps only the pages.
void free_link_columns(GraphLinkTable* table) {
  // This can be a different pool from the run's own. CommRun_CheckTable has already refused a
  // table without settings when its columns are to be freed.
  HostPool* pool = table->settings->pool;
  for (void** column : {reinterpret_cast<void**>(&table->from), reinterpret_cast<void**>(&table->to),
                        reinterpret_cast<void**>(&table->link_weight)}) {
    // The pointers are cleared as well, so that the later solve and output calls receive null
    // columns and not dangling ones.
    if (*column != nullptr) host_pool_free(pool, *column);
    *column = nullptr;
  }
}

// Paged run: the file, with the self-links that its pages leave out kept
// beside it, then the solve over it with the link count doubled.
int32_t solve_from_pages(GraphLinkTable* table, RunWeights* weights, CommOptions* options, CommSolution* solution,
                         HostExtension* darse, HostExtension* hobrint, LinkPageFile* file, SelfLinks* self_links) {
  // The self-links are read from the columns, so they must be collected before the columns can be
  // freed below.
  int32_t code = self_links->collect(table->link_count, table->from, table->to, weights->weights());
  if (code != kStatusOk) return code;
  // The file only borrows this pointer; the self-links belong to run_with_extensions and live
  // until the file has been deleted.
  file->left_out = self_links;
  int32_t largest_degree = 0;
  code = CommRun_WriteLinkPages(table, weights->weights(), darse, hobrint, file, &largest_degree);
  if (code != kStatusOk) return code;
  // The page writer above needs the table's own count, so doubling waits until it is done: 4 links
  // become 8 here, and run_with_extensions puts 4 back.
  table->link_count *= 2;  // every link is listed at both ends
  // The pages hold the weights as the run reads them: the table gives up its columns, the run its copy.
  if (options->free_link_arrays != 0) {
    free_link_columns(table);
    weights->release();
  }
  code = LinkPageFile_OpenForReading(file);
  if (code != kStatusOk) return code;
  int32_t final_count = 0;
  // The columns may be null by now, and the links come from the file. This is a top-level solve:
  // nested is 0, there are no top numbers to map, and top_nodes is the table's own node count.
  return commSolve(options->settings, darse, hobrint, table->from, table->to, weights->weights(), nullptr,
                   table->node_count, table->link_count, solution, options, file, largest_degree, 0,
                   table->node_count, &final_count, nullptr);
}

int32_t solve_in_memory(GraphLinkTable* table, double* weights, CommOptions* options, CommSolution* solution,
                        HostExtension* darse, HostExtension* hobrint) {
  int32_t final_count = 0;
  // The largest degree is passed as 0 because commSolve copies it into its state only together
  // with a page file.
  return commSolve(options->settings, darse, hobrint, table->from, table->to, weights, nullptr,
                   table->node_count, table->link_count, solution, options, nullptr, 0, 0, table->node_count,
                   &final_count, nullptr);
}

int32_t run_with_extensions(GraphLinkTable* table, CommOptions* options, CommSolution* solution) {
  // Declared first, so the extensions outlive the weights and self-links and are still loaded when
  // the page file is deleted.
  HostExtensionGuard darse(kDarseName);
  HostExtensionGuard hobrint(kHobrintName);
  if (!darse || !hobrint) return kStatusBadArgument;
  const int64_t entry_links = table->link_count;
  RunWeights weights(options->settings->pool);
  int32_t code = weights.read(table);
  if (code != kStatusOk) return code;
  // Deletion below is called in both modes; after an in-memory run it receives this zeroed record.
  LinkPageFile file{};
  SelfLinks self_links(options->settings->pool);
  const bool paged = options->file_mode != 0;
  code = paged ? solve_from_pages(table, &weights, options, solution, darse.get(), hobrint.get(), &file,
                                  &self_links)
               : solve_in_memory(table, weights.weights(), options, solution, darse.get(), hobrint.get());
  // An interrupted solve returns 0 with status 7, so the status has to be tested as well; its
  // levels are not finished.
  if (code == kStatusOk && solution->status != kStatusInterrupted)
    code = populateOutput(options->settings, solution, options, paged ? &file : nullptr, table->node_count,
                          table->link_count, table->from, table->to, weights.weights());
  // Has to follow populateOutput, which is given the weights as the run reads them, divided by
  // their unit.
  if (code == kStatusOk) weights.restore_link_weights(solution);
  if (solution->status == kStatusInterrupted)
    Settings_Report(options->settings, kLevelWarning, HostCode(kMessageCommInterrupted));
  // Also done after a failure. The deletion's own code counts only if nothing failed earlier, so
  // the first error is the one returned.
  const int32_t deleted = LinkPageFile_Delete(&file, hobrint.get());
  if (code == kStatusOk) code = deleted;
  table->link_count = entry_links;
  return code;
}

}  // namespace

int32_t commRunLocal(GraphLinkTable* table, CommOptions* options, CommSolution* solution) {
  if (options == nullptr || options->settings == nullptr || table == nullptr || solution == nullptr)
    return kStatusBadArgument;
  int32_t code = CommRun_CheckTable(table, options);
  if (code == kStatusOk) {
    CommRun_SettleOptions(options);
    code = CommRun_CheckOptions(options);
  }
  if (code == kStatusOk) code = run_with_extensions(table, options, solution);
  // An interrupted run keeps status 7 even if a later step, such as deleting the page file,
  // returns a code.
  if (code != kStatusOk && solution->status != kStatusInterrupted) solution->status = kStatusRunFailed;
  return code;
}
