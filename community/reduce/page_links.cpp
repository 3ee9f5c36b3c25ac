/*
 * Flattens the link pages into three parallel arrays that hold each link once, with from below to.
 * *links is set only after the last page, so a failure leaves it untouched.
 */
#include "community/reduce/page_links.h"

#include "community/state/link_page_file.h"
#include "community/state/pool_array.h"
#include "host/status.h"

int32_t PageLinks_Read(const LinkPageFile* file, int32_t nodes, int64_t capacity, HostPool* pool,
                       ProblemLinks* links) {
  int32_t* from = nullptr;
  int32_t* to = nullptr;
  double* weights = nullptr;
  if (!pool_array(pool, capacity, false, &from) || !pool_array(pool, capacity, false, &to) ||
      !pool_array(pool, capacity, false, &weights))
    return kStatusOutOfMemory;
  int64_t count = 0;
  for (int32_t p = 1; p <= file->pages; ++p) {
    LinkPage page;
    int32_t code = LinkPageFile_ReadPage(file, p, nodes, &page);
    if (code != kStatusOk) return code;
    LinkPageEntry entry;
    while (code == kStatusOk && page.next(&entry)) {
      for (int32_t k = 0; k < entry.degree; ++k) {
        const LinkPageItem& item = entry.items[k];
        // The pages list a link under both ends, and only the lower one is taken: 2-5 is kept at
        // node 2 and skipped at node 5. Equal ends are skipped too.
        if (entry.node >= item.neighbour) continue;
        // Tested before the write, so a link beyond the capacity ends the read with an error and
        // not past the arrays.
        if (count == capacity) {
          code = kStatusBadArgument;
          break;
        }
        from[count] = entry.node;
        to[count] = item.neighbour;
        weights[count] = item.weight;
        ++count;
      }
    }
    // Reached after a capacity error as well, so the page is released before that code is
    // returned.
    const int32_t released = LinkPageFile_ReleasePage(file, &page);
    if (code != kStatusOk) return code;
    if (released != kStatusOk) return released;
  }
  *links = ProblemLinks{from, to, weights, count};
  return kStatusOk;
}
