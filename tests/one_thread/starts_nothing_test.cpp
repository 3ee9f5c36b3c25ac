// The one-thread test program fails a test that starts a thread or a process,
// whichever way it starts it, and the thread or process still runs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

// Each start call runs inside a macro that wants exactly one non-fatal failure containing the
// given text, so the expected failure doesn't fail the test; an exit code, flag or output then
// proves that the call was passed on.
extern char** environ;

namespace {

TEST(StartsNothing, AThreadFailsTheTestAndStillRuns) {
  bool ran = false;
  // Joining inside the statement orders the write to ran before the read below.
  EXPECT_NONFATAL_FAILURE(std::thread([&ran] { ran = true; }).join(), "starts a thread");
  EXPECT_TRUE(ran);
}

// Reaps the child; -1 means that the wait failed or a signal ended it.
int exit_code(pid_t pid) {
  int status = -1;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StartsNothing, EachWayOfStartingAProcessFailsTheTestAndStillStartsIt) {
  pid_t forked = -1;
  // The child must leave here by _exit, or it would run the remaining tests as a second copy.
  EXPECT_NONFATAL_FAILURE(forked = fork(); if (forked == 0) _exit(3), "starts a process");
  EXPECT_EQ(exit_code(forked), 3);

  char sh[] = "sh";
  char dash_c[] = "-c";
  char exit_4[] = "exit 4";
  char* const argv[] = {sh, dash_c, exit_4, nullptr};
  pid_t spawned = -1;
  EXPECT_NONFATAL_FAILURE(posix_spawn(&spawned, "/bin/sh", nullptr, nullptr, argv, environ), "starts a process");
  EXPECT_EQ(exit_code(spawned), 4);
  EXPECT_NONFATAL_FAILURE(posix_spawnp(&spawned, "sh", nullptr, nullptr, argv, environ), "starts a process");
  EXPECT_EQ(exit_code(spawned), 4);

  int status = -1;
  EXPECT_NONFATAL_FAILURE(status = std::system("exit 5"), "starts a process");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);

  FILE* pipe = nullptr;
  EXPECT_NONFATAL_FAILURE(pipe = popen("echo 6", "r"), "starts a process");
  ASSERT_NE(pipe, nullptr);
  // Read before pclose, which closes the stream and returns the shell's status.
  EXPECT_EQ(std::fgetc(pipe), '6');
  EXPECT_EQ(pclose(pipe), 0);
}

}  // namespace
