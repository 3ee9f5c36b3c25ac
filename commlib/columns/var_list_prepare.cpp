/*
 * Sorts the entries of a list by role and subtype in two walks: the first counts them, the second
 * fills arrays of exactly the counted lengths. An entry of role 0 or 1 appears in three arrays
 * carved from one shared block, roles 6 to 11 get one allocation each, and roles 2 to 5 are kept
 * as single pointers. All steps that can fail come before the counts are stored, and the prepared
 * flag is set last.
 */
#include "commlib/columns/var_list.h"
#include "host/host_kernel.h"

namespace {

// What prepare builds, counted apart from the record so that a refused
// prepare leaves the record as it was and a later one starts from zero.
struct Tally {
  int32_t role_subtype[2][2] = {};  // [role 0 or 1][subtype]
  VarListEntry* single[4] = {};     // roles 2 to 5
  int32_t single_count[4] = {};
  int32_t many[6] = {};             // roles 6 to 11
};

// Roles 6 to 11 in the order their arrays are allocated.
constexpr int32_t kManyOrder[6] = {6, 10, 7, 9, 8, 11};

// Callers pass roles 6 to 11 only, so the default stands for 11. The reference lets one switch
// serve any access to the field.
int32_t& count_field(VarList* list, int32_t role) {
  switch (role) {
    case 6: return list->role6_count;
    case 7: return list->role7_count;
    case 8: return list->role8_count;
    case 9: return list->role9_count;
    case 10: return list->role10_count;
    default: return list->role11_count;
  }
}

VarListEntry**& array_field(VarList* list, int32_t role) {
  switch (role) {
    case 6: return list->role6_array;
    case 7: return list->role7_array;
    case 8: return list->role8_array;
    case 9: return list->role9_array;
    case 10: return list->role10_array;
    default: return list->role11_array;
  }
}

bool tally(const VarList* list, Tally* t) {
  for (VarListEntry* e = list->first; e != nullptr; e = e->next) {
    if ((e->role == 0 || e->role == 1) && (e->subtype == 0 || e->subtype == 1)) {
      ++t->role_subtype[e->role][e->subtype];
    } else if (e->role >= 2 && e->role <= 5) {
      // Role r uses slot r - 2, so role 4 is in slot 2. A filled slot means a second entry of that
      // role, and the half-filled tally is then dropped by the caller.
      if (t->single[e->role - 2] != nullptr) return false;
      t->single[e->role - 2] = e;
      t->single_count[e->role - 2] = 1;
    } else if (e->role >= 6 && e->role <= 11) {
      ++t->many[e->role - 6];
    }
  }
  return true;
}

// Hands out consecutive runs of one block; a run of 0 is null.
struct Carver {
  // No end is checked here: the counts taken must add up to no more than the block holds. Over a
  // null block every count is 0, so the null pointer is never moved.
  VarListEntry** next;
  VarListEntry** take(int32_t count) {
    if (count == 0) return nullptr;
    VarListEntry** run = next;
    next += count;
    return run;
  }
};

// The shared block is passed in because the record does not point to it yet when an allocation
// fails. The fields are cleared because a later prepare skips a role with no entries and would
// keep a stale pointer.
void free_arrays(VarList* list, void* block) {
  if (block != nullptr) host_pool_free(list->pool, block);
  for (int32_t role : kManyOrder) {
    VarListEntry**& array = array_field(list, role);
    if (array != nullptr) host_pool_free(list->pool, array);
    array = nullptr;
  }
}

}  // namespace

int32_t VarList_Prepare(VarList* list) {
  if (list == nullptr) return -1;
  if (list->prepared != 0) return 0;
  Tally t;
  if (!tally(list, &t)) return -1;
  const int32_t r0s0 = t.role_subtype[0][0], r0s1 = t.role_subtype[0][1];
  const int32_t r1s0 = t.role_subtype[1][0], r1s1 = t.role_subtype[1][1];
  const int32_t role0 = r0s0 + r0s1, role1 = r1s0 + r1s1;
  // The eight arrays of roles 0 and 1 share one block; nothing to hold, no block.
  void* block = nullptr;
  if (role0 + role1 > 0) {
    // Each entry of role 0 or 1 needs three 8-byte pointers: by role, by role and subtype, and by
    // subtype. Two entries of role 0 and three of role 1, without role 6, give 24 * 5 + 80 = 200
    // bytes, of which the runs take 120.
    const int64_t bytes = int64_t{24} * (role0 + role1 + t.many[0]) + 80;
    block = host_pool_alloc(list->pool, static_cast<std::size_t>(bytes), true);
    if (block == nullptr) return -1;
  }
  for (int32_t role : kManyOrder) {
    const int32_t count = t.many[role - 6];
    if (count == 0) continue;
    array_field(list, role) =
        static_cast<VarListEntry**>(host_pool_alloc(list->pool, sizeof(VarListEntry*) * count, true));
    if (array_field(list, role) == nullptr) {
      free_arrays(list, block);
      return -1;
    }
  }
  // Nothing below can fail, so the record changes from here on without a way back.
  for (int32_t role : kManyOrder) count_field(list, role) = t.many[role - 6];
  Carver carve{static_cast<VarListEntry**>(block)};
  // Braced initialisers run from left to right, so role 0 lies before role 1. With counts r0s0 =
  // 2, r0s1 = 1, r1s0 = 0 and r1s1 = 1, the role runs start at 0 and 3, the role and subtype runs
  // at 4, 6, null and 7, and the subtype runs at 8 and 10: 12 pointers for 4 entries.
  VarListEntry** by_role[2] = {carve.take(role0), carve.take(role1)};
  VarListEntry** by_role_subtype[2][2];
  by_role_subtype[0][0] = carve.take(r0s0);
  by_role_subtype[0][1] = carve.take(r0s1);
  by_role_subtype[1][0] = carve.take(r1s0);
  by_role_subtype[1][1] = carve.take(r1s1);
  VarListEntry** by_subtype[2] = {carve.take(r0s0 + r1s0), carve.take(r0s1 + r1s1)};
  // The record takes the starts of the runs now, because the walk below moves the local pointers
  // forward.
  list->role0_array = by_role[0];
  list->role1_array = by_role[1];
  list->role0_subtype0_array = by_role_subtype[0][0];
  list->role0_subtype1_array = by_role_subtype[0][1];
  list->role1_subtype0_array = by_role_subtype[1][0];
  list->role1_subtype1_array = by_role_subtype[1][1];
  list->subtype0_array = by_subtype[0];
  list->subtype1_array = by_subtype[1];
  int32_t filled_many[6] = {};
  // The conditions must stay the same as in tally, or a run would be filled past its end.
  for (VarListEntry* e = list->first; e != nullptr; e = e->next) {
    if ((e->role == 0 || e->role == 1) && (e->subtype == 0 || e->subtype == 1)) {
      *by_role[e->role]++ = e;
      *by_role_subtype[e->role][e->subtype]++ = e;
      *by_subtype[e->subtype]++ = e;
    } else if (e->role >= 6 && e->role <= 11) {
      // An index is advanced here, not the pointer, because array_field refers to the record's own
      // field, which must keep the start.
      array_field(list, e->role)[filled_many[e->role - 6]++] = e;
    }
  }
  list->role0_subtype0_count = r0s0;
  list->role0_subtype1_count = r0s1;
  list->role1_subtype0_count = r1s0;
  list->role1_subtype1_count = r1s1;
  list->role0_count = role0;
  list->role1_count = role1;
  list->subtype0_count = r0s0 + r1s0;
  list->subtype1_count = r0s1 + r1s1;
  list->role2_entry = t.single[0];
  list->role3_entry = t.single[1];
  list->role4_entry = t.single[2];
  list->role5_entry = t.single[3];
  list->role2_count = t.single_count[0];
  list->role3_count = t.single_count[1];
  list->role4_count = t.single_count[2];
  list->role5_count = t.single_count[3];
  list->prepared = 1;
  return 0;
}
