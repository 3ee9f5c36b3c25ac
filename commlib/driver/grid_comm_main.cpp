#include "commlib/driver/grid_comm_main.h"

#include "commlib/base/adjacency_page.h"
#include "commlib/base/comm_worker.h"
#include "commlib/base/grid_binding.h"
#include "commlib/driver/command_table.h"
#include "commlib/driver/grid_run_end.h"
#include "commlib/driver/level_loop.h"
#include "commlib/input/grid_input_agreement.h"
#include "commlib/input/read_link_data.h"
#include "commlib/propagation/generator_bases.h"
#include "commlib/results/grid_level_store.h"
#include "commlib/results/level_store.h"
#include "commlib/setup/init_run_state.h"
#include "commlib/tables/grid_tables.h"
#include "commlib/workers/worker_threads.h"
#include "community/solution_memory.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/host_kernel.h"
#include "host/host_sync.h"
#include "host/status.h"
#include "host/wenzo.h"

namespace {

// Codes of the set-up and of the input that refuse the run rather than fail it.
bool refused_options(int32_t code) {
  return code == kSetupGridUndirected || code == kSetupLinksOneLevel || code == kSetupOverlapOneLevel;
}
bool refused_input(int32_t code) { return (code >= 1 && code <= 5) || code == kInputRefusedWidths; }
bool working(int32_t role) { return role == kRoleSoloist || role == kRoleCaptain; }
bool grid_role(int32_t role) { return role == kRoleGeneral || role == kRoleCaptain; }

// What a grid process holds beyond the run state.
struct GridProcess {
  HostGrid* grid = nullptr;
  HostExtension* wenzo = nullptr;
  HostPool* pool = nullptr;  // "gridCommMain"
  int32_t default_threads = 0;
};

// Grid start: the grid extension joins this process to the run. A refused
// start ends the run at once (the binding's abort is asked); any other
// failure goes through the clean-up.
enum class GridStart { ok, failed, refused };
GridStart start_grid(CommEngineInterface* record, CommApp* app, int32_t own_rank, GridProcess* process,
                     int32_t* code) {
  const double mark = Clock_Seconds(nullptr);
  process->wenzo = host_load_extension(kWenzoName, nullptr);
  if (process->wenzo == nullptr) {
    *code = kStatusOutOfMemory;
    return GridStart::failed;
  }
  WenzoExtension* wenzo = wenzo_of(process->wenzo);
  if (wenzo->start(wenzo, record, own_rank, process->grid) != 0) {
    grid_abort();
    *code = 1;
    return GridStart::refused;
  }
  if (app->role == kRoleGeneral) app->task_times[kTaskGridSetup] = Clock_Seconds(nullptr) - mark;
  const auto* info = static_cast<const WenzoProcessInfo*>(wenzo->item(wenzo, kWenzoItemProcess));
  if (info != nullptr) process->default_threads = info->default_threads;
  process->pool = host_create_pool(HostKernel_Get(), nullptr, "gridCommMain");
  if (process->pool == nullptr) {
    *code = kStatusOutOfMemory;
    return GridStart::failed;
  }
  return GridStart::ok;
}

template <typename T>
void free_work_array(HostPool* pool, T*& block) {
  if (block != nullptr) host_pool_free(pool, block);
  block = nullptr;
}

// Step 4: the worker records and result events, and the workers themselves.
int32_t start_workers(CommApp* app, CommSolution* solution, HostPool* pool) {
  const int32_t threads = app->thread_count;
  if (threads < 1) return kStatusOutOfMemory;
  solution->thread_count = threads;
  if (!pool_array(pool, threads, true, &app->workers) || !pool_array(pool, threads, true, &app->result_events))
    return kStatusOutOfMemory;
  solution->thread_records = app->workers;
  solution->thread_slots = reinterpret_cast<void**>(app->result_events);
  return createCommWorkers(app);
}

// Steps 6 to 9: the workers' scratch arrays and label slots, label counters, generator base, labels and sizes.
int32_t make_level_arrays(CommApp* app, HostPool* pool) {
  const int32_t m = app->engine_state.max_neighs;
  if (working(app->role)) {
    for (int32_t k = 0; k < app->thread_count; ++k) {
      CommWorker& w = app->workers[k];
      const int64_t slots = LabelSlots_Capacity(m);
      LabelSlot* slot_block = nullptr;
      if (!pool_array(w.pool, m, false, &w.label_scratch) || !pool_array(w.pool, m, false, &w.tie_list) ||
          !pool_array(w.pool, m, false, &w.weight_scratch) || !pool_array(w.pool, m, false, &w.score_list) ||
          !pool_array(w.pool, slots, true, &slot_block))
        return kStatusOutOfMemory;
      LabelSlots_Init(&w.label_slots, slot_block, slots);
    }
  }
  const int32_t n = app->nodes;
  // Zeroed by the pool: the workers that count are the first to touch the counters' pages.
  if (!pool_array(pool, n, true, &app->label_counters)) return kStatusOutOfMemory;
  const int32_t code = startGenerators(app, pool);
  if (code != kStatusOk) return code;
  if (!pool_array(pool, n, false, &app->labels) || !pool_array(pool, n, false, &app->community_sizes))
    return kStatusOutOfMemory;
  return kStatusOk;
}

// Clean-up on every path: pages, workers, extensions, journal, and the run's arrays in the work pool.
void clean_up(CommApp* app, CommSolution* solution, HostPool* pool) {
  CommEngineState& s = app->engine_state;
  if (s.page_lists != nullptr && working(app->role) && s.threads_left == 0) {
    for (int32_t k = 0; k < app->thread_count; ++k) {
      AdjacencyPageList& list = s.page_lists[k];
      if (list.pool != nullptr) host_pool_destroy(list.pool);
      list.pool = nullptr;
      list.first_page = nullptr;
      list.current_page = nullptr;
    }
  }
  stopCommWorkers(app);
  // The solution keeps nothing of the run's workers.
  solution->thread_records = nullptr;
  solution->thread_slots = nullptr;
  // Threads that could not be stopped may still read all of it.
  if (s.threads_left != 0) return;
  releaseRunExtensions(app);
  if (app->journal != nullptr) host_journal_destroy(app->journal);
  app->journal = nullptr;
  if (pool == nullptr) return;
  free_work_array(pool, app->workers);
  free_work_array(pool, app->result_events);
  free_work_array(pool, app->label_counters);
  free_work_array(pool, app->labels);
  free_work_array(pool, app->community_sizes);
  free_work_array(pool, s.page_lists);
  free_work_array(pool, s.thread_first_node);
  free_work_array(pool, s.thread_last_node);
  free_work_array(pool, s.node_weight);
}

int32_t run(const EngineSteps& steps, CommEngineInterface* record, int32_t role, int32_t own_rank,
            GraphLinkTable* links, CommOptions* options, JobDescriptor* job, CommSolution* solution, CommApp* app,
            HostPool* pool, const GridProcess& process) {
  const int32_t general = process.grid != nullptr ? host_grid_general(process.grid) : 0;
  int32_t code = initRunState(record, app, options, job, role, general, own_rank, process.default_threads);
  bool refused = refused_options(code);
  if (code == kStatusOk) code = start_workers(app, solution, pool);
  markEnginePhase(app, kPhaseSetUp);
  if (code == kStatusOk) {
    code = readLinkData(record, role, links, app, process.wenzo, pool);
    refused = refused_input(code);
  }
  if (code == kStatusOk) code = make_level_arrays(app, pool);
  if (code == kStatusOk) code = steps.levels != nullptr ? steps.levels(app, solution, steps.context) : kStatusBadArgument;
  if (refused) {
    // Refused: one level with nothing in it says so.
    solution->status = -2;
    app->resolution_index = 0;
    void* table = nullptr;
    code = saveLevelSolution(record, role, nullptr, app, &app->options, solution, &table);
  }
  if (code == kStatusOk && grid_role(role)) code = writeGridTables(record, role, process.wenzo, app, solution);
  return code;
}

// The grid process's own part of the clean-up, after the run's, with the
// end the client hears; the code the run ends with.
int32_t clean_up_grid(CommEngineInterface* record, CommApp* app, CommSolution* solution, GridProcess* process,
                      int32_t code) {
  code = endGridRun(record, app->role, code);
  if (process->wenzo != nullptr) host_release_extension(process->wenzo);
  process->wenzo = nullptr;
  if (process->pool != nullptr && app->engine_state.threads_left == 0) host_pool_destroy(process->pool);
  process->pool = nullptr;
  // The levels of a grid process live on the client's side.
  freeSolutionMemory(solution);
  return code;
}

}  // namespace

const EngineSteps& gridCommMain_LibrarySteps() {
  static const EngineSteps steps{runLevels, nullptr};
  return steps;
}

int32_t gridCommMain(CommEngineInterface* record, int32_t role, int32_t own_rank, GraphLinkTable* links,
                     CommOptions* options, JobDescriptor* job, CommSolution* solution) {
  return gridCommMainWithSteps(gridCommMain_LibrarySteps(), record, role, own_rank, links, options, job, solution);
}

int32_t gridCommMainWithSteps(const EngineSteps& steps, CommEngineInterface* record, int32_t role, int32_t own_rank,
                              GraphLinkTable* links, CommOptions* options, JobDescriptor* job,
                              CommSolution* solution) {
  if (solution == nullptr) return kStatusBadArgument;
  solution->status = 7;
  GridProcess process;
  process.grid = GridBinding_Get();
  // The grid roles run only in a process of a grid run; the soloist needs its options.
  const bool runnable = grid_role(role) ? process.grid != nullptr : role == kRoleSoloist && options != nullptr;
  if (!runnable) {
    solution->status = -2;
    return kStatusBadArgument;
  }
  CommApp app{};
  app.role = role;
  app.engine_state.commands = engineCommandTable();
  app.engine_state.phase_done = steps.phase_done;
  app.engine_state.phase_context = steps.context;
  int32_t code = kStatusOk;
  // A refused start leaves everything as it is: the abort ends the process.
  if (grid_role(role) && start_grid(record, &app, own_rank, &process, &code) == GridStart::refused) return code;
  HostPool* pool = grid_role(role) ? process.pool : solution->work_pool;
  app.engine_state.work_pool = pool;
  if (code == kStatusOk)
    code = pool != nullptr ? run(steps, record, role, own_rank, links, options, job, solution, &app, pool, process)
                           : kStatusOutOfMemory;
  clean_up(&app, solution, pool);
  markEnginePhase(&app, kPhaseCleanUp);
  if (grid_role(role)) code = clean_up_grid(record, &app, solution, &process, code);
  // An interrupted run never passes for a finished one, whatever levels it stored.
  if (code == kStatusInterrupted) solution->status = 7;
  if (code != kStatusOk && code != kStatusInterrupted) solution->status = -2;
  if (grid_role(role) && code != kStatusOk) abortGridRun();
  return code;
}
