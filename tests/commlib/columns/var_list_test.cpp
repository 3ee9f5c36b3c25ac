// The column list: identity by role and name, the widest entry, find by
// match type, prepare's counts and arrays, and failures that leave the list whole.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "commlib/columns/var_list.h"
#include "testhost/fake_pool.h"
#include "tests/support/host_fixture.h"

namespace {

struct Column {
  Column(std::u16string name, int32_t role = 10, int32_t subtype = 0, int32_t position = 0, int32_t number = 0,
         std::u16string second = {}, std::string data = {})
      : name(std::move(name)), role(role), subtype(subtype), position(position), number(number),
        second(std::move(second)), data(std::move(data)) {}
  std::u16string name;
  int32_t role;
  int32_t subtype;
  int32_t position;
  int32_t number;
  std::u16string second;
  std::string data;
};

// The template borrows the column's texts and copies none of them, so the column must stay alive
// and in place as long as the template is used. An empty second text or empty data becomes a null
// pointer, but an empty name keeps a real pointer with length 0: add refuses a null name and
// accepts an empty one.
VarListEntry template_of(const Column& c) {
  VarListEntry t{};
  t.type = 1;
  t.role = c.role;
  t.subtype = c.subtype;
  t.position = c.position;
  t.number = c.number;
  t.width = 8;
  t.copied72 = 72;
  t.copied248 = 248;
  t.name = c.name.data();
  t.name_length = static_cast<int64_t>(c.name.size());
  t.second_text = c.second.empty() ? nullptr : c.second.data();
  t.second_length = static_cast<int64_t>(c.second.size());
  t.data = c.data.empty() ? nullptr : c.data.data();
  t.data_length = static_cast<int32_t>(c.data.size());
  return t;
}

std::u16string name_of(const VarListEntry* e) { return std::u16string(e->name, e->name + e->name_length); }

// A fresh pool and an empty list for each test, with helpers that build templates and read the
// list back. Tests that care about memory compare live(), the number of blocks the pool has handed
// out and not got back, before and after a step.
class VarListTest : public HostTest {
 protected:
  void SetUp() override {
    pool = host.create_test_pool("columns");
    ASSERT_EQ(VarList_Create(pool, &list), 0);
    ASSERT_NE(list, nullptr);
  }
  VarListEntry* add(Column c) { return list->add(list, probe(std::move(c))); }
  // A template whose texts live as long as the test.
  const VarListEntry* probe(Column c) {
    // The column goes into its final place before the template is made from it, because the
    // template points into the column's strings.
    kept.push_back(std::move(c));
    templates.push_back(template_of(kept.back()));
    return &templates.back();
  }
  // Names in list order, with the links checked both ways.
  std::vector<std::u16string> names() const {
    std::vector<std::u16string> out;
    const VarListEntry* previous = nullptr;
    for (const VarListEntry* e = list->first; e != nullptr; e = e->next) {
      EXPECT_EQ(e->previous, previous);
      out.push_back(name_of(e));
      previous = e;
    }
    // After the walk previous is the last entry seen, or null when there was none, so this line
    // also holds for an empty list.
    EXPECT_EQ(list->last, previous);
    EXPECT_EQ(list->entry_count, static_cast<int32_t>(out.size()));
    return out;
  }
  static std::vector<std::u16string> names_of(VarListEntry** array, int32_t count) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(name_of(array[i]));
    return out;
  }
  int64_t live() const { return testhost::FakePool::of(pool)->live_blocks(); }

  HostPool* pool = nullptr;
  VarList* list = nullptr;
  // Deques, since adding at the end leaves existing elements where they are. In a vector growth
  // would move the columns, and with them the characters of short strings that the templates point
  // to.
  std::deque<Column> kept;
  std::deque<VarListEntry> templates;
};

TEST_F(VarListTest, CreateFillsTheOperationsAndOwnsNoPool) {
  EXPECT_EQ(list->pool, pool);
  EXPECT_EQ(list->add, &VarList_Add);
  EXPECT_EQ(list->find, &VarList_Find);
  EXPECT_EQ(list->remove, &VarList_Remove);
  EXPECT_EQ(list->destroy, &VarList_Destroy);
  EXPECT_EQ(list->prepare, &VarList_Prepare);
  // The pool was handed in by the caller, so the list must not claim it as its own.
  EXPECT_EQ(list->owns_pool, 0);
  EXPECT_NE(list->private_word, nullptr);
  EXPECT_EQ(list->first, nullptr);
}

TEST_F(VarListTest, AddCopiesTextsDataAndFieldsIntoTheEntry) {
  std::u16string name = u"node";
  Column c{name, 10, 1, 24, 3, u"label", "abc"};
  VarListEntry* e = add(c);
  ASSERT_NE(e, nullptr);
  name[0] = u'X';  // the entry keeps its own copies
  EXPECT_EQ(name_of(e), u"node");
  EXPECT_EQ(std::u16string(e->second_text, e->second_text + e->second_length), u"label");
  EXPECT_EQ(e->third_text, nullptr);
  EXPECT_EQ(e->third_length, 0);
  ASSERT_EQ(e->data_length, 3);
  EXPECT_EQ(std::string(static_cast<const char*>(e->data), 3), "abc");
  // The name lies in the entry's own block, 256 bytes from its start. Entry and name are therefore
  // one allocation, which the block counts in the other tests rely on.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(e->name), reinterpret_cast<const uint8_t*>(e) + 256);
  EXPECT_EQ(e->type, 1);
  EXPECT_EQ(e->subtype, 1);
  EXPECT_EQ(e->role, 10);
  EXPECT_EQ(e->position, 24);
  EXPECT_EQ(e->number, 3);
  EXPECT_EQ(e->width, 8);
  EXPECT_EQ(e->copied72, 72);
  EXPECT_EQ(e->copied248, 248);
}

// Identity is role and name: the same pair replaces (the old entry freed)
// unless flag bit 0 keeps both; another role coexists.
TEST_F(VarListTest, SameRoleAndNameReplacesUnlessFlagBitZero) {
  struct Case {
    int32_t flags;
    std::vector<Column> adds;
    std::vector<std::u16string> names;
    std::vector<int32_t> numbers;
  };
  // In the first case the second a takes the old one's place in identity but not in the list: it
  // is appended, which leaves b, a with numbers 2 and 3. The third case keeps three entries named
  // a, as their roles 10, 6 and 0 differ. In the last, a does not match the longer ab, while an
  // empty name is a name like another, so number 4 replaces number 3.
  const std::vector<Case> cases = {
      {0, {{u"a", 10, 0, 0, 1}, {u"b", 10, 0, 0, 2}, {u"a", 10, 0, 0, 3}}, {u"b", u"a"}, {2, 3}},
      {1, {{u"a", 10, 0, 0, 1}, {u"b", 10, 0, 0, 2}, {u"a", 10, 0, 0, 3}}, {u"a", u"b", u"a"}, {1, 2, 3}},
      {0, {{u"a", 10, 0, 0, 1}, {u"a", 6, 0, 0, 2}, {u"a", 0, 1, 0, 3}}, {u"a", u"a", u"a"}, {1, 2, 3}},
      {0, {{u"a", 10, 0, 0, 1}, {u"ab", 10, 0, 0, 2}, {u"", 10, 0, 0, 3}, {u"", 10, 0, 0, 4}}, {u"a", u"ab", u""},
       {1, 2, 4}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    VarList_Create(pool, &list);
    // The flags are read when an entry is added, so they are set before the first add.
    list->flags = cases[k].flags;
    for (const Column& c : cases[k].adds) ASSERT_NE(add(c), nullptr) << "case " << k;
    EXPECT_EQ(names(), cases[k].names) << "case " << k;
    std::vector<int32_t> numbers;
    for (const VarListEntry* e = list->first; e != nullptr; e = e->next) numbers.push_back(e->number);
    EXPECT_EQ(numbers, cases[k].numbers) << "case " << k;
    const int64_t before = live();
    list->destroy(&list, 1);
    EXPECT_EQ(list, nullptr);
    // Destroy with 1 gives back the list's own block and one block per entry. The first case ends
    // with two entries, so the count falls by 3.
    EXPECT_EQ(live(), before - 1 - static_cast<int64_t>(cases[k].names.size())) << "case " << k;
  }
}

// The widest entry is the first with the largest position as added; a
// position written later does not move it; a remove looks again.
TEST_F(VarListTest, WidestEntryFollowsPositionsAtAddAndRemove) {
  VarListEntry* a = add({u"a", 10, 0, 8});
  VarListEntry* b = add({u"b", 10, 0, 8});
  EXPECT_EQ(list->widest, a) << "equal positions keep the first";
  VarListEntry* c = add({u"c", 10, 0, 4});
  c->position = 100;  // written after add, as the output steps do
  EXPECT_EQ(list->widest, a);
  // The new position 9 is measured against the 8 of the current widest entry. The 100 written into
  // c is not looked at here, or c would be the widest.
  VarListEntry* d = add({u"d", 10, 0, 9});
  EXPECT_EQ(list->widest, d);
  // Now the entries left are compared afresh: a and b have 8 and c has 100, so c becomes the
  // widest although it was added with 4.
  list->remove(list, probe({u"d", 10}));
  EXPECT_EQ(list->widest, c) << "a remove finds the widest again from the positions as they are";
  list->remove(list, probe({u"a", 10}));
  list->remove(list, probe({u"c", 10}));
  EXPECT_EQ(list->widest, b);
  list->remove(list, probe({u"b", 10}));
  EXPECT_EQ(list->widest, nullptr);
  EXPECT_EQ(names(), std::vector<std::u16string>{});
}

TEST_F(VarListTest, RemoveOfAnAbsentEntryChangesNothing) {
  add({u"a", 10});
  // The first probe matches by name and not by role, the second by role and not by name. Neither
  // half of the identity is enough to remove an entry.
  list->remove(list, probe({u"a", 6}));
  list->remove(list, probe({u"b", 10}));
  EXPECT_EQ(names(), std::vector<std::u16string>{u"a"});
}

TEST_F(VarListTest, FindByEachMatchType) {
  // The entries overlap on purpose: two share the name y, three share number 2 and three share
  // role 10. A match type that compared too few or the wrong fields would find another entry or
  // none, and where several fit, the first in list order is expected.
  add({u"x", 10, 0, 0, 1});
  add({u"y", 6, 0, 0, 2});
  add({u"y", 10, 0, 0, 2});
  add({u"z", 10, 0, 0, 2});
  struct Case {
    Column probe;
    int32_t match;
    const char16_t* found;  // null: nothing
    int32_t number;
  };
  const std::vector<Case> cases = {
      {{u"y", 10, 0, 0, 9}, 0, u"y", 2},   // name only: the first y, of role 6
      {{u"y", 10, 0, 0, 9}, 1, u"y", 2},   // role and name: the role-10 y
      {{u"y", 10, 0, 0, 9}, 2, nullptr, 0},   // number differs
      {{u"y", 10, 0, 0, 2}, 2, u"y", 2},
      {{u"q", 10, 0, 0, 2}, 3, u"y", 2},   // number and role, name ignored
      {{u"q", 7, 0, 0, 1}, 4, u"x", 1},    // number only
      {{u"x", 10, 0, 0, 1}, 5, nullptr, 0},   // no type 5
      {{u"x", 10, 0, 0, 1}, -1, nullptr, 0},
      {{u"w", 10, 0, 0, 1}, 0, nullptr, 0},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    VarListEntry* e = list->find(list, probe(cases[k].probe), cases[k].match);
    if (cases[k].found == nullptr) {
      EXPECT_EQ(e, nullptr) << "case " << k;
      continue;
    }
    ASSERT_NE(e, nullptr) << "case " << k;
    EXPECT_EQ(name_of(e), cases[k].found) << "case " << k;
    EXPECT_EQ(e->number, cases[k].number) << "case " << k;
    // Both entries named y have number 2, so only the role tells which of them was found.
    if (k == 1) {
      EXPECT_EQ(e->role, 10);
    }
  }
}

// Prepare would append a role 0 or 1 entry of another subtype past its arrays.
TEST_F(VarListTest, AddRefusesUnsoundTemplates) {
  const int64_t before = live();
  const std::vector<Column> refused = {{u"a", 0, 2}, {u"a", 1, -1}, {u"a", 1, 7}};
  for (const Column& c : refused) EXPECT_EQ(add(c), nullptr) << "role " << c.role << " subtype " << c.subtype;
  // A copy of a sound template, so that a single field is wrong in each call and the refusal can
  // be put down to that field.
  VarListEntry bad = *probe({u"a", 10});
  bad.name_length = -1;
  EXPECT_EQ(list->add(list, &bad), nullptr);
  bad = *probe({u"a", 10});
  bad.name = nullptr;
  EXPECT_EQ(list->add(list, &bad), nullptr);
  bad = *probe({u"a", 10, 0, 0, 0, u"", "ab"});
  bad.data_length = -2;
  EXPECT_EQ(list->add(list, &bad), nullptr);
  EXPECT_EQ(list->add(list, nullptr), nullptr);
  // A refused template leaves no block behind in the pool.
  EXPECT_EQ(live(), before);
  // Other roles take any subtype: prepare does not group them.
  EXPECT_NE(add({u"kind", 10, 5}), nullptr);
  EXPECT_EQ(names(), std::vector<std::u16string>{u"kind"});
}

TEST_F(VarListTest, AnEntryOfTheListAsTemplateReplacesItself) {
  VarListEntry* a = add({u"a", 10, 0, 0, 1, u"second", "data"});
  add({u"b", 10});
  // The template's texts lie in the very entry that is about to be replaced. Add has to copy them
  // into the new entry before it frees the old one; the other way round it would read freed
  // memory. The new entry goes to the end, which turns a, b into b, a.
  VarListEntry* again = list->add(list, a);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"b", u"a"}));
  EXPECT_EQ(std::u16string(again->second_text, again->second_text + again->second_length), u"second");
  EXPECT_EQ(std::string(static_cast<const char*>(again->data), 4), "data");
}

TEST_F(VarListTest, PrepareCountsAndArraysInListOrder) {
  // Roles and subtypes are mixed, so an array filled role by role, or from the back, would not
  // show the list order expected below.
  const std::vector<Column> columns = {
      {u"r0a", 0, 1}, {u"r1a", 1, 0}, {u"r0b", 0, 0}, {u"r2", 2}, {u"r6a", 6}, {u"r1b", 1, 1},
      {u"r0c", 0, 1}, {u"r3", 3},     {u"r4", 4},     {u"r5", 5}, {u"r6b", 6}, {u"r7", 7},
      {u"r8", 8},     {u"r9", 9},     {u"r10", 10},   {u"r11a", 11}, {u"r11b", 11}, {u"r12", 12}};
  for (const Column& c : columns) ASSERT_NE(add(c), nullptr);
  ASSERT_EQ(list->prepare(list), 0);
  EXPECT_EQ(list->prepared, 1);
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(names_of(list->role0_array, list->role0_count), (Names{u"r0a", u"r0b", u"r0c"}));
  EXPECT_EQ(names_of(list->role1_array, list->role1_count), (Names{u"r1a", u"r1b"}));
  EXPECT_EQ(names_of(list->role0_subtype0_array, list->role0_subtype0_count), (Names{u"r0b"}));
  EXPECT_EQ(names_of(list->role0_subtype1_array, list->role0_subtype1_count), (Names{u"r0a", u"r0c"}));
  EXPECT_EQ(names_of(list->role1_subtype0_array, list->role1_subtype0_count), (Names{u"r1a"}));
  EXPECT_EQ(names_of(list->role1_subtype1_array, list->role1_subtype1_count), (Names{u"r1b"}));
  // The arrays by subtype alone join roles 0 and 1 and leave the others out: r2 and the rest have
  // subtype 0 as well, yet they do not appear here.
  EXPECT_EQ(names_of(list->subtype0_array, list->subtype0_count), (Names{u"r1a", u"r0b"}));
  EXPECT_EQ(names_of(list->subtype1_array, list->subtype1_count), (Names{u"r0a", u"r1b", u"r0c"}));
  EXPECT_EQ(names_of(list->role6_array, list->role6_count), (Names{u"r6a", u"r6b"}));
  EXPECT_EQ(names_of(list->role7_array, list->role7_count), (Names{u"r7"}));
  EXPECT_EQ(names_of(list->role8_array, list->role8_count), (Names{u"r8"}));
  EXPECT_EQ(names_of(list->role9_array, list->role9_count), (Names{u"r9"}));
  EXPECT_EQ(names_of(list->role10_array, list->role10_count), (Names{u"r10"}));
  EXPECT_EQ(names_of(list->role11_array, list->role11_count), (Names{u"r11a", u"r11b"}));
  // Roles 2 to 5 may have one entry at most, so the list keeps a plain pointer for each of them in
  // place of an array.
  const VarListEntry* singles[] = {list->role2_entry, list->role3_entry, list->role4_entry, list->role5_entry};
  const int32_t single_counts[] = {list->role2_count, list->role3_count, list->role4_count, list->role5_count};
  for (int32_t r = 0; r < 4; ++r) {
    ASSERT_NE(singles[r], nullptr) << "role " << r + 2;
    // The digit is counted up from 2, so r = 0 stands for the entry r2 and r = 3 for r5.
    EXPECT_EQ(name_of(singles[r]), u"r" + std::u16string(1, char16_t(u'2' + r)));
    EXPECT_EQ(single_counts[r], 1);
  }
  EXPECT_EQ(list->entry_count, 18);
}

TEST_F(VarListTest, PrepareOfAnEmptyListGivesZeroCountsAndNullArrays) {
  ASSERT_EQ(list->prepare(list), 0);
  // Reads the 18 counts as one run of int32 fields that starts at byte 8 of the list. This holds
  // only while they stay next to each other: a field put between them would be read as a count.
  // The count of role 11 lies outside the run and is checked by itself.
  const int32_t* counts = &list->role6_count;
  for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(counts[i], 0) << "count at byte " << 8 + 4 * i;
  EXPECT_EQ(list->role11_count, 0);
  // The same walk over 13 array pointers from byte 184, with the array of role 11 again checked
  // apart.
  VarListEntry** const* arrays = &list->role6_array;
  for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(arrays[i], nullptr) << "array at byte " << 184 + 8 * i;
  EXPECT_EQ(list->role11_array, nullptr);
  EXPECT_EQ(list->role2_entry, nullptr);
  EXPECT_EQ(list->prepared, 1);
}

TEST_F(VarListTest, ASecondPrepareAnswersWithoutRecounting) {
  add({u"a", 0, 0});
  ASSERT_EQ(list->prepare(list), 0);
  // Added after the list was prepared, so the second prepare does not count it and role0_count
  // stays at 1. Entries that should appear in the arrays have to be added before the first
  // prepare.
  add({u"b", 0, 0});
  const int64_t before = live();
  ASSERT_EQ(list->prepare(list), 0);
  EXPECT_EQ(list->role0_count, 1);
  EXPECT_EQ(live(), before);
}

// A second entry of a single role ends prepare with -1 and leaves the
// record unprepared and uncounted; after the fault is mended it prepares
// from zero.
TEST_F(VarListTest, ASecondEntryOfASingleRoleRefusesPrepare) {
  for (int32_t role : {2, 3, 4, 5}) {
    VarList_Create(pool, &list);
    add({u"r0", 0, 1});
    add({u"first", role});
    add({u"second", role});
    const int64_t before = live();
    EXPECT_EQ(list->prepare(list), -1) << "role " << role;
    EXPECT_EQ(list->prepared, 0);
    // The entry r0 comes before the clash in the list, so a count kept from the broken attempt
    // would show here.
    EXPECT_EQ(list->role0_count, 0);
    EXPECT_EQ(list->role0_subtype1_count, 0);
    EXPECT_EQ(list->role2_entry, nullptr);
    EXPECT_EQ(live(), before);
    list->remove(list, probe({u"second", role}));
    ASSERT_EQ(list->prepare(list), 0);
    // A count of 1 and not 2 shows that the second attempt did not build on what the first had
    // counted.
    EXPECT_EQ(list->role0_count, 1);
    EXPECT_EQ(list->role0_subtype1_count, 1);
  }
}

// Every allocation fails in turn: create answers -1 and a null list, add
// nothing (the old entry kept), prepare -1 with nothing built.
TEST_F(VarListTest, FailedAllocationsLeaveNothingBehind) {
  host.fail_allocation_at(1);
  // Any address that is not null will do: it is not followed, and it lets the check below see that
  // a failed create writes null.
  VarList* other = reinterpret_cast<VarList*>(this);
  EXPECT_EQ(VarList_Create(pool, &other), -1);
  EXPECT_EQ(other, nullptr);
  add({u"a", 0, 1, 0, 1});
  host.fail_allocation_at(1);
  // The same role and name as the entry already there, so this would replace it. The old entry may
  // be taken out only once the new one has its memory, which is why number 1 is still there
  // afterwards.
  EXPECT_EQ(add({u"a", 0, 1, 0, 2}), nullptr);
  ASSERT_EQ(names(), std::vector<std::u16string>{u"a"});
  EXPECT_EQ(list->first->number, 1);
  add({u"b", 6});
  add({u"c", 11});
  // Moves the failure one allocation further on each turn until prepare gets through without
  // meeting it. Each failed turn must give back the arrays built so far, and the next starts from
  // the same unprepared list. The limit of 10 stops the loop if prepare keeps failing.
  for (int64_t k = 1;; ++k) {
    const int64_t before = live();
    host.fail_allocation_at(k);
    const int32_t code = list->prepare(list);
    host.fail_allocation_at(0);
    if (code == 0) break;
    EXPECT_EQ(code, -1);
    EXPECT_EQ(live(), before) << "allocation " << k;
    EXPECT_EQ(list->prepared, 0);
    EXPECT_EQ(list->role6_count, 0);
    EXPECT_EQ(list->role6_array, nullptr);
    ASSERT_LT(k, 10);
  }
  EXPECT_EQ(list->role6_count, 1);
  EXPECT_EQ(list->role11_count, 1);
  EXPECT_EQ(list->role0_count, 1);
}

TEST_F(VarListTest, DestroyWithoutTheFlagLeavesTheEntriesInThePool) {
  add({u"a", 10});
  add({u"b", 10});
  const int64_t before = live();
  VarList_Destroy(&list, 0);
  EXPECT_EQ(list, nullptr);
  // Just the list's own block is given back; the two entries keep theirs for as long as the pool
  // lives.
  EXPECT_EQ(live(), before - 1);
  VarList_Destroy(&list, 1);  // nothing for a missing list
}

}  // namespace
