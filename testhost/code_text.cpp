#include "testhost/code_text.h"

#include <cstdio>

#include "testhost/message_catalogue.h"

namespace testhost {

std::string hex_code(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
  return text;
}

std::string code_text(int32_t code) {
  const std::string text = message_text(code);
  return text.empty() ? hex_code(code) : hex_code(code) + " (" + text + ")";
}

std::string status_text(int32_t status) {
  // Statuses are small numbers; every code has its top bit set, far below them.
  return status < INT16_MIN ? code_text(status) : std::to_string(status);
}

std::string run_code(int32_t code, const RecordingHandler& handler) {
  return handler.reports_with(static_cast<uint32_t>(code)).empty() ? code_text(code) : hex_code(code);
}

}  // namespace testhost
