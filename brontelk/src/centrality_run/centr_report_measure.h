// What a centrality run reports after each measure: memory, times, and the
// interrupt poll that stops the run.
#pragma once

#include <cstdint>

struct GraphCentrOptions;
struct GraphCentrState;
struct GraphExtSettings;

// Adds the bytes in use of the settings' pool to *memory and, through the
// settings' handler, sends it in MiB at print level 2 and above; sets the
// state's status to 7 when the options' interrupt check asks to stop; then
// the times: by group 0x82fff1b3 at print level above 0, else 0x82fff1ab
// with the name at print level 2 and above, then a separator. 0, or the
// pool's code when its usage cannot be read (nothing else is done then).
int32_t GraphCentr_ReportMeasure(const GraphExtSettings* settings, const GraphCentrOptions* options,
                                 GraphCentrState* state, double processorSeconds, double elapsedSeconds,
                                 const char16_t* name, int64_t* memory, int32_t byGroup);
