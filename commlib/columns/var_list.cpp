/*
 * Keeps column descriptions in a doubly linked list, where each entry is one pool block holding
 * its head and its own copies of the texts and data. Create also stores the operations in the
 * record, so that a holder of the list can call them through it. Add checks and copies a template,
 * has remove take out an earlier entry of the same role and name, then links the copy at the end.
 * Remove looks for its entry through find, and both keep the ends, the count and the widest entry
 * in step.
 */
#include "commlib/columns/var_list.h"

#include <cstring>

#include "host/host_kernel.h"

namespace {

// Texts of a column name are short; anything near this is a corrupt template.
constexpr int64_t kMaxUnits = int64_t{1} << 30;

// The lengths are compared first, so memcmp reads no further than either text. Two empty names are
// equal without a look at their pointers, which are null in stored entries.
bool same_name(const VarListEntry* a, const VarListEntry* b) {
  if (a->name_length != b->name_length) return false;
  if (a->name_length == 0) return true;
  return std::memcmp(a->name, b->name, sizeof(char16_t) * static_cast<std::size_t>(a->name_length)) == 0;
}

// Only the fields that the match type needs are read from the probe: for a match by number, a
// template with just its number set is enough. An unknown type matches nothing.
bool matches(const VarListEntry* entry, const VarListEntry* probe, int32_t match) {
  switch (match) {
    case kVarListMatchName:
      return same_name(entry, probe);
    case kVarListMatchRoleName:
      return entry->role == probe->role && same_name(entry, probe);
    case kVarListMatchNumberRoleName:
      return entry->number == probe->number && entry->role == probe->role && same_name(entry, probe);
    case kVarListMatchNumberRole:
      return entry->number == probe->number && entry->role == probe->role;
    case kVarListMatchNumber:
      return entry->number == probe->number;
    default:
      return false;
  }
}

// The first entry with the largest position, or null for an empty list.
VarListEntry* widest_of(const VarList* list) {
  VarListEntry* widest = nullptr;
  // The strict comparison keeps the earlier of equal positions: with 3, 7, 7 the second entry
  // wins.
  for (VarListEntry* e = list->first; e != nullptr; e = e->next)
    if (widest == nullptr || e->position > widest->position) widest = e;
  return widest;
}

bool text_sound(const char16_t* text, int64_t length) {
  return length >= 0 && length < kMaxUnits && (length == 0 || text != nullptr);
}

// Prepare groups roles 0 and 1 by subtype and has no array for another one.
bool template_sound(const VarListEntry* t) {
  if ((t->role == 0 || t->role == 1) && t->subtype != 0 && t->subtype != 1) return false;
  return text_sound(t->name, t->name_length) && text_sound(t->second_text, t->second_length) &&
         text_sound(t->third_text, t->third_length) && t->data_length >= 0 &&
         (t->data_length == 0 || t->data != nullptr);
}

// Copies a text into the entry's storage; a text of length 0 keeps a null pointer.
const char16_t* store_text(uint8_t*& at, const char16_t* text, int64_t length) {
  if (length == 0) return nullptr;
  const std::size_t bytes = sizeof(char16_t) * static_cast<std::size_t>(length);
  std::memcpy(at, text, bytes);
  const auto* copy = reinterpret_cast<const char16_t*>(at);
  at += bytes;
  return copy;
}

}  // namespace

int32_t VarList_Create(HostPool* pool, VarList** list) {
  if (list == nullptr) return -1;
  *list = nullptr;
  auto* made = static_cast<VarList*>(host_pool_alloc(pool, sizeof(VarList), true));
  if (made == nullptr) return -1;
  made->pool = pool;
  made->add = VarList_Add;
  made->find = VarList_Find;
  made->remove = VarList_Remove;
  made->destroy = VarList_Destroy;
  made->prepare = VarList_Prepare;
  made->private_word = made;
  *list = made;
  return 0;
}

// Everything that can fail comes before the first change to the list, so a null result leaves it
// as it was. A replacing entry goes to the end and does not inherit the place of the old one.
VarListEntry* VarList_Add(VarList* list, const VarListEntry* entry) {
  if (list == nullptr || entry == nullptr || !template_sound(entry)) return nullptr;
  // Text lengths count 2-byte units, the data length counts bytes. Texts of 5, 3 and 0 units with
  // 7 data bytes need 2 * 8 + 7 = 23 bytes after the 256-byte head.
  const int64_t storage =
      2 * (entry->name_length + entry->second_length + entry->third_length) + entry->data_length;
  auto* made = static_cast<VarListEntry*>(
      host_pool_alloc(list->pool, sizeof(VarListEntry) + static_cast<std::size_t>(storage), true));
  if (made == nullptr) return nullptr;
  // Every field of the head but the links and the storage pointers is the template's.
  std::memcpy(made, entry, sizeof(VarListEntry));
  // The copied head brought the template's links along, and a template may itself be an entry of a
  // list.
  made->next = nullptr;
  made->previous = nullptr;
  // The texts come before the data so that each starts at an even address; data of an odd length
  // placed first would misalign them.
  uint8_t* at = reinterpret_cast<uint8_t*>(made + 1);
  made->name = store_text(at, entry->name, entry->name_length);
  made->second_text = store_text(at, entry->second_text, entry->second_length);
  made->third_text = store_text(at, entry->third_text, entry->third_length);
  made->data = nullptr;
  if (entry->data_length > 0) {
    std::memcpy(at, entry->data, static_cast<std::size_t>(entry->data_length));
    made->data = at;
  }
  // The entry it replaces goes only now: the template may be that very entry.
  if ((list->flags & kVarListKeepSameName) == 0) VarList_Remove(list, made);
  // This follows the removal, which may have taken the widest entry and chosen another. On equal
  // positions the earlier entry stays.
  if (list->widest == nullptr || made->position > list->widest->position) list->widest = made;
  ++list->entry_count;
  made->previous = list->last;
  if (list->last != nullptr) list->last->next = made;
  else list->first = made;
  list->last = made;
  return made;
}

VarListEntry* VarList_Find(VarList* list, const VarListEntry* entry, int32_t match) {
  if (list == nullptr || entry == nullptr) return nullptr;
  for (VarListEntry* e = list->first; e != nullptr; e = e->next)
    if (matches(e, entry, match)) return e;
  return nullptr;
}

// A null list or template ends in find. The template may be the found entry itself, since it is
// not read once that entry is freed. Of several entries with one role and name, the later ones
// stay.
void VarList_Remove(VarList* list, const VarListEntry* entry) {
  VarListEntry* found = VarList_Find(list, entry, kVarListMatchRoleName);
  if (found == nullptr) return;
  if (found->previous != nullptr) found->previous->next = found->next;
  else list->first = found->next;
  if (found->next != nullptr) found->next->previous = found->previous;
  else list->last = found->previous;
  --list->entry_count;
  // The search must follow the unlinking, or the leaving entry would be found again. Removing
  // another entry leaves the maximum as it is and needs no walk.
  if (list->widest == found) list->widest = widest_of(list);
  host_pool_free(list->pool, found);
}

void VarList_Destroy(VarList** list, int32_t free_entries) {
  if (list == nullptr || *list == nullptr) return;
  VarList* doomed = *list;
  if (free_entries != 0) {
    VarListEntry* e = doomed->first;
    while (e != nullptr) {
      // The link is read before the block that holds it is freed.
      VarListEntry* next = e->next;
      host_pool_free(doomed->pool, e);
      e = next;
    }
  }
  // The record goes last because the loop above takes the pool from it.
  host_pool_free(doomed->pool, doomed);
  *list = nullptr;
}
