// A link's weight as the engine reads it. One machine reads the host's table
// in place, dividing each weight by the run's unit where it is read; a
// captain's rows were divided by their mean as they were mapped (unit 1).
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Link k's weight in the run's unit; 1.0 when the links carry none.
inline double EngineLinkWeight(const CommEngineState& s, int64_t k) {
  return s.link_weight != nullptr ? s.link_weight[k] / s.link_weight_unit : 1.0;
}
