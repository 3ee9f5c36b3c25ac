// UTF-16 text helpers for message arguments toward the host.
#pragma once

#include <cstdint>

// Units before the first zero unit; 0 for a null text.
int64_t WideStr_Length(const char16_t* text);
void WideStr_Fill(char16_t* buffer, char16_t value, int64_t count);

// A UTF-16 literal of a narrow literal macro such as __FILE__.
#define QV_WIDEN_LITERAL(x) u##x
#define QV_WIDEN(x) QV_WIDEN_LITERAL(x)
