/*
 * Scans single columns of a link table for missing, too large or negative values. The three checks
 * differ only in the column and count they hand to check_column; the negative test has a loop of
 * its own.
 */
#include "core/link_table/link_table_weight_check.h"

#include "core/graph/graph_weight_check.h"
#include "core/link_table/link_table.h"
#include "core/util/missing_value.h"

namespace {

int32_t check_column(const double* column, int64_t count, double limit) {
  if (column == nullptr) return kWeightCheckPassed;
  // Stops at the first entry that does not pass, so a missing value at index 3 hides a too large
  // one at index 5.
  for (int64_t i = 0; i < count; ++i) {
    const int32_t result = WeightCheck_Value(column[i], limit);
    if (result != kWeightCheckPassed) return result;
  }
  return kWeightCheckPassed;
}

}  // namespace

int32_t GraphLinkTable_CheckWeights(const GraphLinkTable* table, double limit) {
  return table == nullptr ? kWeightCheckPassed : check_column(table->link_weight, table->link_count, limit);
}

int32_t GraphLinkTable_CheckWeights2(const GraphLinkTable* table, double limit) {
  return table == nullptr ? kWeightCheckPassed : check_column(table->link_weight2, table->link_count, limit);
}

int32_t GraphLinkTable_CheckNodeWeights(const GraphLinkTable* table, double limit) {
  return table == nullptr ? kWeightCheckPassed : check_column(table->node_weight, table->node_count, limit);
}

int32_t GraphLinkTable_HasNegativeWeight(const GraphLinkTable* table) {
  if (table == nullptr || table->link_weight == nullptr) return 0;
  for (int64_t i = 0; i < table->link_count; ++i) {
    const double weight = table->link_weight[i];
    // The missing test comes first, so a missing entry does not count as negative whatever value
    // stands for it.
    if (!IsMissingValue(weight) && weight < 0.0) return 1;
  }
  return 0;
}
