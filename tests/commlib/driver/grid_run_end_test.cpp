// The end of a grid run as the client hears it, after the general sent a
// whole level: the general, in this process, meets the other grid processes
// through a stand-in all-reduce, and the client at the other end of a socket
// pair reads what follows the level.
#include "commlib/driver/grid_run_end.h"

#include <gtest/gtest.h>

#include <string>

#include "commlib/base/grid_binding.h"
#include "commlib/results/level_store.h"
#include "host/status.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/general_link_fixture.h"

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x803fc002u);
constexpr int32_t kMeetingFailed = 17;

int32_t meetings = 0;
int32_t meeting_answer = 0;

int32_t meet(const void*, void*, int32_t, HostGridWord, HostGridWord, HostGridWord) {
  ++meetings;
  return meeting_answer;
}

struct EndCase {
  const char* name;
  int32_t code;    // the general's code at the end
  int32_t answer;  // the meeting's
  int32_t expected_meetings;
  int32_t expected_code;    // endGridRun's
  int32_t expected_status;  // the client's
};

const EndCase kCases[] = {
    {"FinishedRun", 0, 0, 1, 0, 0},
    // The levels all arrived, but the general did not finish: not a finished run.
    {"GeneralFailedAfterTheLastLevel", kOutOfMemory, 0, 0, kOutOfMemory, -2},
    {"MeetingFailed", 0, kMeetingFailed, 1, kMeetingFailed, -2},
};

class GridRunEndTest : public GeneralLinkTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GridRunEndTest, TheClientHearsAFinishedRunOnlyWhenEveryProcessGotThere) {
  const EndCase& c = GetParam();
  meetings = 0;
  meeting_answer = c.answer;
  grid.all_reduce = meet;
  CommApp app = five_node_level();
  ASSERT_EQ(saveLevelSolution(record, kRoleGeneral, nullptr, &app, options, &general_solution, nullptr), 0);

  EXPECT_EQ(endGridRun(record, kRoleGeneral, c.code), c.expected_code);
  EXPECT_EQ(meetings, c.expected_meetings);
  ASSERT_EQ(record->run(record, channel.get(), 1, nullptr, options, &job, solution, nullptr), 0);
  EXPECT_EQ(solution->status, c.expected_status);
  EXPECT_EQ(solution->levels, 1) << "the level stays with the client";
}

INSTANTIATE_TEST_SUITE_P(Ends, GridRunEndTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A captain sends the client nothing, and meets only when it got there.
using GridRunEndCaptainTest = GeneralLinkTest;

TEST_F(GridRunEndCaptainTest, ACaptainThatFailedDoesNotMeetTheOthers) {
  meetings = 0;
  meeting_answer = 0;
  grid.all_reduce = meet;
  EXPECT_EQ(endGridRun(record, kRoleCaptain, kOutOfMemory), kOutOfMemory);
  EXPECT_EQ(meetings, 0);
  EXPECT_EQ(endGridRun(record, kRoleCaptain, 0), 0);
  EXPECT_EQ(meetings, 1);
  // The general's end marker alone: nothing of the captains' went over the link.
  ASSERT_EQ(end_and_run_client(), 0);
  EXPECT_EQ(solution->status, -2) << "no level arrived";
  EXPECT_EQ(solution->levels, 0);
}

// A client that is gone: the general's level ends with the link's code, and
// the general does not meet the others (it will abort them instead).
using GridRunEndClientGoneTest = GeneralLinkTest;

TEST_F(GridRunEndClientGoneTest, TheLevelFailsWithTheLinksCodeAndTheGeneralDoesNotMeet) {
  meetings = 0;
  meeting_answer = 0;
  grid.all_reduce = meet;
  channel.reset();
  CommApp app = five_node_level();
  EXPECT_EQ(saveLevelSolution(record, kRoleGeneral, nullptr, &app, options, &general_solution, nullptr),
            testhost::kLinkClosed);
  EXPECT_EQ(endGridRun(record, kRoleGeneral, kStatusOk), testhost::kLinkClosed);
  EXPECT_EQ(meetings, 0);
}

// The abort after a failure: at once when the process may have failed alone
// (the others may wait for it in a collective), after meeting the others when
// every process agreed on the failure, so that the abort cannot overtake the
// general's last sends to the client; a failed meeting still ends the job.
std::string grid_calls;
int32_t barrier_answer = 0;

int32_t record_barrier(HostGridWord) {
  grid_calls += "meet ";
  return barrier_answer;
}
int32_t record_abort(HostGridWord, int32_t) {
  grid_calls += "abort";
  return 0;
}

struct AbortCase {
  const char* name;
  bool agreed;
  int32_t barrier_answer;
  const char* calls;
};

const AbortCase kAbortCases[] = {
    {"FailedAlone", false, 0, "abort"},
    {"AgreedFailure", true, 0, "meet abort"},
    {"AgreedFailureWhoseMeetingFailed", true, kMeetingFailed, "meet abort"},
};

class GridAbortTest : public GeneralLinkTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(GridAbortTest, OnlyAnAgreedFailureMeetsTheOthersBeforeTheAbort) {
  const AbortCase& c = GetParam();
  grid_calls.clear();
  barrier_answer = c.barrier_answer;
  grid.barrier = record_barrier;
  grid.abort = record_abort;
  if (c.agreed) grid_note_agreed_failure();
  abortGridRun();
  EXPECT_EQ(grid_calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Failures, GridAbortTest, ::testing::ValuesIn(kAbortCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
