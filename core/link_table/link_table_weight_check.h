// The weight checks an analysis runs on a link table before it reads the
// columns: the same answers as the graph checks (0, -4 missing, -3 too large,
// first finding in index order decides); an absent column passes.
#pragma once

#include <cstdint>

struct GraphLinkTable;

int32_t GraphLinkTable_CheckWeights(const GraphLinkTable* table, double limit);      // link column 60
int32_t GraphLinkTable_CheckWeights2(const GraphLinkTable* table, double limit);     // link column 61
int32_t GraphLinkTable_CheckNodeWeights(const GraphLinkTable* table, double limit);  // node column 52

// 1 when link column 60 holds a value that is not missing and below 0 (-0.0 is not), else 0.
int32_t GraphLinkTable_HasNegativeWeight(const GraphLinkTable* table);
