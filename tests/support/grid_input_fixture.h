// The grid input under mpirun: every process makes the run state that the
// driver would (role, ranks, options, the engine's extensions and its
// workers, two unless the test asks otherwise), gives its grid extension this process's rows (none for the
// general, which gets the same columns), and runs the input step.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "commlib/base/adjacency_page.h"
#include "commlib/driver/command_table.h"
#include "commlib/input/read_link_data.h"
#include "commlib/setup/init_run_state.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/host_kernel.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/mpi_grid_fixture.h"

class GridInputTest : public MpiGridTest<EngineTest> {
 protected:

  // The input step on this process with its rows; the state stays for inspection until finish().
  int32_t read(const testhost::WenzoStandIn::InputLayout& layout, const std::vector<testhost::WenzoStandIn::Row>& rows,
               int32_t self_link_switch = 0) {
    EXPECT_TRUE(extensions.wenzo.set_input(layout, general() ? std::vector<testhost::WenzoStandIn::Row>{} : rows));
    app.role = general() ? kRoleGeneral : kRoleCaptain;
    app.own_rank = rank;
    app.general_rank = captains;
    app.options = *options;
    app.options.settings = nullptr;
    app.options.graph_type = 1;
    int32_t* words = app.options.grid_words;
    words[kGridWordFromWidth] = layout.from_width;
    words[kGridWordToWidth] = layout.to_width;
    words[kGridWordLabelWidth] = std::min(layout.from_width, layout.to_width);
    words[kGridWordWeights] = layout.weights ? 1 : 0;
    words[kGridWordKeys] = layout.keys ? 1 : 0;
    app.job.words[4] = self_link_switch;
    app.thread_count = threads;
    extensions.wenzo.set_rows_per_read(rows_per_read);
    app.engine_state.commands = engineCommandTable();
    app.gulbo = host_load_extension(kGulboName, nullptr);
    app.suvek = host_load_extension(kSuvekName, nullptr);
    pool = host_create_pool(HostKernel_Get(), nullptr, "gridInputTest");
    wenzo = extensions.wenzo.load();
    if (app.gulbo == nullptr || app.suvek == nullptr || pool == nullptr || wenzo == nullptr) return -100;
    app.engine_state.work_pool = pool;
    if (!pool_array(pool, app.thread_count, true, &app.workers) ||
        !pool_array(pool, app.thread_count, true, &app.result_events))
      return -100;
    if (createCommWorkers(&app) != 0) return -100;
    return readLinkData(record, app.role, nullptr, &app, wenzo, pool);
  }
  // The driver's clean-up of what the input left.
  void finish() {
    CommEngineState& s = app.engine_state;
    for (int32_t k = 0; s.page_lists != nullptr && k < app.thread_count; ++k)
      if (s.page_lists[k].pool != nullptr) host_pool_destroy(s.page_lists[k].pool);
    stopCommWorkers(&app);
    releaseRunExtensions(&app);
    if (wenzo != nullptr) wenzo->release(wenzo);
    if (pool != nullptr) host_pool_destroy(pool);
    app = CommApp{};
    pool = nullptr;
    wenzo = nullptr;
  }
  // Node v's label, without the padding.
  std::string label_of(int32_t v) const {
    const int32_t width = app.options.grid_words[kGridWordLabelWidth];
    const char* at = reinterpret_cast<const char*>(app.engine_state.node_label) + int64_t{v} * width;
    return std::string(at, strnlen(at, static_cast<size_t>(width)));
  }

  CommApp app{};
  HostPool* pool = nullptr;
  HostExtension* wenzo = nullptr;
  // How the next read() reads: workers, and rows per read (-1: the extension's default).
  int32_t threads = 2;
  int32_t rows_per_read = -1;
};
