// The general's messages travel to the client, which hands them to its own caller.
#include <gtest/gtest.h>

#include "commlib/base/engine_messages.h"
#include "commlib/relay/relay.h"
#include "host/host_sync.h"
#include "tests/support/general_link_fixture.h"

namespace {

using GeneralRelay = GeneralLinkTest;

TEST_F(GeneralRelay, NotesLinesAndTheSeparatorReachTheClientsHandler) {
  HostJournal* journal = host_create_journal_holding("dranfeld_jnl", 10240000);
  ASSERT_NE(journal, nullptr);
  // The arguments 3 and 12 are integers here, but the first is read back as the double 3.0.
  postNote(record, kRoleGeneral, kLevelNote, HostCode{0x85ffe004u}, 3, 12, 0.5);
  printLine(record, kRoleGeneral, journal, u"secondPhase time %.3lf, 100%% of %d", 1.25, int64_t{7});
  // The separator below is posted with a width of 40 and arrives as six dashes: the client's line
  // follows this option.
  options->engine_line_width = 6;
  postSeparatorLine(record, kRoleGeneral, 40);
  const double six[6] = {1, 2, 3, 4, 5, 6};
  // Six values are one more than a coded note carries, so this one is dropped and only two reports
  // arrive.
  postCodedNote(record, kRoleGeneral, kLevelNote, 6, HostCode{0x85ffe006u}, six);
  // The journal is gone before the client runs, so the text checked below cannot depend on it.
  host_journal_destroy(journal);
  EXPECT_TRUE(handler.reports().empty()) << "the general has no handler of its own";

  ASSERT_EQ(end_and_run_client(), 0);
  const auto reports = handler.reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].code, 0x85ffe004u);
  EXPECT_EQ(reports[0].level, kLevelNote);
  EXPECT_EQ(std::get<double>(reports[0].arguments.at(0)), 3.0);
  EXPECT_EQ(std::get<double>(reports[0].arguments.at(2)), 0.5);
  EXPECT_EQ(reports[1].code, kMessageEngineSeparator);
  EXPECT_EQ(std::get<std::u16string>(reports[1].arguments.at(0)), u"------");
  ASSERT_EQ(handler.texts().size(), 1u);
  EXPECT_EQ(handler.texts()[0].text, "secondPhase time 1.250, 100% of 7");
}

}  // namespace
