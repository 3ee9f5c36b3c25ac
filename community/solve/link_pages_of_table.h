// The step that writes a link table's links into a new link page file.
#pragma once

#include <cstdint>

#include "community/state/link_page_file.h"

struct GraphLinkTable;
struct HostExtension;

// Builds every node's items in a pool of the step's own and writes the file
// (closed, not deleted) with the weights given (null: every link weighs 1),
// one per link of the table. 0, 0x803fc002, or a code of writeUtilPages; the
// largest degree goes out.
int32_t CommRun_WriteLinkPages(const GraphLinkTable* table, const double* weights, HostExtension* darse,
                               HostExtension* hobrint, LinkPageFile* file, int32_t* largest_degree);
