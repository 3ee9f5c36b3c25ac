/*
 * Plays back a prepared engine answer. script() sets the code, status and levels; load() hands out
 * a table whose run entry is run_slot, which checks a call, finds its ScriptedEngine and passes it
 * to run(). That records the call, writes the levels and status into the solution and returns the
 * code. One mutex guards script and history.
 */
#include "testhost/extensions/engine/scripted_engine.h"

#include "community/comm_solution.h"
#include "core/link_table/link_table.h"
#include "host/host_kernel.h"
#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);

// A count of zero or less still asks for one element, so the pool is never asked for an empty
// block.
template <typename T>
T* take(HostPool* pool, int64_t count) {
  return static_cast<T*>(host_pool_alloc(pool, static_cast<size_t>(count > 0 ? count : 1) * sizeof(T), true));
}

// The levels as the engine's results store leaves them, from the level pool.
void write_levels(const std::vector<ScriptedLevel>& levels, int32_t nodes, CommSolution* solution) {
  HostPool* pool = solution->level_pool;
  const auto count = static_cast<int64_t>(levels.size());
  // Without a pool or levels, the solution's arrays and its node and level counts stay as the
  // caller left them; run() still sets the status.
  if (pool == nullptr || count == 0) return;
  solution->resolutions = take<double>(pool, count);
  solution->community_numbers = take<int32_t*>(pool, count);
  solution->community_sizes = take<int32_t*>(pool, count);
  solution->modularity = take<double>(pool, count);
  solution->communities = take<int32_t>(pool, count);
  for (int64_t l = 0; l < count; ++l) {
    const ScriptedLevel& level = levels[static_cast<size_t>(l)];
    int32_t* numbers = take<int32_t>(pool, nodes);
    int32_t* sizes = take<int32_t>(pool, level.communities);
    for (int32_t v = 0; v < nodes; ++v) {
      // With 5 nodes and 2 communities the numbers are 0, 1, 0, 1, 0 and the sizes 3 and 2,
      // counted up from zeroed memory. The test on the count avoids a modulo by zero: such a level
      // puts each node in 0 and counts none.
      numbers[v] = level.communities > 0 ? v % level.communities : 0;
      if (level.communities > 0) ++sizes[numbers[v]];
    }
    solution->resolutions[l] = level.resolution;
    solution->community_numbers[l] = numbers;
    solution->community_sizes[l] = sizes;
    solution->modularity[l] = level.modularity;
    solution->communities[l] = level.communities;
  }
  solution->nodes = nodes;
  solution->levels = static_cast<int32_t>(count);
}

}  // namespace

HostExtension* ScriptedEngine::load() {
  HostExtension* table = handles_.load(sizeof(CommEngineInterface));
  if (table != nullptr) reinterpret_cast<CommEngineInterface*>(table)->run = run_slot;
  return table;
}

void ScriptedEngine::script(int32_t code, int32_t status, std::vector<ScriptedLevel> levels) {
  std::lock_guard<std::mutex> lock(mutex_);
  code_ = code;
  status_ = status;
  levels_ = std::move(levels);
}

std::vector<ScriptedRun> ScriptedEngine::runs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return runs_;
}

int32_t ScriptedEngine::run_slot(CommEngineInterface* record, HostClientChannel* channel, int32_t client_flag,
                                 GraphLinkTable* links, CommOptions* options, JobDescriptor* job,
                                 CommSolution* solution, void** table_out) {
  auto* engine = static_cast<ScriptedEngine*>(ExtensionHandles::service_of(&record->head, "dranfeld"));
  if (engine == nullptr) return kBadArgument;
  if (client_flag != 0 || channel != nullptr || job != nullptr || table_out != nullptr) {
    record_misuse("engine run outside the single-machine role");
    return kBadArgument;
  }
  if (links == nullptr || options == nullptr || solution == nullptr) {
    record_misuse("engine run without a table, options or solution");
    return kBadArgument;
  }
  return engine->run(record, links, options, solution);
}

int32_t ScriptedEngine::run(CommEngineInterface* record, GraphLinkTable* links, CommOptions* options,
                            CommSolution* solution) {
  // Held until the answer is written, so script() cannot swap the levels midway. The history keeps
  // the caller's pointers, not copies: what they point to can be read only while the caller's
  // objects live.
  std::lock_guard<std::mutex> lock(mutex_);
  runs_.push_back({record->message_handler, links, options, solution});
  write_levels(levels_, links->node_count, solution);
  solution->status = status_;
  return code_;
}

}  // namespace testhost
