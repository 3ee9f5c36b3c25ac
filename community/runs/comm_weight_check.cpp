/*
 * Scans the weight column in link order and stops at the first weight that fails, so one call
 * sends at most one message.
 */
#include "community/runs/comm_weight_check.h"

#include <cmath>

#include "core/graph/graph_weight_check.h"
#include "core/link_table/link_table.h"
#include "core/settings/settings_report.h"

namespace {

constexpr uint32_t kMessageWeightMissing = 0x82fff102u;
constexpr uint32_t kMessageWeightTooLarge = 0x82fff0fau;
constexpr uint32_t kMessageWeightTooSmall = 0x82fff0f9u;
constexpr double kWeightFloor = 1e-12;

uint32_t finding(double weight) {
  // A NaN has to be caught as missing here: every comparison with it is false, so it would pass
  // the floor test below.
  switch (WeightCheck_Value(weight, kWeightLimit)) {
    case kWeightCheckMissing:
      return kMessageWeightMissing;
    case kWeightCheckTooLarge:
      return kMessageWeightTooLarge;
    default:
      // The magnitude is compared, so 0.0 and -1e-13 are too small while -0.5 passes.
      return std::fabs(weight) < kWeightFloor ? kMessageWeightTooSmall : 0;
  }
}

}  // namespace

uint32_t CommRun_CheckWeights(const GraphLinkTable* table, const GraphExtSettings* settings) {
  const double* weights = table->link_weight;
  if (weights == nullptr) return 0;
  for (int64_t i = 0; i < table->link_count; ++i) {
    const uint32_t code = finding(weights[i]);
    if (code == 0) continue;
    if (code == kMessageWeightMissing)
      Settings_Report(settings, kLevelError, HostCode(code));
    else
      Settings_Report(settings, kLevelError, HostCode(code), kWeightLimit);
    return code;
  }
  return 0;
}
