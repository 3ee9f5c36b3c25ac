/*
 * Completes a stored solution by feeding the input links to FinalPartition, which gathers the
 * modularity sums and, on request, the overlap rows. Links come from pages or from arrays, but
 * both passes go through add_link. recount_sizes has to run before them, because it fills the map
 * from node to final community that add_link reads. The sums, the map and the row tree live in a
 * pool local to the call; only the finished rows go to the solution's own pool.
 */
#include "community/output/populate_output.h"

#include <algorithm>
#include <optional>

#include "community/output/overlap_rows.h"
#include "community/state/pool_array.h"
#include "community/state/self_links.h"
#include "core/settings/settings_report.h"
#include "host/host_pool_guard.h"

namespace {

constexpr HostCode kMessageAboveSizeLimit{0x82fff326u};

// Sums over the final partition; every figure may be doubled alike.
class FinalPartition {
 public:
  FinalPartition(const int32_t* community_of, double* internal, double* total, OverlapRows* rows)
      : community_of_(community_of), internal_(internal), total_(total), rows_(rows) {}

  // A link inside a community adds w once to its internal weight and twice to its total; a link
  // between two adds w to each total. For the rows, each end is credited with the community of the
  // other end.
  int32_t add_link(int32_t a, int32_t b, double w) {
    const int32_t ca = community_of_[a];
    const int32_t cb = community_of_[b];
    if (ca == cb) internal_[ca] += w;
    total_[ca] += w;
    total_[cb] += w;
    sum_ += w;
    if (rows_ == nullptr) return kStatusOk;
    const int32_t code = rows_->add(a, cb, w);
    return code != kStatusOk ? code : rows_->add(b, ca, w);
  }

  // Two communities with one inside link each and one link between them, all of weight 1, give sum
  // 3, internal 1 and total 3. Each contributes 1/3 - 9/36 = 1/12, so the result is 1/6. Doubling
  // every figure gives 2/6 - 36/144, the same value, which is why pages and arrays agree.
  double modularity(int32_t communities) const {
    // Written as a negation so that a NaN sum also gives 0, not only a zero or negative one.
    if (!(sum_ > 0.0)) return 0.0;
    double q = 0.0;
    for (int32_t k = 0; k < communities; ++k) q += internal_[k] / sum_ - total_[k] * total_[k] / (4.0 * sum_ * sum_);
    return q;
  }

 private:
  const int32_t* community_of_;
  double* internal_;
  double* total_;
  OverlapRows* rows_;
  double sum_ = 0.0;
};

// Each node's community at the last level; every level's sizes in input nodes.
void recount_sizes(CommSolution* solution, int32_t nodes, int32_t* community_of) {
  for (int32_t level = 0; level < solution->levels; ++level)
    std::fill(solution->community_sizes[level], solution->community_sizes[level] + solution->communities[level], 0);
  // The community number at one level is the node index at the next. If node 5 is in community 2
  // at level 0 and level 1 puts 2 into 0, then sizes[0][2] and sizes[1][0] each grow by one and
  // community_of[5] is 0.
  for (int32_t v = 0; v < nodes; ++v) {
    int32_t k = v;
    for (int32_t level = 0; level < solution->levels; ++level) {
      k = solution->community_numbers[level][k];
      ++solution->community_sizes[level][k];
    }
    community_of[v] = k;
  }
}

int32_t pass_over_pages(const LinkPageFile* file, int32_t nodes, FinalPartition* partition) {
  // Pages are numbered from 1.
  for (int32_t p = 1; p <= file->pages; ++p) {
    LinkPage page;
    int32_t code = LinkPageFile_ReadPage(file, p, nodes, &page);
    if (code != kStatusOk) return code;
    LinkPageEntry entry;
    while (code == kStatusOk && page.next(&entry))
      for (int32_t k = 0; k < entry.degree && code == kStatusOk; ++k)
        code = partition->add_link(entry.node, entry.items[k].neighbour, entry.items[k].weight);
    // A failing add_link ends both loops but not the function, so the page is still released; the
    // link's code then takes precedence over the release code.
    const int32_t released = LinkPageFile_ReleasePage(file, &page);
    if (code != kStatusOk) return code;
    if (released != kStatusOk) return released;
  }
  // The pages meet every other link twice: a self-link counts twice alike.
  const SelfLinks* left_out = file->left_out;
  for (int64_t k = 0; left_out != nullptr && k < left_out->count(); ++k) {
    for (int32_t twice = 0; twice < 2; ++twice) {
      const int32_t code = partition->add_link(left_out->node(k), left_out->node(k), left_out->weight(k));
      if (code != kStatusOk) return code;
    }
  }
  return kStatusOk;
}

int32_t pass_over_arrays(int64_t links, const int32_t* from, const int32_t* to, const double* weights,
                         FinalPartition* partition) {
  for (int64_t i = 0; i < links; ++i) {
    // Without a weight array every link weighs 1.
    const int32_t code = partition->add_link(from[i], to[i], weights != nullptr ? weights[i] : 1.0);
    if (code != kStatusOk) return code;
  }
  return kStatusOk;
}

}  // namespace

int32_t populateOutput(GraphExtSettings* settings, CommSolution* solution, const CommOptions* options,
                       const LinkPageFile* link_page_file, int32_t nodes, int64_t links, const int32_t* from,
                       const int32_t* to, const double* weights) {
  if (nodes == 0 || links == 0 || solution->levels < 1) return kStatusOk;
  const int32_t last = solution->levels - 1;
  const int32_t communities = solution->communities[last];
  HostPoolGuard pool("populateOutput");
  double* internal = nullptr;
  double* total = nullptr;
  int32_t* community_of = nullptr;
  // The two sums are accumulated and need zeroed memory; community_of does not, since
  // recount_sizes writes every entry.
  if (!pool || !pool_array(pool.get(), communities, true, &internal) ||
      !pool_array(pool.get(), communities, true, &total) || !pool_array(pool.get(), nodes, false, &community_of))
    return kStatusOutOfMemory;
  recount_sizes(solution, nodes, community_of);
  // Read after the recount, so the limit is compared with sizes in input nodes. However many
  // communities exceed it, the warning is given once.
  const int32_t* level0_sizes = solution->community_sizes[0];
  if (options->size_limit > 0 &&
      std::any_of(level0_sizes, level0_sizes + solution->communities[0],
                  [&](int32_t size) { return size > options->size_limit; }))
    Settings_Report(settings, kLevelWarning, kMessageAboveSizeLimit);

  std::optional<OverlapRows> rows;
  if (options->overlap_rows != 0) {
    rows.emplace(pool.get(), nodes);
    const int32_t code = rows->open();
    if (code != kStatusOk) return code;
  }
  FinalPartition partition(community_of, internal, total, rows ? &*rows : nullptr);
  int32_t code = link_page_file != nullptr ? pass_over_pages(link_page_file, nodes, &partition)
                                           : pass_over_arrays(links, from, to, weights, &partition);
  if (code != kStatusOk) return code;
  // Replaced only after a complete pass, so a failing link or page leaves the stored value as it
  // was. A failure in write below comes after this change.
  solution->modularity[last] = partition.modularity(communities);
  return rows ? rows->write(solution) : kStatusOk;
}
