// The stand-in handler and owner keep the whole word of every level and code
// and, in strict mode, hold each one that is not sign-extended as a breach.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/recording_handler.h"

namespace {

constexpr int64_t kSignExtended = static_cast<int32_t>(0x82fff0cdu);
constexpr int64_t kZeroExtended = int64_t{0x82fff0cd};

int32_t owner_report(testhost::RecordingOwner* owner, int64_t level, int64_t code, ...) {
  va_list args;
  va_start(args, code);
  const int32_t result = owner->report(owner, level, code, args);
  va_end(args);
  return result;
}

TEST(RecordingHandlerTest, StrictModeHoldsEveryWordThatIsNotSignExtended) {
  struct Case {
    int64_t level;
    int64_t code;
    size_t breaches_per_slot;  // report and owner; the text slot carries only the level
  };
  const Case cases[] = {
      {4, kSignExtended, 0},
      {4, int64_t{static_cast<int32_t>(0x803fc002u)}, 0},
      {4, kZeroExtended, 1},
      {int64_t{0x1} << 32 | 2, kSignExtended, 1},
      {int64_t{0x1} << 32 | 2, kZeroExtended, 2},
  };
  for (const Case& c : cases) {
    testhost::RecordingHandler handler;
    testhost::RecordingOwner owner;
    handler.report(&handler, c.level, c.code, int64_t{1}, int64_t{2});
    handler.print_text(&handler, c.level, u"x", 1);
    owner_report(&owner, c.level, c.code, int64_t{1}, int64_t{2});
    const size_t text_breaches = testhost::is_sign_extended(c.level) ? 0 : 1;
    EXPECT_EQ(handler.breaches().size(), c.breaches_per_slot + text_breaches) << std::hex << c.code;
    EXPECT_EQ(owner.breaches().size(), c.breaches_per_slot) << std::hex << c.code;
    // The whole word is kept; the catalogue code is its low half.
    ASSERT_EQ(handler.reports().size(), 1u);
    EXPECT_EQ(handler.reports()[0].code_word, c.code);
    EXPECT_EQ(handler.reports()[0].code, static_cast<uint32_t>(c.code));
    EXPECT_EQ(owner.reports()[0].level, c.level);
  }
}

TEST(RecordingHandlerTest, LenientModeRecordsWithoutBreaches) {
  testhost::RecordingHandler handler;
  handler.set_strict(false);
  handler.report(&handler, 2, kZeroExtended, int64_t{1}, int64_t{2});
  EXPECT_TRUE(handler.breaches().empty());
  EXPECT_EQ(handler.reports_with(0x82fff0cdu).size(), 1u);
}

// The grid launcher prints through the hooks, since an abort would take the
// recorded messages with it: each report and text line reaches them whole.
TEST(RecordingHandlerTest, HooksSeeEachReportAndTextLineAsItComes) {
  testhost::RecordingHandler handler;
  std::vector<testhost::RecordedReport> reports;
  std::vector<std::string> texts;
  handler.on_report([&](const testhost::RecordedReport& report) { reports.push_back(report); });
  handler.on_text([&](const testhost::RecordedText& line) { texts.push_back(line.text); });
  handler.report(&handler, 4, kSignExtended, int64_t{3}, int64_t{5});
  handler.print_text(&handler, 0, u"%s", 2, static_cast<const char16_t*>(u"gone"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].level, 4);
  EXPECT_EQ(reports[0].code, 0x82fff0cdu);
  EXPECT_EQ(reports[0].arguments, (std::vector<testhost::MessageArgument>{int64_t{3}, int64_t{5}}));
  EXPECT_EQ(texts, std::vector<std::string>{"gone"});
  EXPECT_EQ(handler.reports().size(), 1u);
  EXPECT_EQ(handler.texts().size(), 1u);
}

}  // namespace
