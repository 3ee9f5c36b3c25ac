/*
 * Checks what a soloist's notes, printed lines and separators look like when they reach the
 * message handler, and that the general's do not reach a local one. The coded notes go to a
 * CountingHandler put in place of the record's own handler, because it reads the variadic doubles
 * itself and keeps their exact bits. The other tests read the texts and reports kept by the
 * fixture's handler.
 */
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "commlib/relay/relay.h"
#include "host/host_sync.h"
#include "testhost/recorded_message.h"
#include "tests/support/engine_fixture.h"

namespace {

// A handler that reads a set number of doubles after the code, whatever the
// code, and keeps their bits.
struct CountingHandler : HostMessageHandler {
  // Must not exceed the number of doubles sent, since reading a variadic argument that was not
  // passed is undefined; the test sets it to the count of each case.
  int reads = 0;
  std::vector<std::vector<uint64_t>> values;
  std::vector<int64_t> codes;

  CountingHandler() : HostMessageHandler{} { report = report_slot; }
  static int32_t report_slot(HostMessageHandler* handler, int64_t, int64_t code, ...) {
    // The slot gets the base pointer; the cast back is valid because report_slot is installed only
    // by this type's constructor.
    auto* self = static_cast<CountingHandler*>(handler);
    va_list args;
    va_start(args, code);
    std::vector<uint64_t> bits;
    for (int i = 0; i < self->reads; ++i) {
      const double value = va_arg(args, double);
      uint64_t word;
      // Bits are kept because a comparison of doubles would take -0.0 and 0.0 for equal.
      std::memcpy(&word, &value, sizeof word);
      bits.push_back(word);
    }
    va_end(args);
    self->values.push_back(bits);
    self->codes.push_back(code);
    return 0;
  }
};

class RelayTest : public EngineTest {};

TEST_F(RelayTest, CodedNotesCarryUpToFiveDoublesIntact) {
  CountingHandler counting;
  record->message_handler = &counting;
  // Six values, so that the note with count 6 has real data behind it and is refused for its count
  // alone.
  const double values[] = {1e300, -0.0, 3.25, -7.0, 1.0 / 3.0, 99.0};
  struct Case {
    int32_t count;
    bool sent;
  };
  // The count of 3 after the refused 6 shows that a refusal does not disturb the next note.
  for (const Case& c : {Case{0, true}, Case{5, true}, Case{6, false}, Case{3, true}}) {
    counting.reads = c.count;
    counting.values.clear();
    postCodedNote(record, kRoleSoloist, kLevelNote, c.count, HostCode{0x85ffe004u}, values);
    ASSERT_EQ(counting.values.size(), c.sent ? 1u : 0u) << "count " << c.count;
    if (!c.sent) continue;
    // The code's top bit is set, so as an int32_t it is negative, and widening fills the upper
    // half: 0xffffffff85ffe004.
    EXPECT_EQ(counting.codes[0], int64_t{static_cast<int32_t>(0x85ffe004u)}) << "sign-extended";
    for (int32_t i = 0; i < c.count; ++i) {
      uint64_t expected;
      std::memcpy(&expected, &values[i], sizeof expected);
      EXPECT_EQ(counting.values[0][i], expected) << "count " << c.count << " value " << i;
    }
  }
  // The general's messages travel to the client; none goes to a local handler.
  counting.values.clear();
  postCodedNote(record, kRoleGeneral, kLevelNote, 0, HostCode{0x85ffe003u}, values);
  EXPECT_TRUE(counting.values.empty());
  // The last note has no handler to go to and must simply return. Clearing the pointer also keeps
  // the record from pointing at a local object after the test.
  record->message_handler = nullptr;
  postCodedNote(record, kRoleSoloist, kLevelNote, 0, HostCode{0x85ffe003u}, values);
}

TEST_F(RelayTest, LinesAreFormattedByTheJournalAndPrintedVerbatim) {
  HostJournal* journal = host_create_journal("dranfeld_jnl");
  printLine(record, kRoleSoloist, journal, u"nPages in thread %d: %d", int64_t{3}, int64_t{-2});
  printLine(record, kRoleSoloist, journal, u"time %.3lf", 1.23456);
  printLine(record, kRoleSoloist, journal, u"100%% of %s", u"a%db%s");
  printLine(record, kRoleSoloist, nullptr, u"no journal: no line");
  printLine(record, kRoleGeneral, journal, u"the general's line travels");
  const auto texts = handler.texts();
  // Five lines were printed, but the one without a journal and the general's leave no text here.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "nPages in thread 3: -2");
  EXPECT_EQ(texts[1].text, "time 1.235");
  EXPECT_EQ(texts[2].text, "100% of a%db%s") << "the line is the argument of %s, never a format";
  for (const auto& text : texts) EXPECT_EQ(text.level, 0);
  host_journal_destroy(journal);
}

TEST_F(RelayTest, LongLinesKeepTheirFirstUnits) {
  HostJournal* journal = host_create_journal("dranfeld_jnl");
  // Of the 2000 units the first 1023 arrive and the other 977 are dropped; the line is shortened,
  // not refused.
  const std::u16string wide(2000, u'x');
  printLine(record, kRoleSoloist, journal, u"%s", wide.c_str());
  const auto texts = handler.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, std::string(1023, 'x'));
  host_journal_destroy(journal);
}

TEST_F(RelayTest, SeparatorLinesAreCutTo1024Dashes) {
  struct Case {
    int32_t width;
    size_t dashes;
  };
  // A width of zero or less still posts one report, with an empty string as its argument.
  for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{7, 7}, Case{1024, 1024}, Case{5000, 1024}}) {
    // Without this, the reports of earlier widths would count towards the single one expected.
    handler.clear();
    postSeparatorLine(record, kRoleSoloist, c.width);
    const auto reports = handler.reports_with(0x85ffe020u);
    ASSERT_EQ(reports.size(), 1u) << "width " << c.width;
    EXPECT_EQ(reports[0].level, 2);
    ASSERT_EQ(reports[0].arguments.size(), 1u);
    EXPECT_EQ(std::get<std::u16string>(reports[0].arguments[0]), std::u16string(c.dashes, u'-')) << "width " << c.width;
  }
  handler.clear();
  postSeparatorLine(record, kRoleGeneral, 10);
  EXPECT_TRUE(handler.reports().empty());
}

}  // namespace
