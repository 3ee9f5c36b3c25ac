// The grid input on one to three captains: labels numbered captain by
// captain, to-labels that name no node numbered after them on the last
// captain, weights divided by their unit, node weights shared by every
// process, and the refusals every process agrees on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/util/weight_unit.h"
#include "tests/support/grid_input_fixture.h"

namespace {

using Row = testhost::WenzoStandIn::Row;
using Layout = testhost::WenzoStandIn::InputLayout;

// Which captain reads a row.
enum class Deal { by_from_label, by_row, all_but_captain_zero };

struct GridInputCase {
  const char* name;
  std::vector<Row> rows;
  Deal deal;
  int32_t status_one_captain;   // the input's status with one captain
  int32_t status_more;          // with two or more
  int32_t shuffle = 0;          // option 255: rows move to the captain their from label hashes to
};

// Weights of mean 33 / 8, read in their unit 4 as one machine reads them.
const std::vector<Row> kChain = {{"a", "b", 3.0}, {"b", "c", 4.0}, {"c", "a", 6.0}, {"a", "c", 4.0},
                                 {"d", "a", 4.0}, {"c", "d", 4.0}, {"b", "a", 4.0}, {"d", "c", 4.0}};
const std::vector<Row> kNewTargets = {{"a", "x", 1.0}, {"b", "y", 1.0}, {"a", "b", 1.0}, {"c", "x", 1.0},
                                      {"b", "z", 1.0}, {"c", "a", 1.0}};

const GridInputCase kCases[] = {
    {"EveryLabelOnOneCaptain", kChain, Deal::by_from_label, 0, 0},
    {"ACaptainWithoutRowsJoinsEveryCollective", kChain, Deal::all_but_captain_zero, 0, 0},
    {"ToLabelsThatNameNoNodeComeLast", kNewTargets, Deal::by_from_label, 0, 0},
    {"AFromLabelOnTwoCaptainsIsRefused", kChain, Deal::by_row, 0, 5},
    {"TheShuffleGathersEachFromLabelOnOneCaptain", kChain, Deal::by_row, 0, 0, 1},
    {"TheShuffleKeepsNewToLabelsLast", kNewTargets, Deal::by_row, 0, 0, 1},
};

// The captain the shuffle sends a from label to: FNV-1a of its zero-padded bytes.
int32_t hashed_captain(const std::string& label, int32_t width, int32_t captains) {
  uint32_t hash = 0x811c9dc5u;
  for (int32_t i = 0; i < width; ++i) {
    hash ^= static_cast<uint8_t>(i < static_cast<int32_t>(label.size()) ? label[i] : 0);
    hash *= 16777619u;
  }
  return static_cast<int32_t>(hash % static_cast<uint32_t>(captains));
}

int32_t captain_of(const GridInputCase& c, size_t row, int32_t captains) {
  switch (c.deal) {
    case Deal::by_from_label:
      return static_cast<int32_t>(static_cast<unsigned char>(c.rows[row].from[0]) % captains);
    case Deal::by_row:
      return static_cast<int32_t>(row % static_cast<size_t>(captains));
    case Deal::all_but_captain_zero:
      return captains > 1 ? 1 + static_cast<unsigned char>(c.rows[row].from[0]) % (captains - 1) : 0;
  }
  return 0;
}

// The numbering the grid gives: each captain's from-labels in the order its
// rows first name them, captain by captain; then the to-labels that name no
// node, captain by captain and row by row, each once.
std::vector<std::string> expected_labels(const GridInputCase& c, int32_t captains) {
  std::vector<std::string> labels;
  std::set<std::string> known;
  for (int32_t k = 0; k < captains; ++k)
    for (size_t r = 0; r < c.rows.size(); ++r)
      if (captain_of(c, r, captains) == k && known.insert(c.rows[r].from).second) labels.push_back(c.rows[r].from);
  for (int32_t k = 0; k < captains; ++k)
    for (size_t r = 0; r < c.rows.size(); ++r)
      if (captain_of(c, r, captains) == k && known.insert(c.rows[r].to).second) labels.push_back(c.rows[r].to);
  return labels;
}

class GridInputMpiTest : public GridInputTest, public ::testing::WithParamInterface<GridInputCase> {
 protected:
  std::vector<Row> own_rows(const GridInputCase& c) const {
    std::vector<Row> rows;
    for (size_t r = 0; r < c.rows.size(); ++r)
      if (captain_of(c, r, captains) == rank) rows.push_back(c.rows[r]);
    return rows;
  }

  // What a read of the case's rows left: the numbering, the weights and the shares.
  void check_numbering(const GridInputCase& c) {
    std::vector<std::string> labels = expected_labels(c, captains);
    ASSERT_EQ(app.nodes, static_cast<int32_t>(labels.size()));
    if (c.shuffle != 0 && captains > 1) {
      // After the shuffle a captain numbers the from labels that hash to it, in sorted order.
      std::set<std::string> from_labels;
      for (const Row& row : c.rows) from_labels.insert(row.from);
      std::vector<std::string> numbered;
      for (int32_t k = 0; k < captains; ++k)
        for (const std::string& label : from_labels)
          if (hashed_captain(label, 4, captains) == k) numbered.push_back(label);
      for (size_t v = numbered.size(); v < labels.size(); ++v) numbered.push_back(label_of(static_cast<int32_t>(v)));
      std::vector<std::string> sorted_new(labels.begin() + static_cast<long>(from_labels.size()), labels.end());
      std::vector<std::string> got_new(numbered.begin() + static_cast<long>(from_labels.size()), numbered.end());
      std::sort(sorted_new.begin(), sorted_new.end());
      std::sort(got_new.begin(), got_new.end());
      EXPECT_EQ(got_new, sorted_new);
      labels = numbered;
    }
    for (int32_t v = 0; v < app.nodes; ++v) EXPECT_EQ(label_of(v), labels[static_cast<size_t>(v)]) << v;
    EXPECT_EQ(app.links, static_cast<int64_t>(c.rows.size()));

    // Weights are divided by their unit, the one a single machine takes from
    // the same weights; a node weighs its out-links.
    std::vector<double> weights;
    for (const Row& row : c.rows) weights.push_back(row.weight);
    const double unit = WeightUnit_Of(weights.data(), static_cast<int64_t>(weights.size()));
    EXPECT_EQ(app.engine_state.mean_link_weight, unit);
    double sum = 0.0;
    std::map<std::string, double> weight_of;
    for (const Row& row : c.rows) {
      weight_of[row.from] += row.weight / unit;
      sum += row.weight / unit;
    }
    for (int32_t v = 0; v < app.nodes; ++v)
      EXPECT_DOUBLE_EQ(app.engine_state.node_weight[v], weight_of[labels[v]]) << v;
    if (general()) {
      EXPECT_DOUBLE_EQ(app.total_weight, sum);
    }

    // Captains hold consecutive numbers; the new to-labels belong to the last one.
    const CommEngineState& s = app.engine_state;
    int32_t next = 0;
    for (int32_t r = 0; r < captains; ++r) {
      EXPECT_EQ(s.rank_node_offsets[r], next);
      next += s.rank_node_counts[r];
    }
    EXPECT_EQ(next, app.nodes);
    EXPECT_EQ(s.rank_node_counts[captains], 0);
    std::set<std::string> from_labels;
    for (const Row& row : c.rows) from_labels.insert(row.from);
    EXPECT_EQ(s.new_id_count, app.nodes - static_cast<int32_t>(from_labels.size()));
    if (s.new_id_count > 0) {
      EXPECT_GE(s.rank_node_counts[captains - 1], s.new_id_count);
    }
  }
};

// However a captain's rows are dealt to its workers (in batches of any size,
// to any number of workers), its labels are numbered in its row order.
TEST_P(GridInputMpiTest, NumbersLabelsAndSharesNodeWeights) {
  struct Reading {
    int32_t rows_per_read;  // -1: the extension's default, every row in one batch
    int32_t threads;
  };
  const GridInputCase& c = GetParam();
  options->grid_shuffle = c.shuffle;
  for (const Reading& reading : {Reading{-1, 2}, Reading{1, 2}, Reading{2, 3}}) {
    SCOPED_TRACE(std::to_string(reading.rows_per_read) + " rows per read, " + std::to_string(reading.threads) +
                 " threads");
    rows_per_read = reading.rows_per_read;
    threads = reading.threads;
    const int32_t code = read(Layout{4, 4, true, false}, own_rows(c));
    EXPECT_EQ(code, captains == 1 ? c.status_one_captain : c.status_more);
    if (code == 0) check_numbering(c);
    finish();
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, GridInputMpiTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each page entry of a captain carries the key of its row.
TEST_F(GridInputTest, LinkKeysFollowThePageEntries) {
  std::vector<Row> rows;
  for (int32_t k = 0; k < 12; ++k)
    rows.push_back({std::string(1, static_cast<char>('a' + k % 5)), std::string(1, static_cast<char>('a' + k % 3)),
                    1.0, static_cast<uint64_t>(1000 + k)});
  std::vector<Row> own;
  for (const Row& row : rows)
    if (static_cast<unsigned char>(row.from[0]) % captains == static_cast<unsigned>(rank)) own.push_back(row);
  ASSERT_EQ(read(Layout{4, 4, false, true}, own), 0);
  std::multiset<std::tuple<std::string, std::string, uint64_t>> expected, found;
  for (const Row& row : own) expected.insert({row.from, row.to, row.key});
  const auto* keys = static_cast<const uint64_t*>(app.engine_state.entry_keys);
  int64_t at = 0;
  for (int32_t k = 0; !general() && k < app.thread_count; ++k)
    for (const WalkedRecord& record : walk(&app.engine_state.page_lists[k]))
      for (int32_t neighbour : record.neighbours) found.insert({label_of(record.node), label_of(neighbour), keys[at++]});
  EXPECT_EQ(found, expected);
  finish();
}

TEST_F(GridInputTest, AFailedAppendOnOneCaptainFailsTheInputOnEveryProcess) {
  if (rank == 0) extensions.yomra.append_faults().fail_call_at(2, -9);
  const int32_t code = read(Layout{4, 4, false, false}, {{"a", "b"}, {"b", "c"}, {"c", "a"}});
  EXPECT_NE(code, 0);
  if (rank == 0) {
    EXPECT_EQ(code, -1);
  }
  finish();
  EXPECT_EQ(extensions.yomra.live_stores(), 0);
}

TEST_F(GridInputTest, WithoutRowStoresEveryProcessFails) {
  host.fail_extension(kYomraName, true);
  const int32_t code = read(Layout{4, 4, false, false}, {{"a", "b"}});
  EXPECT_EQ(code, general() ? -1 : -2);
  finish();
}

}  // namespace
