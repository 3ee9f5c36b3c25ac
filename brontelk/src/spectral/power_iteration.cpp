#include "brontelk/src/spectral/power_iteration.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/centrality/centr_options.h"
#include "core/settings/ext_settings.h"
#include "core/util/random.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr double kStepTolerancePerNode = 1e-5;
constexpr double kSameNorm = 1e-4;
constexpr double kEigenvectorTolerance = 1e-4;
constexpr int32_t kMostAlternations = 20;
constexpr double kShrunk = 1.0 - 1e-6;
constexpr double kGrown = 1.0 + 1e-6;
constexpr int32_t kNormHistory = 6;
constexpr double kRandomRange = 2147483647.0;
// The start vector holds what the matrix maps to 0: the iterate two steps
// before is one to compare with from the third step on.
constexpr int32_t kFirstComparableStep = 3;
constexpr int32_t kZigzagNorms = 4;
constexpr double kNormRounding = 1e-12;
// A run ends with 0 only once its scaled scores (largest 1) are within this
// of their limit, as far as its steps tell: a rate misjudged a hundredfold
// in its distance from 1 still leaves them within 1e-3.
constexpr double kScoreTolerance = 1e-5;
constexpr int32_t kRateWindow = 10;
// A change this small is rounding, whose ratios tell no rate: the scores
// have settled. They could still be 1e-5 off only at a rate within 1e-7 of
// 1, which 10000 steps do not tell from a tie of the top two eigenvalues.
constexpr double kSettledChange = 1e-12;

// The tests compare norms and products, which scale with the weights (with
// their square for hubs and authorities): each is measured against the
// magnitudes it compares, so that the weights' unit decides nothing.
bool same_norm(double a, double b) { return std::fabs(a - b) <= kSameNorm * std::max(std::fabs(a), std::fabs(b)); }

// The last six norms alternate between two values: a matrix whose two top
// eigenvalues have one magnitude and opposite signs.
bool alternating(const double* h) {
  return same_norm(h[0], h[2]) && same_norm(h[2], h[4]) && same_norm(h[1], h[3]) && same_norm(h[3], h[5]);
}

// y = M·x matches x times the eigenvalue within the tolerance times y's norm.
bool is_eigenvector(int32_t n, const double* x, double eigenvalue, const double* y, double norm) {
  const double tolerance = kEigenvectorTolerance * norm;
  for (int32_t i = 0; i < n; ++i) {
    if (!(std::fabs(x[i] * eigenvalue - y[i]) <= tolerance)) return false;
  }
  return true;
}

// Norms that agree do not tell an iterate that converges from one that keeps
// swapping between two vectors (or rotating): the step's L1 change does. It
// shrinks geometrically as an iterate converges (after growing, it may be,
// while the iterate leaves a lesser eigenvector it started near), and stays
// as it is while the iterate keeps alternating. A detection counts only
// while the change stays within a millionth of the largest seen since the
// count began; one outside begins the count again from its own change.
struct AlternationCount {
  int32_t detections = 0;
  double largestChange = 0.0;

  void detected(double change) {
    if (change < largestChange * kShrunk || change > largestChange * kGrown) {
      detections = 1;
      largestChange = change;
    } else {
      ++detections;
      largestChange = std::max(largestChange, change);
    }
  }
};

// How far the scaled iterate can still be from its limit, in the largest
// entry: while the steps' changes shrink by a rate ρ per step, the steps to
// come add up to at most the last change times ρ / (1 − ρ). A change alone
// bounds nothing: on a small world or two loosely joined blocks the second
// eigenvalue lies within 0.1 % of the first, and the iterate moves little
// per step while still far off. ρ is the largest ratio of a step's change
// to the one before over the last ten steps from the third on (the first
// moves off the start vector): while several modes decay together the
// ratio rises toward the slowest one's, and a rotating or swapping iterate's
// ratio swings, so the largest recent one errs on the safe side. Changes in
// the largest entry count nodes that hold a score only, never the isolated
// ones, which hold 0 from the first step on.
class RemainingDistance {
 public:
  void stepped(double change, int32_t count) {
    if (count >= kFirstComparableStep) {
      ratios_[next_] = change == 0.0 ? 0.0 : last_ == 0.0 ? HUGE_VAL : change / last_;
      next_ = (next_ + 1) % kRateWindow;
      seen_ = std::min(seen_ + 1, kRateWindow);
    }
    last_ = change;
  }

  bool within(double tolerance) const {
    if (last_ <= kSettledChange) return true;
    if (seen_ < kRateWindow) return false;
    const double rate = *std::max_element(ratios_, ratios_ + kRateWindow);
    return rate < 1.0 && last_ * rate / (1.0 - rate) <= tolerance;
  }

 private:
  double ratios_[kRateWindow] = {};
  int32_t next_ = 0;
  int32_t seen_ = 0;
  double last_ = HUGE_VAL;
};

// The last four norms rise and fall in turn, each by more than rounding: the
// iterate's largest entries swap, while the rest may still be settling and
// outweigh the swap in the step's change.
bool norms_zigzag(const double* h, int32_t slot) {
  double last[kZigzagNorms];
  for (int32_t k = 0; k < kZigzagNorms; ++k) last[k] = h[(slot + kNormHistory - kZigzagNorms + k) % kNormHistory];
  const double rounding = kNormRounding * std::fabs(last[kZigzagNorms - 1]);
  double before = 0.0;
  for (int32_t k = 1; k < kZigzagNorms; ++k) {
    const double rise = last[k] - last[k - 1];
    if (!(std::fabs(rise) > rounding) || (k > 1 && (rise > 0) == (before > 0))) return false;
    before = rise;
  }
  return true;
}

// A step's change can be within the stop rule's n·1e-5 while the iterate
// swaps between two vectors that differ on a few nodes out of many. A
// swapping iterate comes back to its scores of two steps before and stays
// away from the last step's; a converging one moves farther over two steps
// than over one, and its norms settle without rising and falling in turn.
// An iterate whose second eigenvalue is negative swaps a little about its
// limit, so it may be taken for swapping too: it then runs on until its
// scores pass the eigenvector test within the bound, only closer to that
// limit.
bool swaps(double change, double twoStepChange, int32_t count, const double* norms, int32_t slot) {
  if (twoStepChange < change) return true;
  return count >= kZigzagNorms && norms_zigzag(norms, slot);
}

double largest_magnitude(int32_t n, const double* y) {
  double largest = 0.0;
  for (int32_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(y[i]));
  return largest;
}

}  // namespace

int32_t centr_power_iterate(const GraphExtSettings* settings, int32_t n, CentrProductFn product, void* context,
                            int32_t maxIterations, double* out, double* eigenvalue) {
  if (settings == nullptr || settings->pool == nullptr || n < 0 || (n > 0 && out == nullptr)) return kStatusBadArgument;
  HostPool* pool = settings->pool;
  const size_t bytes = sizeof(double) * static_cast<size_t>(std::max(n, 1));
  HostBlockGuard yBlock(pool, host_pool_alloc(pool, bytes, true));
  HostBlockGuard previousBlock(pool, yBlock ? host_pool_alloc(pool, bytes, true) : nullptr);
  HostBlockGuard twoStepsBeforeBlock(pool, previousBlock ? host_pool_alloc(pool, bytes, true) : nullptr);
  if (!twoStepsBeforeBlock) return kStatusOutOfMemory;
  auto* y = static_cast<double*>(yBlock.get());
  auto* previous = static_cast<double*>(previousBlock.get());
  auto* twoStepsBefore = static_cast<double*>(twoStepsBeforeBlock.get());

  *eigenvalue = 1.0;
  int64_t state = 1;
  for (int32_t i = 0; i < n; ++i) out[i] = Random_Next(&state) / kRandomRange;
  // The start vector is no answer: without a limit of its own the run takes the default one.
  if (maxIterations <= 0) maxIterations = kCentrIterationLimit;

  const double tolerance = n * kStepTolerancePerNode;
  double norms[kNormHistory] = {-1, -2, -3, -4, -5, -6};
  int32_t slot = 0;
  AlternationCount alternations;
  RemainingDistance remaining;
  // Once seen, a swap keeps the stop rule off: while the rest of the iterate
  // settles it can outweigh the swap for a step or two.
  bool swapSeen = false;
  int32_t count = 0;
  double norm = 0.0;
  for (;;) {
    if (GraphExtSettings_Interrupted(settings)) return kStatusInterrupted;
    *eigenvalue = norm;
    std::swap(previous, twoStepsBefore);
    std::memcpy(previous, out, sizeof(double) * static_cast<size_t>(n));
    // A product of the same vector is the same, so the test's product serves the step too.
    int32_t code = product(context, out, y);
    if (code != kStatusOk) return code;
    norm = largest_magnitude(n, y);
    const bool alternated = alternating(norms);
    if (alternated && remaining.within(kScoreTolerance) && is_eigenvector(n, out, *eigenvalue, y, norm))
      return kStatusOk;
    norms[slot] = norm;
    // Every measure of the step in one pass: in L1, over two steps, and in the largest entry.
    double change = 0.0;
    double twoStepChange = 0.0;
    double largestChange = 0.0;
    if (norm != 0.0) {
      for (int32_t i = 0; i < n; ++i) {
        out[i] = y[i] / norm;
        const double moved = std::fabs(out[i] - previous[i]);
        change += moved;
        twoStepChange += std::fabs(out[i] - twoStepsBefore[i]);
        largestChange = std::max(largestChange, moved);
      }
    }
    if (alternated) alternations.detected(change);
    slot = (slot + 1) % kNormHistory;
    ++count;
    remaining.stepped(largestChange, count);
    if (count >= maxIterations) return kMessageNoConvergence;
    // The L1 rule comes first, as the swap test's guard; the bound decides.
    if (change <= tolerance && count >= kFirstComparableStep) {
      swapSeen = swapSeen || swaps(change, twoStepChange, count, norms, slot);
      if (!swapSeen && remaining.within(kScoreTolerance)) return kStatusOk;
    }
    // Still alternating without being an eigenvector: no answer.
    if (alternations.detections >= kMostAlternations) return kMessageNoConvergence;
  }
}
