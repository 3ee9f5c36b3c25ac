// removeSmallWeightLinks: which links (in memory) or link ends (in file mode)
// stay alive, the count it reports, and failures that leave the bitmap as it was.
#include <vector>

#include "community/multilevel/light_links.h"
#include "community/state/link_bits.h"
#include "tests/support/multilevel_fixture.h"

namespace {

class LightLinksTest : public MultilevelTest {
 protected:
  // The caller gives the number of bits, since the bitmap has one per link in memory but one per
  // link end in file mode, twice as many.
  static std::vector<int> alive(const CommApp* app, size_t bits) {
    std::vector<int> out;
    for (size_t k = 0; k < bits; ++k) out.push_back(LinkBits_Test(app->link_alive, static_cast<int64_t>(k)) ? 1 : 0);
    return out;
  }
};

TEST_F(LightLinksTest, ALinkIsLightAtAnEndWhereItWeighsNoMoreThanThePercentageOfTheHeaviest) {
  // Node 0's heaviest link weighs 5.0: at 10 %, 0.5 and 0.4 are light there.
  // 0-2 is the heaviest at node 2; 0-3 is light at node 3 too, beside 10.0.
  const testhost::EdgeList star =
      edge_list(6, {{0, 1}, {0, 2}, {0, 3}, {2, 4}, {3, 5}}, {5.0, 0.5, 0.4, 0.5, 10.0});
  // 1.0 between a node whose heaviest weighs 20.0 and one whose heaviest weighs 2.0.
  const testhost::EdgeList between = edge_list(4, {{0, 1}, {0, 2}, {1, 3}}, {1.0, 20.0, 2.0});
  const testhost::EdgeList unweighted = edge_list(3, {{0, 1}, {1, 2}});
  struct LightCase {
    const char* name;
    const testhost::EdgeList* edges;
    int32_t percent;
    bool file_mode;
    // File order goes node by node. For the star that is three items for node 0, one for node 1,
    // two each for nodes 2 and 3, and one each for nodes 4 and 5.
    std::vector<int> alive;  // per link, or in file mode per item in file order
    const char* kept_text;   // at debug level 1
  };
  // At 10 % link 0-2 is light at node 0 (0.5 against 0.5) but not at node 2 (0.5 against 0.05), so
  // memory keeps it, while file mode clears only node 0's item. Link 0-3 is light at both ends,
  // 0.4 against 0.5 and against 1.0, and goes in both modes. File mode therefore counts 7 of 10
  // ends, memory 4 of 5 links. Without weights every link equals the heaviest, so no percentage
  // below 100 removes one.
  const LightCase cases[] = {
      {"percentage 0 marks nothing", &star, 0, false, {1, 1, 1, 1, 1}, nullptr},
      {"in memory either end keeps a link", &star, 10, false, {1, 1, 0, 1, 1}, "updated nLinks: 4"},
      {"in file mode each end on its own", &star, 10, true, {1, 0, 0, 1, 1, 1, 0, 1, 1, 1}, "updated nLinks: 7"},
      {"100 %: nothing weighs more than the heaviest", &star, 100, false, {0, 0, 0, 0, 0}, "updated nLinks: 0"},
      {"150 %", &star, 150, true, std::vector<int>(10, 0), "updated nLinks: 0"},
      {"no weights below 100 %", &unweighted, 99, false, {1, 1}, "updated nLinks: 2"},
      {"no weights in file mode", &unweighted, 10, true, {1, 1, 1, 1}, "updated nLinks: 4"},
      {"20.0 and 2.0 at the ends, in file mode", &between, 10, true, {0, 1, 1, 1, 1, 1}, "updated nLinks: 5"},
      {"20.0 and 2.0 at the ends, in memory", &between, 10, false, {1, 1, 1}, "updated nLinks: 3"},
  };
  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.name);
    options->light_link_percent = c.percent;
    options->debug_level = 1;
    CommApp* app = problem(*c.edges, c.file_mode);
    handler.clear();
    ASSERT_EQ(removeSmallWeightLinks(app), kStatusOk);
    EXPECT_EQ(alive(app, c.alive.size()), c.alive);
    const std::vector<testhost::RecordedText> texts = handler.texts();
    // Percentage 0 ends the call before either text is written.
    if (c.kept_text == nullptr) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, c.kept_text);
    // The measured time varies from run to run, so only the words before it are compared.
    EXPECT_EQ(texts[1].text.rfind("time in removeSmallWeightLinks: ", 0), 0u) << texts[1].text;
  }
}

TEST_F(LightLinksTest, FailuresLeaveTheBitmapAsItWas) {
  // A code of the test's own, which shows that an error from the page calls reaches the caller
  // unchanged.
  constexpr int32_t kChosenCode = 0x7ee3;
  enum class Fault { pool, block, page_call };
  struct FailureCase {
    const char* name;
    bool file_mode;
    Fault fault;
    int64_t at;
    int32_t code;
  };
  // The number is the position of the call that fails, counted from when the fault is set: in file
  // mode the first page call reads and the second releases.
  const FailureCase cases[] = {
      {"no pool", false, Fault::pool, 1, kStatusOutOfMemory},
      {"no keep bitmap", false, Fault::block, 1, kStatusOutOfMemory},
      {"a page read fails", true, Fault::page_call, 1, kChosenCode},
      {"a page release fails", true, Fault::page_call, 2, kChosenCode},
  };
  const testhost::EdgeList star = edge_list(4, {{0, 1}, {0, 2}, {0, 3}}, {5.0, 0.5, 0.4});
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommApp* app = problem(star, c.file_mode);
    const int64_t pools = host.live_pools();
    // Faults are set only after the problem exists, so the count covers the calls of
    // removeSmallWeightLinks alone.
    if (c.fault == Fault::pool) host.fail_pool_creation_at(c.at);
    if (c.fault == Fault::block) host.fail_allocation_at(c.at);
    if (c.fault == Fault::page_call) extensions.darse.faults().fail_call_at(c.at, kChosenCode);
    EXPECT_EQ(removeSmallWeightLinks(app), c.code);
    // Position 0 switches a fault off again, before the next round sets up its problem.
    host.fail_pool_creation_at(0);
    host.fail_allocation_at(0);
    extensions.darse.faults().fail_call_at(0, 0);
    // Three links give 3 bits in memory and 6 in file mode, all still set: a run that fails midway
    // must not leave some links marked light.
    EXPECT_EQ(alive(app, c.file_mode ? 6 : 3), std::vector<int>(c.file_mode ? 6 : 3, 1));
    EXPECT_EQ(host.live_pools(), pools);
    EXPECT_EQ(extensions.darse.live_pages(), 0);
  }
}

}  // namespace
