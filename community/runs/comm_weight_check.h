// The weight check of the community runs, in link order over the table's
// weight column (attribute 60); a table without one is not checked.
#pragma once

#include <cstdint>

struct GraphExtSettings;
struct GraphLinkTable;

// 0 when every weight is usable. Otherwise the code of the first finding,
// also sent at level 4: 0x82fff102 missing (a NaN too), 0x82fff0fa magnitude
// above 1.3407807929943e154 (either sign: squared totals would overflow),
// 0x82fff0f9 magnitude below 1e-12. Negative weights otherwise pass.
uint32_t CommRun_CheckWeights(const GraphLinkTable* table, const GraphExtSettings* settings);
