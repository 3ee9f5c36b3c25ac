// Fuzz target: each input becomes a host's link table, labels, build options,
// options and source lists, driven through the entry table of the loaded
// library into summary by group, reach by group and threaded reach by group,
// on a fresh stand-in host whose switches the input also sets. After each
// input every pool, block, host object and thread must be gone, no block
// freed twice, no assertion failed and no level or code sent unextended.
#include <cstdio>
#include <cstdlib>

#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "frame/entry_table.h"
#include "fuzz/fuzz_case.h"
#include "host/host_kernel.h"
#include "testhost/bound_library.h"
#include "testhost/fake_host.h"
#include "testhost/interrupt_switch.h"
#include "testhost/recording_handler.h"

namespace {

using fuzz::FuzzCase;

// The abort is what makes the fuzzer report the input as a crash and keep it.
[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

// Unlike assert, this check also works in builds that define NDEBUG.
void expect(bool holds, const char* what) {
  if (!holds) fault(what);
}

// The table only borrows the vectors' storage, so the case must outlive it and its vectors must
// not grow meanwhile.
GraphLinkTable link_table_of(FuzzCase& c) {
  GraphLinkTable table{};
  table.node_count = c.node_count;
  table.node_capacity = c.node_count;
  table.graph_type = c.table_type;
  table.link_count = static_cast<int64_t>(c.from.size());
  table.link_capacity = table.link_count;
  table.from = c.from.data();
  table.to = c.to.data();
  // An absent column is passed as null. A case with the column flag set but no links looks the
  // same.
  table.link_weight = c.link_weights.empty() ? nullptr : c.link_weights.data();
  table.node_weight = c.node_weights.empty() ? nullptr : c.node_weights.data();
  return table;
}

// An instance of the kind with the options set; a partly built one is destroyed and null given.
GraphExtInstance* make_instance(GraphExtEntryTable* table, int32_t kind, const fuzz::Codes& options,
                                testhost::InterruptSwitch* interrupt) {
  // Starts as a failure, so a creation that never writes its status is not taken for success.
  int32_t status = -1;
  GraphExtInstance* instance = table->create_instance(table, kind, &status);
  if (status != 0) {
    if (instance != nullptr) table->destroy_instance(instance);
    return nullptr;
  }
  // Answers are ignored on purpose: the codes and values include ones that an instance may refuse.
  for (const auto& [code, value] : options) table->set_int_option(instance, code, value);
  table->inst_set_interrupt_check(instance, interrupt, testhost::InterruptSwitch::check);
  return instance;
}

GraphReachWork* make_work(GraphExtEntryTable* table, GraphExtInstance* reach, int32_t n) {
  int32_t status = -1;
  GraphReachWork* work = table->create_reach_work(reach, n, &status);
  // A failing status with no record falls through to the last line, which then returns null.
  if (status != 0 && work != nullptr) {
    expect(table->free_reach_work(reach, work) == 0, "a partly made work record does not free");
    return nullptr;
  }
  return work;
}

// Runs a summary instance (kind 1) to its end and then a reach instance (kind 2). Status codes of
// the runs are not checked, since bad input and failed allocations make refusals normal; only the
// releases have to succeed.
void run_groups(GraphExtEntryTable* table, FuzzCase& c, GraphLinkTable* links, GraphBuildOptions* build,
                testhost::InterruptSwitch* interrupt) {
  const auto sources = static_cast<int32_t>(c.sources.size());
  if (GraphExtInstance* summary = make_instance(table, 1, c.summary_options, interrupt)) {
    table->run_summary_by_group(summary, links, build, c.labels.data());
    expect(table->destroy_instance(summary) == 0, "a summary instance does not destroy");
  }
  GraphExtInstance* reach = make_instance(table, 2, c.reach_options, interrupt);
  if (reach == nullptr) return;
  GraphReachWork* work = make_work(table, reach, c.node_count);
  GraphReachWork* work2 = c.second_work ? make_work(table, reach, c.node_count) : nullptr;
  // The reach runs need the first record. The second may be null, either because the case asks for
  // none or because making it failed.
  if (work != nullptr) {
    table->run_reach_by_group(reach, links, build, c.labels.data(), sources, c.sources.data(), c.tag, work);
    // Uses the same work record as the run before, so it also tests a record that has already been
    // through a run.
    table->run_reach_by_group_threaded(reach, links, build, c.labels.data(), sources, c.sources.data(),
                                       c.tags.data(), work, work2);
  }
  // Either record may be null here, and freeing null is expected to return 0. Both go before the
  // instance, because the free entry refuses without a live reach instance.
  expect(table->free_reach_work(reach, work) == 0, "a work record does not free");
  expect(table->free_reach_work(reach, work2) == 0, "a second work record does not free");
  expect(table->destroy_instance(reach) == 0, "a reach instance does not destroy");
}

// Sets everything up, switches the faults on, runs the groups, switches allocation failure off,
// takes everything down and only then counts what is left.
void run_case(const testhost::BoundLibrary& library, FuzzCase& c) {
  testhost::FakeHost host;
  // The stored kernel pointer belongs to a local host, so it is set back to null at the end,
  // before the host goes out of scope.
  HostKernel_Store(host.kernel());
  testhost::RecordingHandler handler;
  testhost::RecordingOwner owner;
  {
    int64_t major = 0, minor = 0;
    library.extver(host.kernel(), &major, &minor);
    GraphExtEntryTable* table = library.create(host.kernel(), &owner);
    expect(table != nullptr, "the factory failed");
    table->set_message_handler(table, &handler);
    table->set_line_size(table, 40);

    // The host's own records: build options on a pool of its own.
    GraphExtSettings host_settings{};
    host_settings.pool = host.create_test_pool("host records");
    int32_t status = -1;
    GraphBuildOptions* build = GraphBuildOptions_Create(&host_settings, &status);
    expect(build != nullptr, "no build options");
    // Summary and reach are switched on first, so the case's own codes come later and can change
    // them again.
    GraphBuildOptions_Set(build, kBuildSummary, 1);
    GraphBuildOptions_Set(build, kBuildReach, 1);
    for (const auto& [code, value] : c.build_codes) GraphBuildOptions_Set(build, code, value);
    GraphLinkTable links = link_table_of(c);

    host.set_calling_thread_flag(c.calling_thread_flag);
    host.set_timer_sample_answer(c.timer_sample_answer);
    host.set_wait_timeout_answer(c.wait_timeout_answer);
    host.fail_waits_at_once(c.wait_failure);
    testhost::InterruptSwitch interrupt;
    // A negative value leaves the switch as it is, so the runs are never interrupted.
    if (c.interrupt_after >= 0) interrupt.stop_after(c.interrupt_after);
    // Comes last in the setup, so the entry table and build options above are made without forced
    // failures and only run_groups meets them.
    host.fail_allocation_at(c.fail_allocation);
    run_groups(table, c, &links, build, &interrupt);
    // Switched off before the teardown, which has to succeed.
    host.fail_allocation_at(0);

    // The build options live on the host's test pool and must be freed before that pool is
    // destroyed.
    GraphBuildOptions_Free(build);
    host_settings.pool->destroy(host_settings.pool);
    expect(table->terminate(table) == 0, "terminate failed");
  }
  // These counts mean something only after terminate: until then the extension still holds its own
  // pools and objects.
  expect(host.running_threads() == 0, "a worker thread outlived its run");
  for (auto kind : {testhost::ObjectKind::thread, testhost::ObjectKind::event, testhost::ObjectKind::lock,
                    testhost::ObjectKind::journal, testhost::ObjectKind::timer})
    expect(host.live_objects(kind) == 0, "a host object outlived its run");
  expect(host.live_pools() == 0, "a pool outlived the extension");
  expect(host.bad_frees() == 0, "a block was freed twice or never allocated");
  expect(host.aborts() == 0, "an internal assertion failed");
  // Both recorders are asked, since the handler and the owner each note the levels or codes they
  // were sent.
  expect(handler.breaches().empty() && owner.breaches().empty(), "a level or code was not sign-extended");
  HostKernel_Store(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Loaded once, on the first input, and kept for the whole process; the host, by contrast, is new
  // for each case.
  static const testhost::BoundLibrary library(testhost::quorvel_path());
  if (!library.ok()) fault(library.error().c_str());
  FuzzCase c = fuzz::FuzzCase_Read(data, size);
  run_case(library, c);
  // Faults leave through abort, so a case that gets this far has passed.
  return 0;
}
