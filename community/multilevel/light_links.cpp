/*
 * Decides link by link what to keep, then clears the alive bit of the rest. The decisions gather
 * in a separate zeroed bitmap and reach link_alive only after the whole walk has succeeded.
 */
#include "community/multilevel/light_links.h"

#include <algorithm>

#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/problem_items.h"
#include "community/state/link_bits.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/host_pool_guard.h"

namespace {

constexpr char16_t kKeptText[] = u"updated nLinks: %ld";
constexpr char16_t kTimeText[] = u"time in removeSmallWeightLinks: %6.3lf";

}  // namespace

int32_t removeSmallWeightLinks(CommApp* app) {
  const int32_t percent = app->options.light_link_percent;
  if (percent == 0) return kStatusOk;
  const double start = Clock_Seconds(nullptr);
  const double fraction = percent / 100.0;
  HostPoolGuard pool("removeSmallWeightLinks");
  if (!pool) return kStatusOutOfMemory;
  uint8_t* keep = nullptr;
  if (!pool_array(pool.get(), LinkBits_Bytes(app->links), true, &keep)) return kStatusOutOfMemory;
  const int32_t code = ProblemItems_Walk(app, false, [&](int32_t, const auto& items) {
    double heaviest = 0.0;
    for (int32_t k = 0; k < items.size(); ++k) heaviest = std::max(heaviest, items.weight(k));
    // With 50 percent and a heaviest link of 8 the threshold is 4.0, so a weight of exactly 4.0 is
    // not kept. A node whose weights are all 0 keeps none.
    const double threshold = heaviest * fraction;
    for (int32_t k = 0; k < items.size(); ++k)
      if (items.weight(k) > threshold) LinkBits_Set(keep, items.bit(k));
    return kStatusOk;
  });
  if (code != kStatusOk) return code;
  int64_t kept = 0;
  // Bits are only cleared here, so a link that was already dead stays dead, though it may count in
  // kept.
  for (int64_t k = 0; k < app->links; ++k) {
    if (LinkBits_Test(keep, k))
      ++kept;
    else
      LinkBits_Clear(app->link_alive, k);
  }
  Multilevel_Debug(app, kKeptText, kept);
  Multilevel_Debug(app, kTimeText, Clock_Seconds(nullptr) - start);
  return kStatusOk;
}
