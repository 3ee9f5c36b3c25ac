// The example host's runs on a file, as its commands make them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <variant>

#include "examples/file_run.h"
#include "tests/support/bound_table_fixture.h"
#include "tests/support/host_fixture.h"

namespace {

using ExampleFileRun = BoundTableTest<HostTest>;

constexpr int32_t kFileRunCentralityKind = 3;
constexpr uint32_t kFileRunMeasureTook = 0x82fff1abu;  // "%1 took %2 s elapsed, %3 s of processor time"

// A path of the given nodes as an edge file in a fresh temporary file; its path.
std::string write_path_file(int32_t nodes) {
  std::string path = testing::TempDir() + "file_run_XXXXXX";
  const int fd = mkstemp(path.data());
  EXPECT_GE(fd, 0);
  std::string text;
  for (int32_t v = 0; v + 1 < nodes; ++v) text += std::to_string(v) + " " + std::to_string(v + 1) + "\n";
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  return path;
}

// The measure's note gives the time it took, as the graph's settings measure it.
TEST_F(ExampleFileRun, MeasureTimingsAreTheTimeSpent) {
  const std::string path = write_path_file(400);
  {
    FileRun file(table, host);
    ASSERT_TRUE(file.read(path.c_str()));
    ASSERT_TRUE(file.build_graph({{3, 0}, {40, 3}}));
    // Betweenness, unweighted, with its notes.
    ASSERT_TRUE(file.create_instance(kFileRunCentralityKind, {{100, 3}, {108, 1}, {203, 2}}, {}));
    ASSERT_EQ(table->run_centrality(file.instance(), file.graph(), nullptr, 0, nullptr), 0);
    const auto notes = file.handler().reports_with(kFileRunMeasureTook);
    ASSERT_FALSE(notes.empty());
    for (const auto& note : notes) {
      ASSERT_EQ(note.arguments.size(), 3u);
      EXPECT_GT(std::get<double>(note.arguments[1]), 0.0) << "elapsed";
      EXPECT_GT(std::get<double>(note.arguments[2]), 0.0) << "processor";
    }
  }
  unlink(path.c_str());
}

// A step that fails prints its code with the catalogue's text, as every
// code the example host prints.
TEST_F(ExampleFileRun, AFailedStepPrintsItsCodeWithTheCataloguesText) {
  const std::string path = write_path_file(10);
  struct Case {
    bool (*before)(FileRun&);  // the steps before, which succeed
    bool (*failing)(FileRun&);  // the step whose first allocation fails
    const char* printed;
  };
  const Case cases[] = {
      {[](FileRun&) { return true; }, [](FileRun& file) { return file.build_graph({{3, 0}, {24, 1}}); },
       "qvhost: building the graph failed: 0x803fc002 (out of memory)\n"},
      {[](FileRun& file) { return file.build_graph({{3, 0}, {24, 1}}); },
       [](FileRun& file) { return file.build_group_table(24); },
       "qvhost: building the link table failed: 0x803fc002 (out of memory)\n"},
      {[](FileRun&) { return true; },
       [](FileRun& file) { return file.create_instance(kFileRunCentralityKind, {}, {}); },
       "qvhost: creating the instance failed: 0x803fc002 (out of memory)\n"},
  };
  for (const Case& c : cases) {
    FileRun file(table, host);
    ASSERT_TRUE(file.read(path.c_str()) && c.before(file)) << c.printed;
    testing::internal::CaptureStderr();
    host.fail_allocation_at(1);
    EXPECT_FALSE(c.failing(file)) << c.printed;
    host.fail_allocation_at(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  }
  unlink(path.c_str());
}

}  // namespace
