// Label maps of the grid input through "gulbo" record maps: a record is a
// value of `value_size` bytes that ends with its label (the key), so
// {int32, label} maps a label to a number or a count, and a record of the
// label alone keeps a set of labels. "suvek" walks a map in insertion order.
#pragma once

#include <cstdint>

#include "host/gulbo.h"
#include "host/suvek.h"

// A new map of `width`-byte labels; null when a step was refused.
GulboMap* LabelMap_Create(HostExtension* gulbo, int32_t width, int32_t value_size);
// Copies the labels of every record, in insertion order, to `labels`
// (room for the map's count): 0, or -1 when an iteration step fails.
int32_t LabelMap_CopyLabels(HostExtension* suvek, GulboMap* map, int32_t width, int32_t value_size, uint8_t* labels);
// Inserts {number, label} for labels[0 .. count - 1] numbered from `first`:
// 0; 1 when a label is already in the map; -1 for a failed insert.
int32_t LabelMap_Number(GulboMap* map, const uint8_t* labels, int32_t count, int32_t width, int32_t first);
