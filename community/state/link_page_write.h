// Writing a problem's links into a new link page file.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"
#include "community/state/link_page_file.h"

struct HostExtension;

// Creates the file under a new temporary name, writes one entry per node in
// node order (each node's items as its links in link order; weights from the
// column or 1.0 each) and closes it without deleting it. The record's file
// and name are set as soon as they exist, for the caller to delete. 0, the
// code of a failing host call, or 0x803fc003 when no file object comes, the
// record size passes 2^31-1 or the host's page size is below it.
int32_t writeUtilPages(LinkPageFile* file, HostExtension* darse, HostExtension* hobrint, int32_t nodes,
                       const CommNodeRecord* lists, const int32_t* from, const int32_t* to, const double* weights,
                       int32_t largest_degree);
