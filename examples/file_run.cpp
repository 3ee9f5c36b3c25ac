/*
 * Takes one edge file from text to a configured analysis instance, in steps that share the ok_
 * flag: a step that fails prints the reason and clears it, and later steps then return false
 * without doing anything. read comes first, and build_graph before build_group_table, which needs
 * the graph. The graph, tables and build options are created with the address of settings_, so its
 * pool has to outlive them.
 */
#include "examples/file_run.h"

#include <cstdio>
#include <string>

#include "core/graph/graph_build_options.h"
#include "core/link_table/link_table.h"
#include "core/settings/ext_settings.h"
#include "examples/input_file.h"
#include "examples/run_options.h"
#include "host/host_kernel.h"
#include "host/timer.h"
#include "testhost/code_text.h"
#include "testhost/fake_host.h"
#include "testhost/link_table_builder.h"

FileRun::FileRun(GraphExtEntryTable* table, testhost::FakeHost& host) : table_(table) {
  // The host builds through its own copy of the graph core, which reaches the host through this kernel.
  HostKernel_Store(host.kernel());
  settings_.pool = host.create_test_pool("qvhost input");
  settings_.message_handler = &handler_;
  // The runs on the graph time themselves through its settings' timer, as a host hands it in.
  settings_.timer_service = host_load_extension(kHostTimerName, nullptr);
  // A constructor cannot return a failure, so ok_ carries it to the first step.
  if (settings_.timer_service == nullptr) {
    std::fprintf(stderr, "qvhost: the host's timer extension cannot be loaded\n");
    ok_ = false;
  }
}

FileRun::~FileRun() {
  if (instance_ != nullptr) table_->destroy_instance(instance_);
  GraphLinkTable_Destroy(links_);
  GraphBuildOptions_Free(build_);
  // Left to the member's own destructor, the graph would go after the pool it was built with,
  // which is destroyed next.
  graph_.reset();
  if (settings_.pool != nullptr) settings_.pool->destroy(settings_.pool);
  if (settings_.timer_service != nullptr) host_release_extension(settings_.timer_service);
}

bool FileRun::read(const char* path) {
  if (!ok_) return false;
  std::string text;
  std::string error;
  if (!read_input_file(path, &text, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return ok_ = false;
  }
  path_ = path;
  ok_ = testhost::parse_edge_list(text, &edges_, &error);
  if (!ok_) std::fprintf(stderr, "qvhost: %s: %s\n", path, error.c_str());
  return ok_;
}

bool FileRun::build_graph(const std::vector<testhost::BuildCode>& codes) {
  if (!ok_) return false;
  int32_t status = 0;
  std::string warning;
  graph_.reset(testhost::build_graph(&settings_, edges_, codes, &status, &warning));
  ok_ = graph_ != nullptr;
  if (!ok_) std::fprintf(stderr, "qvhost: building the graph failed: %s\n", testhost::code_text(status).c_str());
  // A warning can come with a good graph and does not change ok_.
  if (!warning.empty()) std::fprintf(stderr, "qvhost: %s: %s\n", path_.c_str(), warning.c_str());
  return ok_;
}

bool FileRun::build_link_table() {
  if (!ok_) return false;
  // An object builds one kind of table: build_group_table stores into links_ too, and the
  // destructor releases a single one.
  links_ = testhost::build_link_table(&settings_, edges_, 0);
  ok_ = links_ != nullptr;
  if (!ok_) std::fprintf(stderr, "qvhost: building the link table failed\n");
  return ok_;
}

bool FileRun::build_group_table(int32_t analysis_code) {
  if (!ok_) return false;
  int32_t status = 0;
  build_ = GraphBuildOptions_Create(&settings_, &status);
  // A failed step skips those after it, so status still holds the failing step's code for the
  // message.
  if (build_ != nullptr) status = GraphBuildOptions_Set(build_, analysis_code, 1);
  if (build_ != nullptr && status == 0) links_ = GraphLinkTable_Create(graph_.get(), build_, &status);
  ok_ = links_ != nullptr;
  if (!ok_) std::fprintf(stderr, "qvhost: building the link table failed: %s\n", testhost::code_text(status).c_str());
  return ok_;
}

bool FileRun::create_instance(int32_t kind, const std::vector<std::pair<int32_t, int32_t>>& options,
                              const std::vector<OptionSetting>& settings) {
  if (!ok_) return false;
  int32_t status = 0;
  instance_ = table_->create_instance(table_, kind, &status);
  // An instance returned with a nonzero status still counts as a failure; instance_ keeps it, so
  // the destructor destroys it.
  if (instance_ == nullptr || status != 0) {
    std::fprintf(stderr, "qvhost: creating the instance failed: %s\n", testhost::code_text(status).c_str());
    return ok_ = false;
  }
  table_->inst_set_message_handler(instance_, &handler_);
  for (const auto& [code, value] : options) table_->set_int_option(instance_, code, value);
  std::string error;
  ok_ = apply_options(table_, instance_, settings, &error);
  if (!ok_) std::fprintf(stderr, "qvhost: %s\n", error.c_str());
  return ok_;
}
