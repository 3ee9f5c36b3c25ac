// The adjacency of a problem, node by node in ascending order: from the node
// records' items (signed link numbers) or, in file mode, from the entries of
// the link page file, one page held at a time. Each item gives the far end,
// the weight (1.0 without weights) and its bit in the link bitmaps: the link
// number, or in file mode the item's running index over the whole file.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"
#include "community/state/link_page_file.h"
#include "community/state/node_items.h"
#include "core/settings/ext_settings.h"
#include "host/status.h"

struct MemoryNodeItems {
  const int32_t* items;
  int32_t count;
  const int32_t* from;
  const int32_t* to;
  const double* weights;

  int64_t link(int32_t k) const {
    const int32_t item = items[k];
    return item > 0 ? item - 1 : -static_cast<int64_t>(item) - 1;
  }
  int32_t size() const { return count; }
  int32_t neighbour(int32_t k) const { return NodeItems_Neighbour(items[k], from, to); }
  double weight(int32_t k) const { return weights != nullptr ? weights[link(k)] : 1.0; }
  int64_t bit(int32_t k) const { return link(k); }
};

struct PageNodeItems {
  const LinkPageItem* items;
  int32_t count;
  int64_t first_bit;

  int32_t size() const { return count; }
  int32_t neighbour(int32_t k) const { return items[k].neighbour; }
  double weight(int32_t k) const { return items[k].weight; }
  int64_t bit(int32_t k) const { return first_bit + k; }
};

constexpr int32_t kNodesPerPoll = 10000;
constexpr int32_t kPagesPerPoll = 100;

// Calls visit(node, items) for every node, items being a MemoryNodeItems or
// a PageNodeItems; a non-zero answer ends the walk with it. With `poll` the
// interrupt check is asked before nodes 0, 10000, ... (in memory) or pages
// 100, 200, ... (in file mode); a stop gives 7. Page failures give their code.
template <typename Visit>
int32_t ProblemItems_Walk(const CommApp* app, bool poll, Visit&& visit) {
  if (app->file_mode == 0) {
    for (int32_t i = 0; i < app->nodes; ++i) {
      if (poll && i % kNodesPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
      const CommNodeRecord& record = app->node_records[i];
      const int32_t code = visit(i, MemoryNodeItems{record.items, record.item_count, app->from, app->to, app->weights});
      if (code != kStatusOk) return code;
    }
    return kStatusOk;
  }
  const LinkPageFile* file = app->link_page_file;
  int64_t bit = 0;
  for (int32_t p = 1; p <= file->pages; ++p) {
    if (poll && p % kPagesPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
    LinkPage page;
    int32_t code = LinkPageFile_ReadPage(file, p, app->nodes, &page);
    if (code != kStatusOk) return code;
    LinkPageEntry entry;
    while (code == kStatusOk && page.next(&entry)) {
      code = visit(entry.node, PageNodeItems{entry.items, entry.degree, bit});
      bit += entry.degree;
    }
    const int32_t released = LinkPageFile_ReleasePage(file, &page);
    if (code != kStatusOk) return code;
    if (released != kStatusOk) return released;
  }
  return kStatusOk;
}
