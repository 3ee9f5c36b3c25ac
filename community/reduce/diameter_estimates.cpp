/*
 * Estimates are first set from the sizes alone, then corrected for the communities worth
 * measuring. Only the links inside those are grouped into runs; each run is rewritten in local
 * node numbers and handed to computeApproxDiameter. One numbering and one pair of lists serve all
 * runs in turn.
 */
#include "community/reduce/diameter_estimates.h"

#include "community/multilevel/multilevel_report.h"
#include "community/reduce/approx_diameter.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

constexpr int32_t kUnmeasuredSize = 1000;

}  // namespace

// With limit 10, sizes 11 to 999 are measured; a limit of 999 or more leaves none.
bool DiameterEstimate_IsMeasured(int32_t size, int32_t limit) { return size > limit && size < kUnmeasuredSize; }

int32_t DiameterEstimates_Compute(const CommApp* app, const ProblemLinks& links, const LevelCommunities& level,
                                  int32_t limit, HostPool* pool, CommunityLinkRuns* runs, LocalNumbering* numbering,
                                  int32_t* local_of, int32_t* estimates) {
  Multilevel_Debug(app, u"estimate diameter starts");
  for (int32_t k = 0; k < level.count; ++k) {
    const int32_t size = level.sizes[k];
    // With limit 10, size 8 gives 10, size 1000 gives 11 and size 50 gives 0 until it is measured.
    // The limit test comes first, so size 1500 under limit 2000 gives 2000. The inner test keeps
    // limit + 1 from overflowing.
    estimates[k] = size <= limit ? limit : size >= kUnmeasuredSize ? (limit == kDiameterUnknown ? limit : limit + 1) : 0;
  }
  Multilevel_Debug(app, u"estimate diameter 1");
  const int64_t longest = runs->group(links.from, links.to, level.of_node,
                                      [&](int32_t k) { return DiameterEstimate_IsMeasured(level.sizes[k], limit); });
  Multilevel_Debug(app, u"estimate diameter 2");
  RunLists lists{};
  if (!pool_array(pool, longest, false, &lists.from) || !pool_array(pool, longest, false, &lists.to))
    return kStatusOutOfMemory;
  const int32_t code = runs->for_each_run([&](int32_t k, const CommunityLinkRecord* records, int64_t count) {
    int32_t rc = RunLists_Fill(links, records, count, numbering, local_of, nullptr, &lists);
    // Read before clear, which sets the count back to 0.
    const int32_t nodes = numbering->count();
    if (rc == kStatusOk) rc = numbering->clear();
    if (rc == kStatusOk)
      rc = computeApproxDiameter(app->settings, nodes, count, lists.from, lists.to, &estimates[k]);
    return rc;
  });
  if (code != kStatusOk) return code;
  Multilevel_Debug(app, u"estimate diameter ends");
  return kStatusOk;
}
