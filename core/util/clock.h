// The host clock in seconds.
#pragma once

// Returns the first double of the host clock; `second`, when given, receives
// 0.0 minus the second double. 0.0 without a kernel.
double Clock_Seconds(double* second);
