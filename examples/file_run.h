// What every run command of the example host does around its analysis: it
// reads the edge file, builds the graph or link table in a pool of the
// host's own (through the host's copy of the graph core, as a host builds
// what it hands in), creates the analysis instance with the handler its
// messages go to, and sets the command's options and the user's --option
// settings. The graph's settings carry the host's timer, as a host's do.
// Failures, and the repeated links that building leaves out, are printed;
// everything goes with the object, the instance first.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "examples/command_line.h"
#include "frame/entry_table.h"
#include "testhost/graph_builder.h"
#include "testhost/recording_handler.h"

struct GraphBuildOptions;
struct GraphLinkTable;

namespace testhost {
class FakeHost;
}

class FileRun {
 public:
  FileRun(GraphExtEntryTable* table, testhost::FakeHost& host);
  ~FileRun();
  FileRun(const FileRun&) = delete;
  FileRun& operator=(const FileRun&) = delete;

  // Each step is false once it or an earlier one failed.
  bool read(const char* path);
  bool build_graph(const std::vector<testhost::BuildCode>& codes);
  bool build_link_table();
  // The graph as a link table with build options that ask for the analysis code, as runs by group take it.
  bool build_group_table(int32_t analysis_code);
  // An instance of the kind: the command's integer options first, then the user's settings over them.
  bool create_instance(int32_t kind, const std::vector<std::pair<int32_t, int32_t>>& options,
                       const std::vector<OptionSetting>& settings);

  const testhost::EdgeList& edges() const { return edges_; }
  Graph* graph() const { return graph_.get(); }
  GraphLinkTable* link_table() const { return links_; }
  GraphBuildOptions* build_options() const { return build_; }
  GraphExtSettings* settings() { return &settings_; }
  GraphExtInstance* instance() const { return instance_; }
  const testhost::RecordingHandler& handler() const { return handler_; }

 private:
  GraphExtEntryTable* table_;
  bool ok_ = true;
  std::string path_;
  testhost::EdgeList edges_;
  testhost::RecordingHandler handler_;
  GraphExtSettings settings_{};
  testhost::GraphHandle graph_;
  GraphBuildOptions* build_ = nullptr;
  GraphLinkTable* links_ = nullptr;
  GraphExtInstance* instance_ = nullptr;
};
