#include "examples/run_output.h"

#include <cstdint>
#include <cstdio>

#include "testhost/message_catalogue.h"
#include "testhost/report_text.h"

namespace {

std::string hex_code(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
  return text;
}

}  // namespace

std::string code_text(int32_t code) {
  const std::string text = testhost::message_text(code);
  return text.empty() ? hex_code(code) : hex_code(code) + " (" + text + ")";
}

std::string status_text(int32_t status) {
  // Statuses are small numbers; every code has its top bit set, far below them.
  return status < INT16_MIN ? code_text(status) : std::to_string(status);
}

std::string message_line(const testhost::RecordedReport& report) {
  const std::string text = testhost::report_text(report);
  return "message " + hex_code(static_cast<int32_t>(report.code)) + ", " + testhost::level_name(report.level) +
         (text.empty() ? "" : ": " + text);
}

std::string run_code(int32_t code, const testhost::RecordingHandler& handler) {
  return handler.reports_with(static_cast<uint32_t>(code)).empty() ? code_text(code) : hex_code(code);
}

void print_messages(const testhost::RecordingHandler& handler) {
  for (const auto& report : handler.reports()) std::printf("%s\n", message_line(report).c_str());
  for (const auto& text : handler.texts()) std::printf("debug: %s\n", text.text.c_str());
}

void print_times(double cpu, double elapsed) { std::printf("  processor %.3f s, elapsed %.3f s\n", cpu, elapsed); }

void print_result_times(GraphExtEntryTable* table, GraphExtInstance* instance) {
  double cpu = 0.0, elapsed = 0.0;
  if (table->get_ptr_result(instance, 700, &cpu) == 0 && table->get_ptr_result(instance, 701, &elapsed) == 0)
    print_times(cpu, elapsed);
}
