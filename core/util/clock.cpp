/*
 * Reads the host clock into two doubles preset to 0.0, negating the second.
 */
#include "core/util/clock.h"

#include "host/host_kernel.h"

double Clock_Seconds(double* second) {
  double reading[2] = {0.0, 0.0};
  host_clock(reading);
  if (second != nullptr) *second = 0.0 - reading[1];
  return reading[0];
}
