// The link page file: what writeUtilPages puts in the pages (one entry per
// node in order, items in link order, weights or 1.0, entries never split),
// the page size it asks for, and reading the pages back.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/darse.h"
#include "host/hobrint.h"
#include "host/status.h"
#include "tests/reference/community_karate_expected.h"
#include "tests/support/link_pages_fixture.h"

namespace {

using LinkPageFileTest = LinkPagesTest;
using Entry = PagedEntry;
using Item = PagedItem;

struct PagesCase {
  const char* name;
  int32_t page_size;  // configured in the stand-in
  testhost::EdgeList edges;
  std::vector<Entry> expected;
};

TEST_F(LinkPageFileTest, PagesHoldOneEntryPerNodeInOrderAndNeverSplitOne) {
  // Path 0-1-2: entries of 24, 40 and 24 bytes after the 8-byte page header.
  const PagesCase cases[] = {
      {"self-links only", 64, edge_list(3, {{0, 0}, {2, 2}, {1, 1}}), {{1, 0, {}}, {1, 1, {}}, {1, 2, {}}}},
      {"an entry exactly filling its page stays", 72, edge_list(3, {{0, 1}, {2, 1}}, {2.5, -1.0}),
       {{1, 0, {{1, 2.5}}}, {1, 1, {{0, 2.5}, {2, -1.0}}}, {2, 2, {{1, -1.0}}}}},
      {"one item more moves it to the next page", 72, edge_list(3, {{0, 1}, {2, 1}, {1, 2}}),
       {{1, 0, {{1, 1.0}}}, {2, 1, {{0, 1.0}, {2, 1.0}, {2, 1.0}}}, {3, 2, {{1, 1.0}, {1, 1.0}}}}},
      {"no weights give 1.0, items in link order, isolated node kept", 1 << 16,
       edge_list(4, {{3, 0}, {0, 1}, {1, 3}, {0, 3}}),
       {{1, 0, {{3, 1.0}, {1, 1.0}, {3, 1.0}}}, {1, 1, {{0, 1.0}, {3, 1.0}}}, {1, 2, {}},
        {1, 3, {{0, 1.0}, {1, 1.0}, {0, 1.0}}}}},
  };
  for (const PagesCase& c : cases) {
    SCOPED_TRACE(c.name);
    extensions.darse.set_page_size(c.page_size);
    ASSERT_EQ(write(c.edges), kStatusOk);
    EXPECT_EQ(file.page_size, c.page_size);
    EXPECT_EQ(file.has_weights, c.edges.weights.empty() ? 0 : 1);
    EXPECT_EQ(read_back(c.edges.node_count), c.expected);
    EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
  }
}

TEST_F(LinkPageFileTest, PageSizeAsksForTheLargestEntryAndIsCheckedAgainstIt) {
  // A star of degree 5: the record size is 16 x 5 + 16 = 96.
  const testhost::EdgeList star = edge_list(6, {{0, 1}, {0, 2}, {0, 3}, {4, 0}, {0, 5}});
  extensions.darse.set_page_size(8);
  ASSERT_EQ(write(star), kStatusOk);
  EXPECT_EQ(file.page_size, 96) << "a page size raised to the record size";
  EXPECT_EQ(file.pages, 3) << "the hub fills the first page, the leaves share the others";
  EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);

  extensions.darse.force_page_size(95);
  EXPECT_EQ(write(star), kStatusBadArgument) << "a page below the record size is refused before any entry";
  EXPECT_EQ(extensions.darse.pages_written(), 3);
  EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);

  // 16 x 2^27 + 16 bytes would not fit the layout's int32 record size.
  EXPECT_EQ(writeUtilPages(&file, darse, hobrint, 0, nullptr, nullptr, nullptr, nullptr, 1 << 27), kStatusBadArgument);
  EXPECT_EQ(file.file, nullptr) << "refused before a file is made";
}

TEST_F(LinkPageFileTest, KarateAdjacencyNodeByNode) {
  const testhost::EdgeList edges = karate();
  extensions.darse.set_page_size(256);  // several pages
  ASSERT_EQ(write(edges), kStatusOk);
  EXPECT_GT(file.pages, 1);
  const std::vector<Entry> entries = read_back(edges.node_count);
  ASSERT_EQ(static_cast<int32_t>(entries.size()), kKarateNodes);
  for (int32_t v = 0; v < kKarateNodes; ++v) {
    EXPECT_EQ(entries[v].node, v);
    std::vector<int32_t> neighbours;
    for (const Item& item : entries[v].items) {
      neighbours.push_back(item.neighbour);
      EXPECT_EQ(item.weight, 1.0);
    }
    std::sort(neighbours.begin(), neighbours.end());
    EXPECT_EQ(neighbours, kKarateNeighbours[v]) << "node " << v;
  }
}

TEST_F(LinkPageFileTest, PageCallsThatFailGiveTheirCodeAndLeaveTheFileToDelete) {
  const testhost::EdgeList path = edge_list(3, {{0, 1}, {1, 2}});
  extensions.darse.set_page_size(40);  // raised to the record size, 48: three pages
  constexpr int32_t kChosenCode = 0x7eaf;
  // Calls of a write: create, name, set name, prepare, layout, open, then page after page, close.
  for (int64_t k = 1;; ++k) {
    extensions.temp_file_faults.fail_call_at(k, kChosenCode);
    const int32_t code = write(path);
    extensions.temp_file_faults.fail_call_at(0, 0);
    EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
    EXPECT_EQ(extensions.live_objects(), 2) << "call " << k << ": only the two loaded tables";
    if (code == kStatusOk) break;
    EXPECT_EQ(code, k == 1 ? kStatusBadArgument : kChosenCode) << "call " << k;
    ASSERT_LT(k, 40);
  }
}

// Pages that do not hold what the format promises are refused and given back.
TEST_F(LinkPageFileTest, ReadRefusesPagesWhoseEntriesLeaveThePageOrTheNodes) {
  struct BadPage {
    const char* name;
    std::vector<int32_t> words;  // the page from byte 0, int32 by int32
  };
  // Pages of 48 bytes in a problem of 3 nodes; a sound page is {1, 0, node, degree, items...}.
  const BadPage cases[] = {
      {"negative entry count", {-1, 0}},
      {"more entries than the page holds", {6, 0}},
      {"a degree past the page end", {1, 0, 0, 3, 1, 0, 0, 0, 2, 0, 0, 0}},
      {"a node outside the problem", {1, 0, 3, 0}},
      {"a neighbour outside the problem", {1, 0, 0, 1, -1, 0, 0, 0}},
  };
  for (const BadPage& c : cases) {
    SCOPED_TRACE(c.name);
    file.file = darse_create_file(darse);
    ASSERT_EQ(hobrint_make_temp_name(hobrint, &file.name, &file.name_length), kStatusOk);
    DarseFile* object = file.file;
    object->set_name(object, file.name, file.name_length, 0);
    object->prepare(object, 0);
    DarseLayout layout{};
    layout.record_size = 48;
    object->set_layout(object, &layout, 0);
    extensions.darse.set_page_size(48);
    darse_set_up_writing(object);
    ASSERT_EQ(object->open(object, 0), kStatusOk);
    DarseNewPageRequest request{};
    request.page_size = 48;
    ASSERT_EQ(object->new_page(object, &request, 0), kStatusOk);
    std::memset(request.buffer, 0, 48);
    std::memcpy(request.buffer, c.words.data(), c.words.size() * sizeof(int32_t));
    const int64_t first = 1;
    object->write_page(object, &first, 0);
    object->close(object, 0, 0);
    file.pages = 1;
    file.page_size = 48;
    ASSERT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
    LinkPage page;
    EXPECT_EQ(LinkPageFile_ReadPage(&file, 1, 3, &page), kStatusBadArgument);
    EXPECT_EQ(extensions.darse.live_pages(), 0);
    EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
  }
}

}  // namespace
