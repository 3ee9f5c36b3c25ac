// The double-option accessors of the summary and reach kinds, which have none.
#pragma once

#include <cstdint>

int32_t GraphOpt_NoDoubleOption(void* options, int32_t code, double* value);
int32_t GraphOpt_NoDoubleOption(void* options, int32_t code, double value);
