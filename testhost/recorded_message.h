// Messages as the stand-in host records them.
#pragma once

#include <cstdarg>
#include <string>
#include <variant>
#include <vector>

namespace testhost {

using MessageArgument = std::variant<int64_t, double, std::u16string>;

struct RecordedReport {
  int64_t level;
  uint32_t code;       // the catalogue code: the low 32 bits of the word received
  int64_t code_word;   // the whole word received
  std::vector<MessageArgument> arguments;
};

struct RecordedText {
  int64_t level;
  std::string text;  // formatted, UTF-8
};

// True when the word is the sign extension of its low 32 bits, as every
// level and code must travel to the host.
inline bool is_sign_extended(int64_t word) { return word == static_cast<int64_t>(static_cast<int32_t>(word)); }

// Reads the arguments of a message code from a variadic list by its catalogue shape.
std::vector<MessageArgument> decode_arguments(int64_t code, va_list args);

// Formats a UTF-16 debug format (%s a UTF-16 text, %d an int64, %f/%g/%e a
// double; flags, width and precision as in C).
std::string format_text(const char16_t* format, int64_t length, va_list args);
std::u16string format_wide(const char16_t* format, int64_t length, va_list args);
// The same for a format that ends at its terminating zero.
std::u16string format_wide(const char16_t* format, va_list args);

std::string to_utf8(const std::u16string& text);

}  // namespace testhost
