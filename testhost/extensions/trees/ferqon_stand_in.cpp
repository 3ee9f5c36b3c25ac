#include "testhost/extensions/trees/ferqon_stand_in.h"

#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/extensions/trees/threaded_avl.h"

namespace testhost {

namespace {
constexpr uint64_t kTreeMark = 0x65657274716672ULL;  // "rfqtree"
constexpr char kExtension[] = "ferqon";
}  // namespace

struct FerqonStandIn::Tree : FerqonTree {
  uint64_t mark;
  FerqonStandIn* owner;
  AvlKeys keys;
  uintptr_t thread_flag;
  bool destroyed;
};

FerqonStandIn::FerqonStandIn(HostKernel* kernel) : kernel_(kernel), handles_(this, kExtension) {}

FerqonStandIn::~FerqonStandIn() {
  for (Tree* tree : trees_) delete tree;
}

HostExtension* FerqonStandIn::load() {
  HostExtension* table = handles_.load(sizeof(FerqonExtension));
  if (table != nullptr) ferqon_of(table)->create_tree = create_tree_slot;
  return table;
}

FerqonStandIn::Tree* FerqonStandIn::tree_of(FerqonTree* tree) {
  auto* record = static_cast<Tree*>(tree);
  if (record == nullptr || record->mark != kTreeMark) {
    record_misuse("not a ferqon tree");
    return nullptr;
  }
  if (record->destroyed) {
    record_misuse("call on a destroyed ferqon tree");
    return nullptr;
  }
  return record;
}

FerqonStandIn::Tree* FerqonStandIn::tree_of_root_field(void** root_field) {
  if (root_field == nullptr) {
    record_misuse("null ferqon root field");
    return nullptr;
  }
  // The slot receives only the address of the tree's root field, so the record is found by
  // stepping back over the field's offset: if root sat 0x20 into the record, 0x1020 would give
  // 0x1000. A root kept elsewhere must go through insert_at_slot or first_at_slot.
  auto* base = reinterpret_cast<FerqonTree*>(reinterpret_cast<uintptr_t>(root_field) - offsetof(FerqonTree, root));
  return tree_of(base);
}

bool FerqonStandIn::usable_node(const void* node) {
  // Links between nodes carry flags in their low address bits, so a node address must have those
  // bits clear.
  if (node != nullptr && (reinterpret_cast<uintptr_t>(node) & kFerqonWordFlags) == 0) return true;
  record_misuse("ferqon node null or not 4-byte aligned");
  return false;
}

FerqonTree* FerqonStandIn::create_tree_slot(FerqonExtension* extension, const FerqonTreeSpec* spec, int64_t zero1,
                                            int64_t zero2) {
  auto* self = static_cast<FerqonStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return nullptr;
  int32_t code = 0;
  if (self->faults_.next_call_fails(&code)) return nullptr;
  // The AVL code reads keys as 32-bit words at a fixed offset, so a description of another layout
  // has to be refused here.
  if (spec == nullptr || (spec->key_words != 1 && spec->key_words != 2) || spec->key_offset != kFerqonKeyOffset ||
      spec->key_type != kFerqonKeyTypeInt32 || spec->one != 1 || spec->operations != nullptr || zero1 != 0 ||
      zero2 != 0) {
    record_misuse("ferqon tree description or arguments not as agreed");
    return nullptr;
  }
  HostLock* lock = nullptr;
  if (self->with_lock_) {
    HostLockAttributes attributes{};
    lock = self->kernel_->create_lock(self->kernel_, &attributes, 0, "ferqon tree");
    // The lock is made before the tree, so this failure has nothing to undo.
    if (lock == nullptr) return nullptr;
  }
  // The braces clear root as well, and avl_insert takes a null root for an empty tree.
  auto* tree = new Tree{};
  tree->destroy = destroy_slot;
  tree->lock = lock;
  tree->insert = insert_slot;
  tree->first = first_slot;
  tree->next = next_slot;
  tree->insert_at = insert_at_slot;
  tree->first_at = first_at_slot;
  tree->mark = kTreeMark;
  tree->owner = self;
  tree->keys = AvlKeys{spec->key_words};
  tree->thread_flag = self->threaded_ ? kAvlVisibleThread : kAvlHiddenThread;
  std::lock_guard<std::mutex> guard(self->mutex_);
  self->trees_.push_back(tree);
  ++self->live_trees_;
  return tree;
}

int32_t FerqonStandIn::destroy_slot(FerqonTree* tree) {
  Tree* record = tree_of(tree);
  if (record == nullptr) return static_cast<int32_t>(0x803fc003u);
  // The record stays readable so that tree_of can refuse a second destroy, which would count the
  // tree out twice. The caller's nodes are not touched.
  record->destroyed = true;
  if (record->lock != nullptr) record->lock->destroy(record->lock);
  record->lock = nullptr;
  --record->owner->live_trees_;
  return 0;
}

void* FerqonStandIn::insert_slot(void** root_field, void* node) {
  Tree* tree = tree_of_root_field(root_field);
  if (tree == nullptr || !usable_node(node)) return nullptr;
  // Answers node if it was linked, or the node already holding an equal key, in which case the new
  // one stays unlinked. Null means the call was refused.
  return avl_insert(root_field, node, tree->keys, tree->thread_flag);
}

void* FerqonStandIn::first_slot(void** root_field) {
  if (tree_of_root_field(root_field) == nullptr) return nullptr;
  return avl_first(*root_field);
}

void* FerqonStandIn::next_slot(void* node) {
  // No tree is passed in, so only the address can be checked. The node must already be linked,
  // since its right word is followed.
  if (!usable_node(node)) return nullptr;
  return avl_next(node);
}

void* FerqonStandIn::insert_at_slot(FerqonTree* tree, void** root, void* node, void*) {
  Tree* record = tree_of(tree);
  if (record == nullptr || root == nullptr || !usable_node(node)) return nullptr;
  return avl_insert(root, node, record->keys, record->thread_flag);
}

void* FerqonStandIn::first_at_slot(FerqonTree* tree, void** root) {
  if (tree_of(tree) == nullptr || root == nullptr) return nullptr;
  return avl_first(*root);
}

}  // namespace testhost
