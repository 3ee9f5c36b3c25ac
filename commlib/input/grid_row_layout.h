// Where the grid input's rows hold their columns, as the grid extension
// describes them, and the widths the engine can take: a row of at most 300
// bytes (256 when the rows are shuffled), labels of 1 to 128 bytes as wide
// as their columns, and every column inside the row.
#pragma once

#include <cstdint>

#include "community/comm_options.h"
#include "community/state/comm_app.h"
#include "host/wenzo.h"

constexpr int32_t kGridRowLimit = 300;
constexpr int32_t kGridShuffledRowLimit = 256;
constexpr int32_t kGridLabelLimit = 128;

// True with the layout filled when the extension's description and column
// list fit the options' widths; false for a layout the engine cannot read.
bool readGridRowLayout(WenzoExtension* wenzo, const CommOptions& options, bool shuffled, GridRowLayout* layout);
