/*
 * Turns the variadic arguments of host messages into values and text that can be kept. Coded
 * messages are read by decode_arguments along the catalogue's shape letters, while debug texts go
 * through format_wide, which interprets the format itself, and then to_utf8. Both read straight
 * from the caller's va_list, so the argument types must match what was passed, and afterwards the
 * caller may only end the list.
 */
#include "testhost/recorded_message.h"

#include <cstdio>

#include "testhost/message_catalogue.h"

namespace testhost {

namespace {
constexpr int kNameFieldUnits = 100;
}  // namespace

std::string to_utf8(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      // Two bytes carry 5 and 6 bits: 0x00E9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

std::vector<MessageArgument> decode_arguments(int64_t code, va_list args) {
  std::vector<MessageArgument> decoded;
  for (const char* shape = message_shape(code); *shape != 0; ++shape) {
    switch (*shape) {
      case 'i':
        decoded.emplace_back(va_arg(args, int64_t));
        break;
      case 'd':
        decoded.emplace_back(va_arg(args, double));
        break;
      case 's': {
        // Length and pointer are read in separate statements because their order matters: within
        // one call's argument list the evaluation order would be unspecified.
        const int64_t length = va_arg(args, int64_t);
        const auto* text = va_arg(args, const char16_t*);
        decoded.emplace_back(text != nullptr && length > 0 ? std::u16string(text, static_cast<size_t>(length))
                                                           : std::u16string());
        break;
      }
      case 'n': {
        const auto* field = va_arg(args, const char16_t*);
        // Takes 100 units whatever they hold, so the field needs no terminator, and its padding
        // stays in the argument.
        decoded.emplace_back(field != nullptr ? std::u16string(field, kNameFieldUnits) : std::u16string());
        break;
      }
    }
  }
  return decoded;
}

std::u16string format_wide(const char16_t* format, int64_t length, va_list args) {
  std::u16string out;
  for (int64_t i = 0; format != nullptr && i < length; ++i) {
    // A '%' as the last unit has no conversion after it and is copied as text.
    if (format[i] != u'%' || i + 1 >= length) {
      out.push_back(format[i]);
      continue;
    }
    // Flags, width and precision are honoured; length modifiers are read past
    // (integers are int64 and floating values double whatever they say).
    std::string spec = "%";
    int64_t j = i + 1;
    for (; j < length && std::u16string(u"-+ #0123456789.").find(format[j]) != std::u16string::npos; ++j)
      spec.push_back(static_cast<char>(format[j]));
    while (j < length && std::u16string(u"lhzjtL").find(format[j]) != std::u16string::npos) ++j;
    // The format ended inside a conversion, such as "%-5": the unfinished piece is dropped and no
    // argument is read.
    if (j >= length) break;
    char buffer[512];
    buffer[0] = 0;
    switch (format[j]) {
      case u'%':
        out.push_back(u'%');
        break;
      case u's': {
        const auto* text = va_arg(args, const char16_t*);
        out += text != nullptr ? std::u16string(text) : u"(null)";
        break;
      }
      case u'd':
      case u'i':
      case u'u':
      case u'x':
        // The argument is 64 bits wide, so "%-5d" is handed on as "%-5lld". snprintf cuts the
        // output at 511 characters.
        spec += "ll";
        spec.push_back(static_cast<char>(format[j]));
        std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long long>(va_arg(args, int64_t)));
        break;
      case u'f':
      case u'F':
      case u'g':
      case u'G':
      case u'e':
      case u'E':
        spec.push_back(static_cast<char>(format[j]));
        std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, double));
        break;
      default:
        break;
    }
    // buffer is still empty after %% and %s, which append to out directly, so nothing is added
    // twice.
    for (const char* c = buffer; *c != 0; ++c) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    i = j;
  }
  return out;
}

std::u16string format_wide(const char16_t* format, va_list args) {
  int64_t length = 0;
  while (format != nullptr && format[length] != 0) ++length;
  return format_wide(format, length, args);
}

std::string format_text(const char16_t* format, int64_t length, va_list args) {
  return to_utf8(format_wide(format, length, args));
}

}  // namespace testhost
