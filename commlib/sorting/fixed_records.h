// Fixed-width records of the grid input, sorted in place by the engine's
// quicksort scheme: ascending by the unsigned bytes of their first
// compare-length bytes (memcmp order), whole records moving. Not stable.
#pragma once

#include <cstdint>

int32_t compareRecordKeys(const uint8_t* a, const uint8_t* b, int32_t compare_length);
void sortFixedRecords(uint8_t* records, int64_t count, int32_t width, int32_t compare_length);
