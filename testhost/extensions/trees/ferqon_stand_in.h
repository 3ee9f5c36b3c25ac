// The stand-in for the host's balanced-tree extension "ferqon": trees of
// caller-owned nodes kept as threaded AVL trees in the nodes' two head words,
// with a host lock per tree. Calls under different roots share nothing but
// the tree's read-only description, so threads may insert at once, each
// under its own root.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "host/ferqon.h"
#include "host/kernel.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

class FerqonStandIn {
 public:
  // Locks come from the kernel's lock service.
  explicit FerqonStandIn(HostKernel* kernel);
  ~FerqonStandIn();
  FerqonStandIn(const FerqonStandIn&) = delete;
  FerqonStandIn& operator=(const FerqonStandIn&) = delete;

  // One extension table per load.
  HostExtension* load();

  // Read when a tree is made. On (the default): nodes carry successor links
  // that callers may follow; off: callers must ask for the next node.
  void set_threaded_successor(bool on) { threaded_ = on; }
  // On (the default): every tree gets a host lock; a lock that cannot be
  // made fails the creation. Off: trees have none.
  void set_tree_lock(bool on) { with_lock_ = on; }
  // A failing creation answers null.
  CallFaults& faults() { return faults_; }

  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  int64_t live_trees() const { return live_trees_.load(); }

 private:
  struct Tree;
  static Tree* tree_of(FerqonTree* tree);
  static Tree* tree_of_root_field(void** root_field);
  static bool usable_node(const void* node);

  static FerqonTree* create_tree_slot(FerqonExtension* extension, const FerqonTreeSpec* spec, int64_t zero1,
                                      int64_t zero2);
  static int32_t destroy_slot(FerqonTree* tree);
  static void* insert_slot(void** root_field, void* node);
  static void* first_slot(void** root_field);
  static void* next_slot(void* node);
  static void* insert_at_slot(FerqonTree* tree, void** root, void* node, void* user_value);
  static void* first_at_slot(FerqonTree* tree, void** root);

  HostKernel* kernel_;
  ExtensionHandles handles_;
  CallFaults faults_;
  std::atomic<bool> threaded_{true};
  std::atomic<bool> with_lock_{true};
  std::atomic<int64_t> live_trees_{0};
  std::mutex mutex_;
  std::vector<Tree*> trees_;  // destroyed trees stay until the stand-in goes, so late calls are caught
};

}  // namespace testhost
