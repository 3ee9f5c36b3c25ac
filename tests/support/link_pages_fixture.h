// Community tests with the temporary-file extensions loaded: link page
// files written from edge lists and read back entry by entry.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "community/state/link_page_file.h"
#include "community/state/link_page_write.h"
#include "community/state/node_items.h"
#include "host/darse.h"
#include "host/hobrint.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "tests/support/community_host_fixture.h"

// One entry of a page as read back, with the page it was on.
struct PagedItem {
  int32_t neighbour;
  double weight;
  // Weights are compared exactly, without a tolerance, so a test passes only if the file gives
  // back the same double values.
  bool operator==(const PagedItem& other) const { return neighbour == other.neighbour && weight == other.weight; }
};

// Two entries are equal only when page, node and the order of the items all match, so a comparison
// also checks where the writer put each entry.
struct PagedEntry {
  int32_t page;
  int32_t node;
  std::vector<PagedItem> items;
  bool operator==(const PagedEntry& other) const {
    return page == other.page && node == other.node && items == other.items;
  }
  // Lets a failed googletest comparison print entries readably: node 4 on page 1 with neighbour 2
  // at weight 0.5 shows as {page 1, node 4: 2/0.5}.
  friend std::ostream& operator<<(std::ostream& out, const PagedEntry& entry) {
    out << "{page " << entry.page << ", node " << entry.node << ":";
    for (const PagedItem& item : entry.items) out << " " << item.neighbour << "/" << item.weight;
    return out << "}";
  }
};

class LinkPagesTest : public CommunityHostTest {
 protected:
  void SetUp() override {
    CommunityHostTest::SetUp();
    darse = host_load_extension(kDarseName, nullptr);
    hobrint = host_load_extension(kHobrintName, nullptr);
  }
  void TearDown() override {
    // Must come before the extensions are released, since the delete takes hobrint. It also runs
    // for tests that wrote no file, on the zeroed record.
    EXPECT_EQ(LinkPageFile_Delete(&file, hobrint), kStatusOk);
    host_release_extension(darse);
    host_release_extension(hobrint);
    CommunityHostTest::TearDown();
  }

  // Writes the file of the edge list as the local driver does; the file stays closed, for reading.
  int32_t write(const testhost::EdgeList& edges, int32_t* largest_degree = nullptr) {
    std::vector<CommNodeRecord> lists(static_cast<size_t>(edges.node_count));
    int32_t largest = 0;
    const auto links = static_cast<int64_t>(edges.from.size());
    EXPECT_TRUE(NodeItems_Allocate(settings.pool, edges.node_count, links, edges.from.data(), edges.to.data(),
                                   lists.data(), &largest));
    // Self-links get no item, but i still counts them, so an item keeps the position of its link
    // in the edge list. With links 0-1, 2-2, 1-2 the appended indices are 0 and 2.
    for (int64_t i = 0; i < links; ++i)
      if (edges.from[i] != edges.to[i]) NodeItems_Append(lists.data(), i, edges.from[i], edges.to[i]);
    const int32_t code = writeUtilPages(&file, darse, hobrint, edges.node_count, lists.data(), edges.from.data(),
                                        edges.to.data(), edges.weights.empty() ? nullptr : edges.weights.data(),
                                        largest);
    // The item arrays come from the pool and are freed whatever code the writer returned; a node
    // may have none.
    for (CommNodeRecord& list : lists)
      if (list.items != nullptr) host_pool_free(settings.pool, list.items);
    if (largest_degree != nullptr) *largest_degree = largest;
    return code;
  }

  std::vector<PagedEntry> read_back(int32_t nodes) {
    std::vector<PagedEntry> entries;
    EXPECT_EQ(LinkPageFile_OpenForReading(&file), kStatusOk);
    // Pages are numbered from 1, so the last one is file.pages itself.
    for (int32_t p = 1; p <= file.pages; ++p) {
      LinkPage page;
      EXPECT_EQ(LinkPageFile_ReadPage(&file, p, nodes, &page), kStatusOk);
      LinkPageEntry entry;
      while (page.next(&entry)) {
        PagedEntry copy{p, entry.node, {}};
        // The items are copied because the entry points to data read with the page, which is
        // released before the next page is read.
        for (int32_t k = 0; k < entry.degree; ++k) copy.items.push_back({entry.items[k].neighbour, entry.items[k].weight});
        entries.push_back(copy);
      }
      EXPECT_EQ(LinkPageFile_ReleasePage(&file, &page), kStatusOk);
    }
    return entries;
  }

  // The links of a path through nodes 0 to n-1.
  static Links path_links(int32_t n) {
    Links links;
    // For n = 4 this gives 0-1, 1-2 and 2-3; for n of 1 or less it gives no links.
    for (int32_t v = 0; v + 1 < n; ++v) links.push_back({v, v + 1});
    return links;
  }

  static testhost::EdgeList karate() {
    testhost::EdgeList edges;
    std::string error;
    EXPECT_TRUE(testhost::read_edge_list(sample_path("karate.txt"), &edges, &error)) << error;
    return edges;
  }

  HostExtension* darse = nullptr;
  HostExtension* hobrint = nullptr;
  LinkPageFile file{};
};
