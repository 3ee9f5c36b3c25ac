// The column list of a grid output table: column descriptions in insertion
// order, handed to the host's grid extension, which reads the list and its
// entries where they lie and calls the operations stored in the list record.
// Both layouts are therefore fixed here byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

struct HostPool;
struct VarList;

// One column description: a 256-byte head, then the entry's own copies of
// its name, second text, third text and data bytes. A template handed to
// add, find or remove has the same head with its texts and data anywhere.
struct VarListEntry {
  int32_t type;
  int32_t subtype;  // 0 or 1 for roles 0 and 1
  int32_t role;     // 0 to 11
  int32_t copied12;
  int32_t copied16;
  int32_t number;
  const char16_t* name;  // no terminator
  int64_t name_length;   // UTF-16 units
  const char16_t* second_text;
  int64_t second_length;
  int32_t copied56;
  int32_t reserved60;
  int64_t width;
  int64_t copied72;
  int32_t copied80;
  int32_t copied84;
  int32_t data_length;  // bytes
  int32_t copied92;
  const void* data;
  int64_t copied104;
  int64_t copied112;
  int64_t reserved120;
  VarListEntry* next;
  VarListEntry* previous;
  int32_t position;  // the column's place in the row
  uint8_t reserved148[84];
  const char16_t* third_text;
  int64_t third_length;
  int32_t copied248;
  int32_t reserved252;
};
static_assert(sizeof(VarListEntry) == 256);
static_assert(offsetof(VarListEntry, type) == 0);
static_assert(offsetof(VarListEntry, subtype) == 4);
static_assert(offsetof(VarListEntry, role) == 8);
static_assert(offsetof(VarListEntry, copied12) == 12);
static_assert(offsetof(VarListEntry, copied16) == 16);
static_assert(offsetof(VarListEntry, number) == 20);
static_assert(offsetof(VarListEntry, name) == 24);
static_assert(offsetof(VarListEntry, name_length) == 32);
static_assert(offsetof(VarListEntry, second_text) == 40);
static_assert(offsetof(VarListEntry, second_length) == 48);
static_assert(offsetof(VarListEntry, copied56) == 56);
static_assert(offsetof(VarListEntry, width) == 64);
static_assert(offsetof(VarListEntry, copied72) == 72);
static_assert(offsetof(VarListEntry, copied80) == 80);
static_assert(offsetof(VarListEntry, copied84) == 84);
static_assert(offsetof(VarListEntry, data_length) == 88);
static_assert(offsetof(VarListEntry, copied92) == 92);
static_assert(offsetof(VarListEntry, data) == 96);
static_assert(offsetof(VarListEntry, copied104) == 104);
static_assert(offsetof(VarListEntry, copied112) == 112);
static_assert(offsetof(VarListEntry, next) == 128);
static_assert(offsetof(VarListEntry, previous) == 136);
static_assert(offsetof(VarListEntry, position) == 144);
static_assert(offsetof(VarListEntry, third_text) == 232);
static_assert(offsetof(VarListEntry, third_length) == 240);
static_assert(offsetof(VarListEntry, copied248) == 248);

// Match types of find: what must equal the template's.
constexpr int32_t kVarListMatchName = 0;
constexpr int32_t kVarListMatchRoleName = 1;
constexpr int32_t kVarListMatchNumberRoleName = 2;
constexpr int32_t kVarListMatchNumberRole = 3;
constexpr int32_t kVarListMatchNumber = 4;

// Flag bit 0: an added entry keeps an earlier one of the same role and name.
constexpr int32_t kVarListKeepSameName = 1;

using VarListAddFn = VarListEntry* (*)(VarList* list, const VarListEntry* entry);
using VarListFindFn = VarListEntry* (*)(VarList* list, const VarListEntry* entry, int32_t match);
using VarListRemoveFn = void (*)(VarList* list, const VarListEntry* entry);
using VarListDestroyFn = void (*)(VarList** list, int32_t free_entries);
using VarListPrepareFn = int32_t (*)(VarList* list);

// The list record. Counts, entry fields and arrays marked "prepare" describe
// the list as it was when prepare last succeeded; each array holds entry
// pointers in list order, as many as its count, and is null for a count of 0.
struct VarList {
  HostPool* pool;  // the list and its entries live here
  int32_t role6_count;
  int32_t subtype1_count;  // roles 0 and 1
  int32_t role0_subtype1_count;
  int32_t role1_subtype1_count;
  int32_t role5_count;
  int32_t role0_count;
  int32_t subtype0_count;  // roles 0 and 1
  int32_t role0_subtype0_count;
  int32_t role1_subtype0_count;
  int32_t role3_count;
  int32_t role1_count;
  int32_t role2_count;
  int32_t entry_count;
  int32_t role4_count;
  int32_t role10_count;
  int32_t role7_count;
  int32_t role8_count;
  int32_t role9_count;
  VarListEntry* first;
  VarListEntry* last;
  VarListAddFn add;
  VarListFindFn find;
  VarListRemoveFn remove;
  VarListDestroyFn destroy;
  VarListPrepareFn prepare;
  uint8_t owns_pool;  // 0: the pool is the creator's
  uint8_t prepared;
  uint8_t reserved138[2];
  int32_t flags;
  VarListEntry* role5_entry;
  VarListEntry* role3_entry;
  VarListEntry* role2_entry;
  VarListEntry* role4_entry;
  VarListEntry* widest;  // the first entry in list order with the largest position
  VarListEntry** role6_array;
  VarListEntry** role0_subtype1_array;
  VarListEntry** subtype1_array;
  VarListEntry** role1_subtype1_array;
  VarListEntry** role0_array;
  VarListEntry** role0_subtype0_array;
  VarListEntry** subtype0_array;
  VarListEntry** role1_subtype0_array;
  VarListEntry** role1_array;
  VarListEntry** role10_array;
  VarListEntry** role8_array;
  VarListEntry** role9_array;
  VarListEntry** role7_array;
  int32_t role11_count;
  uint8_t reserved292[20];
  VarListEntry** role11_array;
  uint8_t reserved320[32];
  void* private_word;  // set at creation
};
static_assert(sizeof(VarList) == 360);
static_assert(offsetof(VarList, pool) == 0);
static_assert(offsetof(VarList, role6_count) == 8);
static_assert(offsetof(VarList, subtype1_count) == 12);
static_assert(offsetof(VarList, role0_subtype1_count) == 16);
static_assert(offsetof(VarList, role1_subtype1_count) == 20);
static_assert(offsetof(VarList, role5_count) == 24);
static_assert(offsetof(VarList, role0_count) == 28);
static_assert(offsetof(VarList, subtype0_count) == 32);
static_assert(offsetof(VarList, role0_subtype0_count) == 36);
static_assert(offsetof(VarList, role1_subtype0_count) == 40);
static_assert(offsetof(VarList, role3_count) == 44);
static_assert(offsetof(VarList, role1_count) == 48);
static_assert(offsetof(VarList, role2_count) == 52);
static_assert(offsetof(VarList, entry_count) == 56);
static_assert(offsetof(VarList, role4_count) == 60);
static_assert(offsetof(VarList, role10_count) == 64);
static_assert(offsetof(VarList, role7_count) == 68);
static_assert(offsetof(VarList, role8_count) == 72);
static_assert(offsetof(VarList, role9_count) == 76);
static_assert(offsetof(VarList, first) == 80);
static_assert(offsetof(VarList, last) == 88);
static_assert(offsetof(VarList, add) == 96);
static_assert(offsetof(VarList, find) == 104);
static_assert(offsetof(VarList, remove) == 112);
static_assert(offsetof(VarList, destroy) == 120);
static_assert(offsetof(VarList, prepare) == 128);
static_assert(offsetof(VarList, owns_pool) == 136);
static_assert(offsetof(VarList, prepared) == 137);
static_assert(offsetof(VarList, flags) == 140);
static_assert(offsetof(VarList, role5_entry) == 144);
static_assert(offsetof(VarList, role3_entry) == 152);
static_assert(offsetof(VarList, role2_entry) == 160);
static_assert(offsetof(VarList, role4_entry) == 168);
static_assert(offsetof(VarList, widest) == 176);
static_assert(offsetof(VarList, role6_array) == 184);
static_assert(offsetof(VarList, role0_subtype1_array) == 192);
static_assert(offsetof(VarList, subtype1_array) == 200);
static_assert(offsetof(VarList, role1_subtype1_array) == 208);
static_assert(offsetof(VarList, role0_array) == 216);
static_assert(offsetof(VarList, role0_subtype0_array) == 224);
static_assert(offsetof(VarList, subtype0_array) == 232);
static_assert(offsetof(VarList, role1_subtype0_array) == 240);
static_assert(offsetof(VarList, role1_array) == 248);
static_assert(offsetof(VarList, role10_array) == 256);
static_assert(offsetof(VarList, role8_array) == 264);
static_assert(offsetof(VarList, role9_array) == 272);
static_assert(offsetof(VarList, role7_array) == 280);
static_assert(offsetof(VarList, role11_count) == 288);
static_assert(offsetof(VarList, role11_array) == 312);
static_assert(offsetof(VarList, private_word) == 352);

// 0 and a new empty list in the pool, or -1 and a null list.
int32_t VarList_Create(HostPool* pool, VarList** list);
// The new entry appended at the end, or null: no template, a role 0 or 1
// entry whose subtype is not 0 or 1, a negative length or text without its
// units, or no memory. Unless flag bit 0 is set, an entry of the same role
// and name is removed first.
VarListEntry* VarList_Add(VarList* list, const VarListEntry* entry);
// The first entry matching the template by the match type; null for none
// or a type above 4.
VarListEntry* VarList_Find(VarList* list, const VarListEntry* entry, int32_t match);
// Unlinks and frees the first entry of the template's role and name, if any.
void VarList_Remove(VarList* list, const VarListEntry* entry);
// Counts the entries by role and subtype and builds their arrays; 0, or -1
// for a second entry of role 2, 3, 4 or 5 or no memory, with nothing built.
// A prepared list answers 0 at once.
int32_t VarList_Prepare(VarList* list);
// Frees the list record (and with the flag its entries first); clears the pointer.
void VarList_Destroy(VarList** list, int32_t free_entries);
