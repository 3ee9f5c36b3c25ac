/*
 * Fills the node records' weighted degrees and the total weight, from the link arrays or, in file
 * mode, from the link pages, and then allocates scratch arrays for the largest degree. Only the
 * array path builds item lists and sets the maximum degree; the page path relies on the value
 * already in the run state. Both paths add to the sums they find, so these must be 0 beforehand.
 */
#include "community/state/populate_node_data.h"

#include "community/state/link_page_file.h"
#include "community/state/node_items.h"
#include "community/state/pool_array.h"
#include "core/settings/ext_settings.h"
#include "core/settings/settings_report.h"
#include "host/status.h"
#include "host/wide_str.h"

namespace {

constexpr int64_t kLinksPerPoll = 10000;
constexpr int32_t kPagesPerPoll = 100;
constexpr int64_t kNeighbourScratchBytes = 16;  // per neighbour: a community and a weight
constexpr char16_t kLinkCountsText[] = u"populateNodeData nLinks: %ld %ld";

int32_t from_arrays(CommApp* app, const int32_t* from, const int32_t* to, const double* weights) {
  CommNodeRecord* records = app->node_records;
  if (!NodeItems_Allocate(app->run_pool, app->nodes, app->links, from, to, records, &app->max_degree))
    return kStatusOutOfMemory;
  for (int64_t i = 0; i < app->links; ++i) {
    if (i % kLinksPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
    if (from[i] == to[i]) continue;
    const double w = weights != nullptr ? weights[i] : 1.0;
    NodeItems_Append(records, i, from[i], to[i]);
    records[from[i]].weighted_degree += w;
    records[to[i]].weighted_degree += w;
    // Each link counts at both ends, so the total is the sum of the weighted degrees: a link of
    // weight 1.5 adds 1.5 to each end and 3.0 here.
    app->total_weight += 2.0 * w;
  }
  return kStatusOk;
}

int32_t from_pages(CommApp* app) {
  const LinkPageFile* file = app->link_page_file;
  CommNodeRecord* records = app->node_records;
  int64_t links_seen = 0;
  int64_t items_read = 0;
  for (int32_t p = 1; p <= file->pages; ++p) {
    if (p % kPagesPerPoll == 0 && GraphExtSettings_PollInterrupt(app->settings)) return kStatusInterrupted;
    LinkPage page;
    int32_t code = LinkPageFile_ReadPage(file, p, app->nodes, &page);
    if (code != kStatusOk) return code;
    LinkPageEntry entry;
    while (page.next(&entry)) {
      items_read += entry.degree;
      for (int32_t k = 0; k < entry.degree; ++k) {
        const int32_t u = entry.items[k].neighbour;
        // Pages list a link at both ends, so only the entry of the lower node counts it. A link
        // between 2 and 7 is taken in the entry of node 2 and skipped in that of node 7; without
        // this its weight would count twice.
        if (entry.node >= u) continue;
        const double w = entry.items[k].weight;
        records[entry.node].weighted_degree += w;
        records[u].weighted_degree += w;
        app->total_weight += 2.0 * w;
        ++links_seen;
      }
    }
    // Entries point into the page's buffer, so the page is given back only after its last entry
    // has been used.
    code = LinkPageFile_ReleasePage(file, &page);
    if (code != kStatusOk) return code;
  }
  const GraphExtSettings* settings = app->settings;
  if (app->options.debug_level >= 1 && app->nested == 0 && settings->message_handler != nullptr)
    host_print_text(settings->message_handler, 0, kLinkCountsText, WideStr_Length(kLinkCountsText), links_seen,
                    items_read);
  return kStatusOk;
}

}  // namespace

int32_t populateNodeData(CommApp* app, int64_t links, const int32_t* from, const int32_t* to, const double* weights) {
  app->links = links;
  const int32_t code = app->file_mode != 0 ? from_pages(app) : from_arrays(app, from, to, weights);
  if (code != kStatusOk) return code;
  const int64_t degree = app->max_degree;
  unsigned char* scratch = nullptr;
  // A maximum degree of 0 leaves all three pointers null and still succeeds; a degree of 3 asks
  // for 48 scratch bytes, 3 ints and 3 doubles.
  if (!pool_array(app->run_pool, kNeighbourScratchBytes * degree, false, &scratch) ||
      !pool_array(app->run_pool, degree, false, &app->neighbour_ints) ||
      !pool_array(app->run_pool, degree, false, &app->neighbour_doubles))
    return kStatusOutOfMemory;
  app->neighbour_scratch = scratch;
  return kStatusOk;
}
