/*
 * Both overloads answer kStatusBadArgument at once, without using any argument.
 */
#include "frame/no_double_option.h"

#include "host/status.h"

int32_t GraphOpt_NoDoubleOption(void*, int32_t, double*) { return kStatusBadArgument; }

int32_t GraphOpt_NoDoubleOption(void*, int32_t, double) { return kStatusBadArgument; }
