// Component-search tests: graph building codes for each search, a timer
// service on the test's settings, the codes of the messages a run sends, and
// canonical groupings to compare against independent libraries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/graph/graph_build_options.h"
#include "core/settings/options_free.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "host/pool.h"
#include "host/timer.h"
#include "tests/support/graph_fixture.h"

class ComponentsTest : public GraphTest {
 protected:
  ~ComponentsTest() override {
    if (settings.timer_service != nullptr) host_release_extension(settings.timer_service);
  }

  // Times are measured only when the settings hold the timer extension.
  void use_timer() {
    settings.timer_service = host_load_extension(kHostTimerName, nullptr);
    ASSERT_NE(settings.timer_service, nullptr);
  }

  // The separator line's message code.
  static constexpr uint32_t kSep = 0x82fff002u;

  // The codes a run sends at one print level, with quiet set or not.
  struct MessageCase {
    int32_t print_level;
    int32_t quiet;
    std::vector<uint32_t> codes;
  };

  // Times measured and separators drawn at width 20; the cases of the print
  // level that sends nothing, with and without quiet, ahead of the given ones.
  std::vector<MessageCase> reporting_cases(std::initializer_list<MessageCase> loud) {
    use_timer();
    GraphExtSettings_SetLineSize(&settings, 20);
    std::vector<MessageCase> cases = {{0, 0, {}}, {0, 1, {}}};
    cases.insert(cases.end(), loud);
    return cases;
  }

  // What `run` returns while the pool's usage query fails with kUsageFailure.
  static constexpr int32_t kUsageFailure = static_cast<int32_t>(0x803fc00au);
  template <class Run>
  auto with_failing_usage(Run run) {
    const HostPoolUsageFn usage = settings.pool->get_usage;
    settings.pool->get_usage = [](HostPool*, int64_t*, int64_t*) { return kUsageFailure; };
    auto result = run();
    settings.pool->get_usage = usage;
    return result;
  }

  // The karate club with the component searches' flags; null (and a failed test) if it cannot be built.
  testhost::GraphHandle karate_club() {
    testhost::EdgeList edges;
    std::string error;
    if (!testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    int32_t status = -1;
    testhost::GraphHandle graph(testhost::build_graph(&settings, edges, component_codes(0), &status));
    EXPECT_EQ(status, kStatusOk);
    return graph;
  }

  // The path 0 - 1 - ... - (n - 1).
  static Links path_links(int32_t n) {
    Links path;
    path.reserve(n - 1);
    for (int32_t i = 0; i + 1 < n; ++i) path.push_back({i, i + 1});
    return path;
  }

  // count random links without self-links on n nodes, parallel links possible.
  static Links random_links(int32_t n, size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> node(0, n - 1);
    Links links;
    links.reserve(count);
    while (links.size() < count) {
      const int32_t a = node(rng);
      const int32_t b = node(rng);
      if (a != b) links.push_back({a, b});
    }
    return links;
  }

  // The type, with parallel and self-links kept, declaring the component searches' flags.
  static std::vector<testhost::BuildCode> component_codes(int32_t type) {
    return {{kBuildGraphType, type},
            {kBuildParallelLinks, 1},
            {kBuildSkipSelfLinks, 0},
            {kBuildComponents, 1},
            {kBuildBiconnected, 1}};
  }

  std::vector<uint32_t> message_codes() const {
    std::vector<uint32_t> codes;
    for (const auto& report : handler.reports()) codes.push_back(report.code);
    return codes;
  }

  // Each entry replaced by the lowest position holding the same value; -1 stays -1.
  static std::vector<int32_t> canonical(const std::vector<int32_t>& numbers) {
    std::map<int32_t, int32_t> first;
    std::vector<int32_t> out;
    for (int32_t i = 0; i < static_cast<int32_t>(numbers.size()); ++i) {
      if (numbers[i] < 0) {
        out.push_back(-1);
        continue;
      }
      out.push_back(first.emplace(numbers[i], i).first->second);
    }
    return out;
  }
};

// One search's options record, made on first use and kept for the test, and
// the results of its runs, all freed with the test.
template <class Options, class Result, Options* (*CreateOptions)(GraphExtSettings*, int32_t*),
          int32_t (*FreeResult)(Result*)>
class SearchRecordsTest : public ComponentsTest {
 protected:
  ~SearchRecordsTest() override {
    for (Result* result : results_) FreeResult(result);
    Options_Free(options_);
  }

  Options* kept_options(int32_t print_level, int32_t quiet) {
    if (options_ == nullptr) {
      int32_t status = -1;
      options_ = CreateOptions(&settings, &status);
      EXPECT_EQ(status, kStatusOk);
    }
    options_->print_level = print_level;
    options_->quiet = quiet;
    return options_;
  }

  // The result, kept to be freed with the test.
  Result* keep(Result* result) {
    if (result != nullptr) results_.push_back(result);
    return result;
  }

  // A new record is on the test's settings, prints at level 1 and is not
  // quiet; the caller checks its own fields and frees it. Failing its one
  // allocation gives no record and kStatusOutOfMemory.
  Options* expect_common_defaults() {
    int32_t status = -1;
    Options* created = CreateOptions(&settings, &status);
    EXPECT_EQ(status, kStatusOk);
    if (created == nullptr) return nullptr;
    EXPECT_EQ(created->settings, &settings);
    EXPECT_EQ(created->print_level, 1);
    EXPECT_EQ(created->quiet, 0);
    return created;
  }
  void expect_creation_fails_without_memory() {
    int32_t status = -1;
    host.fail_allocation_at(1);
    EXPECT_EQ(CreateOptions(&settings, &status), nullptr);
    EXPECT_EQ(status, kStatusOutOfMemory);
  }

 private:
  Options* options_ = nullptr;
  std::vector<Result*> results_;
};
