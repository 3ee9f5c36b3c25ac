/*
 * Checks small helpers one by one: the random generator and its skip, the clock, UTF-16 strings,
 * pair comparison, the assertion macro and the release of an options record. The tests share a
 * host fixture whose clock is set by hand and which counts aborts and live pool blocks, so effects
 * outside the return value can be checked too.
 */
#include <cstdint>
#include <vector>

#include "core/settings/assert_abort.h"
#include "core/util/clock.h"
#include "core/util/int_pair.h"
#include "core/settings/options_free.h"
#include "core/util/random.h"
#include "host/wide_str.h"
#include "core/settings/ext_settings.h"
#include "tests/support/host_fixture.h"

namespace {

using Utilities = HostTest;

TEST_F(Utilities, RandomNextIsLehmerModulo2To31Minus1) {
  const int64_t states[] = {1, 2, 2147483646, 123456789};
  for (int64_t state : states) {
    int64_t s = state;
    const uint32_t r = Random_Next(&s);
    // The remainder is both the draw and the next state. State 2147483646 is -1 modulo 2147483647,
    // so its draw is 2147483647 - 397204094 = 1750279553.
    EXPECT_EQ(r, static_cast<uint32_t>((static_cast<unsigned __int128>(state) * 397204094u) % 2147483647u));
    EXPECT_EQ(s, static_cast<int64_t>(r));
  }
  int64_t one = 1;
  EXPECT_EQ(Random_Next(&one), 397204094u);
}

TEST_F(Utilities, RandomNextReadsOnlyTheLow32Bits) {
  int64_t state = (int64_t{5} << 32) | 1;
  EXPECT_EQ(Random_Next(&state), 397204094u);
}

// A skip gives the draws that follow as many draws one by one would, from
// states with high bits, at and above the modulus; a state whose draws reach
// 0 (they read the clock) is not skipped.
TEST_F(Utilities, RandomSkipGivesTheDrawsThatFollow) {
  const int64_t states[] = {1, 1234, -5, (int64_t{3} << 32) | 77, 0x80000000LL, 0xFFFFFFFFLL};
  for (int64_t state : states) {
    for (int64_t draws : {0, 1, 2, 37, 1000}) {
      int64_t serial = state;
      for (int64_t k = 0; k < draws; ++k) Random_Next(&serial);
      int64_t skipped = 0;
      ASSERT_TRUE(Random_Skip(state, draws, &skipped)) << state << " after " << draws;
      // Following draws are compared, not the stored states, since two different states can lead
      // to the same draws.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Random_Next(&skipped), Random_Next(&serial)) << state << " after " << draws;
    }
  }
  int64_t skipped = -1;
  // Each of these has low 32 bits equal to 0 or to the modulus, which reduces to 0. A refused skip
  // must leave the output at -1.
  for (int64_t state : {int64_t{0}, int64_t{0x7FFFFFFF}, (int64_t{1} << 32) | 0x7FFFFFFF})
    EXPECT_FALSE(Random_Skip(state, 5, &skipped)) << state;
  EXPECT_EQ(skipped, -1);
}

TEST_F(Utilities, ZeroStateSeedsFromTheClock) {
  host.set_fake_clock(12.345, 0.0);
  int64_t state = 0;
  const uint32_t r = Random_Next(&state);
  // 1234 is the fake clock's 12.345 seconds in whole hundredths.
  int64_t seeded = 1234;
  EXPECT_EQ(r, Random_Next(&seeded));
}

TEST_F(Utilities, ZeroStateWithAClockStuckAtZeroStillEnds) {
  host.set_fake_clock(0.0, 0.0);
  int64_t state = 0;
  // A clock at zero offers only another zero seed, so the draw must get a nonzero state some other
  // way.
  EXPECT_NE(Random_Next(&state), 0u);
}

TEST_F(Utilities, ClockGivesFirstAndNegatedSecond) {
  host.set_fake_clock(10.5, 2.25);
  double second = 0.0;
  EXPECT_EQ(Clock_Seconds(&second), 10.5);
  EXPECT_EQ(second, -2.25);
  EXPECT_EQ(Clock_Seconds(nullptr), 10.5);
}

TEST_F(Utilities, WideStrings) {
  EXPECT_EQ(WideStr_Length(nullptr), 0);
  EXPECT_EQ(WideStr_Length(u""), 0);
  EXPECT_EQ(WideStr_Length(u"mivlox"), 6);
  char16_t buffer[4] = {u'a', u'b', u'c', u'd'};
  WideStr_Fill(buffer, u'x', 0);
  EXPECT_EQ(buffer[0], u'a');
  WideStr_Fill(buffer, u'x', 3);
  // The explicit length is needed because the fill writes no terminator: the fourth unit is still
  // 'd'.
  EXPECT_EQ(std::u16string(buffer, 4), u"xxxd");
}

TEST_F(Utilities, PairsCompareBySecondField) {
  // The first fields run the other way from the second ones, so comparing the wrong field would
  // flip the sign.
  const IntPair small{9, 1}, large{0, 5}, same{3, 1};
  EXPECT_EQ(IntPair_CompareSecond(&large, &small), 1);
  EXPECT_EQ(IntPair_CompareSecond(&small, &large), -1);
  EXPECT_EQ(IntPair_CompareSecond(&small, &same), 0);
}

TEST_F(Utilities, AssertionPrintsItsLineThenAsksTheHostToAbort) {
  GraphExtSettings settings{};
  settings.message_handler = &handler;
  // The assertion must stay on the line right after this one, or the expected line number no
  // longer matches.
  const int line = __LINE__ + 1;
  EXPECT_FALSE(QV_ASSERT(&settings, 1 + 1 == 3));
  EXPECT_EQ(host.aborts(), 1);
  const auto texts = handler.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].level, 4);
  EXPECT_NE(texts[0].text.find("utilities_test.cpp, LINE: " + std::to_string(line)), std::string::npos)
      << texts[0].text;
  EXPECT_TRUE(QV_ASSERT(nullptr, true));
  EXPECT_FALSE(QV_ASSERT(nullptr, false)) << "no handler: abort only";
  EXPECT_EQ(host.aborts(), 2);
  expected_aborts = 2;
}

TEST_F(Utilities, OptionsFreeGivesTheRecordBackToItsPool) {
  GraphExtSettings settings{};
  settings.pool = host.create_test_pool("options");
  // The record's first slot holds the settings pointer; Options_Free gets nothing but the record,
  // so that is its route to the pool.
  auto** options = static_cast<GraphExtSettings**>(settings.pool->allocate(settings.pool, 64, kHostAllocZeroed));
  *options = &settings;
  EXPECT_EQ(host.live_blocks(), 1);
  EXPECT_EQ(Options_Free(options), 0);
  EXPECT_EQ(host.live_blocks(), 0);
  EXPECT_EQ(Options_Free(nullptr), 0);
  settings.pool->destroy(settings.pool);
}

}  // namespace
