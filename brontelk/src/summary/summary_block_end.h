// The closing step of every block of the summary and of the runs by group:
// memory line, interrupt poll, time line.
#pragma once

#include <cstdint>

struct GraphExtSettings;
struct GraphSummaryOptions;
struct GraphSummaryResults;

// Adds the settings' pool usage to *memory (its failure is returned at once);
// at print level 2 and more reports it in MiB; unless skip_poll, polls the
// options' interrupt check (7 into the results' status when it asks to stop);
// then the time line: the closing one of a run by group when final (print
// level above 0), else the block's own with the separator (print level 2 and
// more). Gives 0 otherwise.
int32_t GraphSummary_EndBlock(const GraphExtSettings* settings, const GraphSummaryOptions* options,
                              GraphSummaryResults* results, double cpu, double real, const char16_t* name,
                              uint64_t* memory, int32_t skip_poll, int32_t final);
