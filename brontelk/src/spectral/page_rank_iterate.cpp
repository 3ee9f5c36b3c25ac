#include "brontelk/src/spectral/page_rank_iterate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "brontelk/src/centrality/centr_messages.h"
#include "core/graph/graph.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/host_pool_guard.h"
#include "host/host_report.h"
#include "host/status.h"

namespace {

constexpr char16_t kDebugFormat[] = u"pagerank iteration #%d";
constexpr int64_t kDebugFormatLength = 22;
constexpr int32_t kDebugEveryStep = 3;
constexpr int32_t kDebugEveryTenth = 2;

// Working arrays from the private pool of one call, which goes whole on every way out.
class ComputePool {
 public:
  explicit operator bool() const { return static_cast<bool>(pool_); }
  // Null once any request has failed.
  template <typename T>
  T* take(int64_t count, bool zero) {
    if (failed_) return nullptr;
    const auto bytes = static_cast<std::size_t>(std::max<int64_t>(count, 1)) * sizeof(T);
    auto* block = static_cast<T*>(host_pool_alloc(pool_.get(), bytes, zero));
    failed_ = block == nullptr;
    return block;
  }
  bool failed() const { return failed_; }

 private:
  HostPoolGuard pool_{"computeQ"};
  bool failed_ = false;
};

bool links_are_sound(const int32_t* from, const int32_t* to, int32_t n, int64_t m) {
  for (int64_t k = 0; k < m; ++k) {
    if (from[k] < 0 || from[k] >= n || to[k] < 0 || to[k] >= n) return false;
  }
  return true;
}

// The links turned around: for each node the links that bring it rank, as
// (sending node, share of the sender's rank) in link order, so a step
// gathers each node's sum in one place. With unit weights every share of a
// sender is the same 1 / out-weight and only the senders are kept.
struct IncomingLinks {
  int64_t* starts = nullptr;     // n + 1
  int32_t* senders = nullptr;    // one per direction a link carries rank
  double* shares = nullptr;      // weighted runs only
  double* out_weight = nullptr;  // n; unit weights: its inverse (0 where none)
  int32_t* dangling = nullptr;   // the nodes whose out-weight is exactly 0, ascending
  int32_t dangling_count = 0;
};

bool build_incoming(ComputePool& pool, const int32_t* from, const int32_t* to, const double* weights, int32_t n,
                    int64_t m, bool both_ways, IncomingLinks* in) {
  const int64_t entries = both_ways ? 2 * m : m;
  in->starts = pool.take<int64_t>(int64_t{n} + 1, true);
  in->senders = pool.take<int32_t>(entries, false);
  if (weights != nullptr) in->shares = pool.take<double>(entries, false);
  in->out_weight = pool.take<double>(n, true);
  in->dangling = pool.take<int32_t>(n, false);
  if (pool.failed()) return false;

  double* out = in->out_weight;
  int64_t* starts = in->starts;
  // Out-weights summed in link order; a self-link of an undirected graph counts twice.
  for (int64_t k = 0; k < m; ++k) {
    const double w = weights != nullptr ? weights[k] : 1.0;
    out[from[k]] += w;
    ++starts[to[k] + 1];
    if (both_ways) {
      out[to[k]] += w;
      ++starts[from[k] + 1];
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    starts[i + 1] += starts[i];
    if (out[i] == 0.0) in->dangling[in->dangling_count++] = i;
  }
  // Filled in link order, so each node adds its shares in the order the links list them.
  auto place = [&](int32_t sender, int32_t receiver, double w) {
    const int64_t slot = starts[receiver]++;
    in->senders[slot] = sender;
    if (in->shares != nullptr) in->shares[slot] = out[sender] != 0.0 ? w / out[sender] : w;
  };
  for (int64_t k = 0; k < m; ++k) {
    const double w = weights != nullptr ? weights[k] : 1.0;
    place(from[k], to[k], w);
    if (both_ways) place(to[k], from[k], w);
  }
  for (int32_t i = n; i > 0; --i) starts[i] = starts[i - 1];
  starts[0] = 0;
  if (weights == nullptr) {
    for (int32_t i = 0; i < n; ++i) out[i] = out[i] != 0.0 ? 1.0 / out[i] : 0.0;
  }
  return true;
}

// One step from previous into next; returns the L1 change. scaled is
// workspace for unit weights: each node's rank times its share.
double step(const IncomingLinks& in, int32_t n, double damping, const double* previous, double* next,
            double* scaled) {
  double dangling_rank = 0.0;
  for (int32_t j = 0; j < in.dangling_count; ++j) dangling_rank += previous[in.dangling[j]];
  const double base = (1.0 - damping + damping * dangling_rank) / n;
  const int32_t* senders = in.senders;
  double change = 0.0;
  if (in.shares != nullptr) {
    const double* shares = in.shares;
    for (int32_t i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int64_t e = in.starts[i]; e < in.starts[i + 1]; ++e) sum += previous[senders[e]] * shares[e];
      next[i] = base + damping * sum;
      change += std::fabs(next[i] - previous[i]);
    }
    return change;
  }
  for (int32_t i = 0; i < n; ++i) scaled[i] = previous[i] * in.out_weight[i];
  for (int32_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int64_t e = in.starts[i]; e < in.starts[i + 1]; ++e) sum += scaled[senders[e]];
    next[i] = base + damping * sum;
    change += std::fabs(next[i] - previous[i]);
  }
  return change;
}

void debug_line(const GraphExtSettings* settings, int32_t debugLevel, int32_t count) {
  HostMessageHandler* handler = settings->message_handler;
  if (handler == nullptr) return;
  if (debugLevel >= kDebugEveryStep || (debugLevel == kDebugEveryTenth && count % 10 == 0))
    host_print_text(handler, 0, kDebugFormat, kDebugFormatLength, static_cast<int64_t>(count));
}

}  // namespace

int32_t PageRank_StepCap(double damping, double tolerance) {
  constexpr int32_t kLeast = 1000;
  constexpr int32_t kWithoutBound = 10000;
  if (!(damping >= 0.0 && damping < 1.0) || !(tolerance > 0.0)) return kWithoutBound;
  // The first step changes the ranks by at most 2 and each later one by at
  // most damping times the one before.
  if (damping == 0.0 || tolerance >= 2.0) return kLeast;
  const double bound = 1.0 + std::log(tolerance / 2.0) / std::log(damping);
  return static_cast<int32_t>(std::clamp(2.0 * std::ceil(bound), double{kLeast},
                                         double{std::numeric_limits<int32_t>::max()}));
}

int32_t GraphCentr_PageRankIterate(const GraphExtSettings* settings, int32_t debugLevel, const int32_t* from,
                                   const int32_t* to, const double* weights, int32_t n, int64_t m,
                                   int32_t graphType, double damping, double tolerance, double* rank) {
  if (settings == nullptr || n < 0 || m < 0 || (n > 0 && rank == nullptr) ||
      (m > 0 && (from == nullptr || to == nullptr || !links_are_sound(from, to, n, m)))) {
    return kStatusBadArgument;
  }
  if (n == 0) return kStatusOk;
  ComputePool pool;
  if (!pool) return kStatusOutOfMemory;
  IncomingLinks in;
  if (!build_incoming(pool, from, to, weights, n, m, graphType == kGraphUndirected, &in)) return kStatusOutOfMemory;
  double* other = pool.take<double>(n, false);
  double* scaled = weights == nullptr ? pool.take<double>(n, false) : nullptr;
  if (pool.failed()) return kStatusOutOfMemory;

  std::fill(rank, rank + n, 1.0 / n);
  const int32_t cap = PageRank_StepCap(damping, tolerance);
  // The two rank vectors swap roles each step; current holds the latest.
  double* current = rank;
  double* next = other;
  int32_t status = kStatusOk;
  for (int32_t count = 1;; ++count) {
    const double change = step(in, n, damping, current, next, scaled);
    std::swap(current, next);
    debug_line(settings, debugLevel, count);
    if (change <= tolerance) break;  // a change that is not a number never converges
    if (count >= cap) {
      centr_report(settings, kLevelError, kMessageNoConvergence);
      status = kMessageNoConvergence;
      break;
    }
    if (GraphExtSettings_Interrupted(settings)) {
      status = kStatusInterrupted;
      break;
    }
  }
  if (current != rank) std::memcpy(rank, current, sizeof(double) * static_cast<std::size_t>(n));
  return status;
}
