// A scripted stand-in for the engine library "dranfeld": a record of the
// engine's 12 slots whose run entry (slot 11) answers what the test set,
// after writing the scripted levels into the solution. It remembers every
// run with the handler found in slot 10 at that moment. A run through a
// released record, in any role but the single-machine one, or with a
// channel, job description or table out is a misuse.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "commlib/base/engine_interface.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

struct ScriptedLevel {
  double resolution;
  int32_t communities;
  double modularity;
};

struct ScriptedRun {
  HostMessageHandler* handler;  // slot 10 when the run began
  GraphLinkTable* links;
  CommOptions* options;
  CommSolution* solution;
};

class ScriptedEngine {
 public:
  ScriptedEngine() : handles_(this, "dranfeld") {}

  HostExtension* load();

  // What the following runs do: store the levels (node v in community
  // v mod the level's count) from the solution's level pool, leave the
  // status and return the code.
  void script(int32_t code, int32_t status, std::vector<ScriptedLevel> levels = {});

  std::vector<ScriptedRun> runs() const;
  int64_t loads() const { return handles_.loads(); }
  int64_t releases() const { return handles_.releases(); }
  int64_t live_handles() const { return handles_.live(); }

 private:
  static int32_t run_slot(CommEngineInterface* record, HostClientChannel* channel, int32_t client_flag,
                          GraphLinkTable* links, CommOptions* options, JobDescriptor* job, CommSolution* solution,
                          void** table_out);
  int32_t run(CommEngineInterface* record, GraphLinkTable* links, CommOptions* options, CommSolution* solution);

  ExtensionHandles handles_;
  mutable std::mutex mutex_;
  int32_t code_ = 0;
  int32_t status_ = 0;
  std::vector<ScriptedLevel> levels_;
  std::vector<ScriptedRun> runs_;
};

}  // namespace testhost
