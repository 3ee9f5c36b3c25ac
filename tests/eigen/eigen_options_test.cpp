/*
 * Exercises the option record of the eigenvalue solver: creation, the integer and character
 * setters, and release. The fixture gives each test a fresh record, then frees it and counts the
 * host's live blocks, so a leak fails the test that caused it. The setters answer 0 for an
 * accepted number, even one that stores nothing, and 9 for a refused number or value. Two tests
 * copy the whole record before a call and compare it afterwards, which shows that no other field
 * moved.
 */
#include <cstdint>
#include <vector>

#include "eigen/eig_codes.h"
#include "eigen/eig_options.h"
#include "tests/support/host_fixture.h"

namespace {

// Every stored value, to see what a setter changed.
std::vector<int64_t> fields(const EigOptions& o) {
  // The pool pointer is left out. A new option must be added here, or a setter that disturbs it
  // goes unnoticed.
  return {o.caller_value, o.option1,  o.option7,  o.thread_count, o.option2,  o.option6,       o.option3,
          o.option4,      o.option5,  o.option8,  o.option9,      o.option15, o.option14,      o.option16,
          o.option17,     o.option18, o.option19, o.option23,     o.product_limit, o.target_end, o.eigenpair_count};
}

class EigOptionsTest : public HostTest {
 protected:
  void SetUp() override {
    // Starts at -1 so that the 0 checked below must have been written by the create call.
    int32_t err = -1;
    options = EigOptions_Create(pool, 77, &err);
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(err, 0);
  }
  void TearDown() override {
    // Takes the address of the pointer, because freeing also resets the caller's pointer to null.
    EigOptions_Free(&options);
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(host.live_blocks(), 0);
    HostTest::TearDown();
  }

  // The initialiser uses the base class's host, which is constructed before this member.
  HostPool* pool = host.create_test_pool("eigen");
  EigOptions* options = nullptr;
};

TEST_F(EigOptionsTest, CreateWritesEveryDefault) {
  EXPECT_EQ(options->pool, pool);
  EXPECT_EQ(options->caller_value, 77);
  const std::vector<int32_t> got = {options->option1,  options->option7,        options->thread_count,
                                    options->option2,  options->option6,        options->option3,
                                    options->option4,  options->option5,        options->option8,
                                    options->option9,  options->option15,       options->option14,
                                    options->option16, options->option17,       options->option18,
                                    options->option19, options->option23,       options->product_limit,
                                    options->eigenpair_count};
  // The values follow the order of the list above, so the two must be edited together; for example
  // 64, 4 and 16 belong to options 16, 17 and 18.
  EXPECT_EQ(got, (std::vector<int32_t>{1, -1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 64, 4, 16, 0, 1, -1, 1}));
  EXPECT_EQ(options->target_end, 'S');
}

TEST_F(EigOptionsTest, CreateWithoutABlockGivesOne) {
  // Makes the first allocation fail. The null pool further down must give the same code without
  // any block.
  host.fail_allocation_at(1);
  int32_t err = -1;
  EXPECT_EQ(EigOptions_Create(pool, 0, &err), nullptr);
  EXPECT_EQ(err, kEigNoMemory);
  EXPECT_EQ(EigOptions_Create(nullptr, 0, &err), nullptr);
  EXPECT_EQ(err, kEigNoMemory);
}

struct SetCase {
  int32_t number;
  int32_t value;
  int32_t code;
  int32_t EigOptions::*field;  // the option's field; nothing may change when the code is not 0
  int32_t stored;
};

// The rows run in order on one record and build on each other: option 7 is set to 4, and the
// refused -2 must then leave that 4 in place.
TEST_F(EigOptionsTest, SetIntChecksEachRange) {
  // The rows sit on the edges of each range: option 1 takes 5 but not 6, and option 24 takes -5
  // and 300 but not 0. Rows with a null field are numbers that are accepted without storing
  // anything, such as 25 with 76, the code of 'L', which must not reach target_end.
  const std::vector<SetCase> cases = {
      {1, 5, 0, &EigOptions::option1, 5},         {1, 6, 9, &EigOptions::option1, 1},
      {1, -1, 9, &EigOptions::option1, 1},        {7, -1, 0, &EigOptions::option7, -1},
      {7, 4, 0, &EigOptions::option7, 4},         {7, -2, 9, &EigOptions::option7, 4},
      {2, 1, 0, &EigOptions::option2, 1},         {2, 2, 9, &EigOptions::option2, 1},
      {6, 1000, 0, &EigOptions::option6, 1000},   {6, 0, 9, &EigOptions::option6, 1000},
      {5, 0, 0, &EigOptions::option5, 0},         {5, -1, 9, &EigOptions::option5, 0},
      {16, 0, 0, &EigOptions::option16, 0},       {17, 0, 9, &EigOptions::option17, 4},
      {18, 1, 0, &EigOptions::option18, 1},       {19, 2, 0, &EigOptions::option19, 2},
      {19, 3, 9, &EigOptions::option19, 2},       {23, 0, 0, &EigOptions::option23, 0},
      {14, 1, 0, &EigOptions::option14, 1},       {15, 0, 0, &EigOptions::option15, 0},
      {24, -5, 0, &EigOptions::product_limit, -5}, {24, 0, 9, &EigOptions::product_limit, -5},
      {24, 300, 0, &EigOptions::product_limit, 300},
      {26, 3, 0, &EigOptions::eigenpair_count, 3}, {26, 0, 9, &EigOptions::eigenpair_count, 3},
      {10, 99, 0, nullptr, 0},  {13, -99, 0, nullptr, 0}, {20, 5, 0, nullptr, 0}, {22, 5, 0, nullptr, 0},
      {25, 76, 0, nullptr, 0},  {27, 1, 0, nullptr, 0},   {28, 1, 0, nullptr, 0},  {29, 1, 9, nullptr, 0},
      {-1, 1, 9, nullptr, 0},   {INT32_MIN, 1, 9, nullptr, 0},
  };
  for (const SetCase& c : cases) {
    const EigOptions before = *options;
    EXPECT_EQ(EigOptions_SetInt(options, c.number, c.value), c.code) << c.number << " = " << c.value;
    EigOptions expected = before;
    // Only an accepted row alters the expected copy; for a refused one the record must equal the
    // copy taken before.
    if (c.field != nullptr && c.code == 0) expected.*c.field = c.stored;
    EXPECT_EQ(fields(*options), fields(expected)) << c.number << " = " << c.value;
  }
}

// The stored count is the smaller of the request and the core count, with a floor of one: 20 asked
// on 8 cores gives 8, and 6 asked on -3 cores gives 1. A missing core count acts as one core, and
// requests below one are refused.
TEST_F(EigOptionsTest, ThreadCountIsCappedByTheHostCoreCount) {
  struct Cap {
    bool present;
    int64_t cores;
    int32_t asked;
    int32_t code;
    int32_t stored;
  };
  const std::vector<Cap> cases = {
      {true, 8, 4, 0, 4},  {true, 8, 20, 0, 8},  {true, 0, 6, 0, 1},   {true, -3, 6, 0, 1},
      {false, 0, 16, 0, 1}, {true, 8, 0, 9, 1},   {true, 8, -2, 9, 1},  {false, 0, 0, 9, 1},
  };
  for (const Cap& c : cases) {
    if (c.present) {
      host.set_option(u"host.cpucorecount", c.cores);
    } else {
      host.remove_option(u"host.cpucorecount");
    }
    // Puts the default back so that a row doesn't inherit the count stored by the row before.
    options->thread_count = 1;
    EXPECT_EQ(EigOptions_SetInt(options, 0, c.asked), c.code) << c.cores << " cores, " << c.asked << " asked";
    EXPECT_EQ(options->thread_count, c.stored) << c.cores << " cores, " << c.asked << " asked";
  }
}

TEST_F(EigOptionsTest, SetCharTakesOnlyTheTargetEnd) {
  EXPECT_EQ(EigOptions_SetChar(options, 25, 'L'), 0);
  EXPECT_EQ(options->target_end, 'L');
  EXPECT_EQ(EigOptions_SetChar(options, 25, 'X'), 9);
  // The letter is case-sensitive: a lower-case 's' is refused like any other letter.
  EXPECT_EQ(EigOptions_SetChar(options, 25, 's'), 9);
  EXPECT_EQ(options->target_end, 'L');
  const EigOptions before = *options;
  // Numbers 3 and 28 are accepted but store nothing, while 29 and -1 fall outside the range, the
  // same limits as for the integer setter.
  EXPECT_EQ(EigOptions_SetChar(options, 3, 'L'), 0);
  EXPECT_EQ(EigOptions_SetChar(options, 28, 'S'), 0);
  EXPECT_EQ(EigOptions_SetChar(options, 29, 'S'), 9);
  EXPECT_EQ(EigOptions_SetChar(options, -1, 'S'), 9);
  EXPECT_EQ(fields(*options), fields(before));
  EXPECT_EQ(EigOptions_SetChar(options, 25, 'S'), 0);
  EXPECT_EQ(options->target_end, 'S');
}

TEST_F(EigOptionsTest, NullRecordIsRejectedAndFreeingNullIsHarmless) {
  // Number and value would be accepted on a real record, so the 9 comes from the null record
  // alone.
  EXPECT_EQ(EigOptions_SetInt(nullptr, 26, 1), 9);
  EXPECT_EQ(EigOptions_SetChar(nullptr, 25, 'L'), 9);
  EigOptions* none = nullptr;
  EigOptions_Free(&none);
  EigOptions_Free(nullptr);
}

}  // namespace
