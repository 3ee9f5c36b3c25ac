/*
 * Measures and fills UTF-16 text unit by unit.
 */
#include "host/wide_str.h"

int64_t WideStr_Length(const char16_t* text) {
  if (text == nullptr) return 0;
  int64_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

void WideStr_Fill(char16_t* buffer, char16_t value, int64_t count) {
  // A count of zero or less writes nothing; no terminator is added.
  for (int64_t i = 0; i < count; ++i) buffer[i] = value;
}
