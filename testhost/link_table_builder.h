// Link tables laid out as a host builds them: the record and its from, to
// and (with weights) weight columns come from the settings' pool, so the
// table's own pool can take the columns back.
#pragma once

#include <cstdint>

#include "testhost/graph_builder.h"

struct GraphLinkTable;

namespace testhost {

// Null when the pool refuses a block (nothing is left behind). A list
// without links gives a table without columns; free with GraphLinkTable_Destroy.
GraphLinkTable* build_link_table(GraphExtSettings* settings, const EdgeList& edges, int32_t graph_type);

}  // namespace testhost
