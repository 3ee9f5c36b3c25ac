/*
 * Renders a recorded report by walking its catalogue text and putting each argument, printed by
 * argument_text according to its type, where its %N stands.
 */
#include "testhost/report_text.h"

#include <cstdio>

#include "testhost/message_catalogue.h"

namespace testhost {

namespace {

std::string argument_text(const MessageArgument& argument) {
  if (const auto* integer = std::get_if<int64_t>(&argument)) return std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&argument)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", *real);
    return text;
  }
  std::string text = to_utf8(std::get<std::u16string>(argument));
  // Name fields are fixed-width: the name, then blanks or zero units.
  text = text.substr(0, text.find('\0'));
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves
  // an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

std::string report_text(const RecordedReport& report) {
  std::string out;
  for (const char* c = message_text(report.code); *c != 0; ++c) {
    // "%2" gives index 1. Without such an argument the '%' and the digit are copied as they stand;
    // a '%' at the end just sees the terminating zero here.
    const size_t index = static_cast<size_t>(c[1] - '1');
    if (c[0] == '%' && c[1] >= '1' && c[1] <= '9' && index < report.arguments.size()) {
      out += argument_text(report.arguments[index]);
      ++c;
    } else {
      out.push_back(*c);
    }
  }
  return out;
}

std::string level_name(int64_t level) {
  switch (level) {
    case 2:
      return "note";
    case 3:
      return "warning";
    case 4:
      return "error";
    case 100:
      return "table header";
    case 101:
      return "table row";
    default:
      return "level " + std::to_string(level);
  }
}

}  // namespace testhost
