/*
 * Turns recorded messages and run times into printed lines shared by the run commands. Reports and
 * debug texts come from the handler, times from the caller or from the instance's results.
 */
#include "examples/run_output.h"

#include <cstdint>
#include <cstdio>

#include "testhost/code_text.h"
#include "testhost/report_text.h"

// The colon is added only when there is a text, so a code without one ends after its level.
std::string message_line(const testhost::RecordedReport& report) {
  const std::string text = testhost::report_text(report);
  return "message " + testhost::hex_code(static_cast<int32_t>(report.code)) + ", " +
         testhost::level_name(report.level) + (text.empty() ? "" : ": " + text);
}

void print_messages(const testhost::RecordingHandler& handler) {
  // Reports and debug texts are held in separate lists, so the output does not show how they
  // interleaved.
  for (const auto& report : handler.reports()) std::printf("%s\n", message_line(report).c_str());
  for (const auto& text : handler.texts()) std::printf("debug: %s\n", text.text.c_str());
}

void print_times(double cpu, double elapsed) { std::printf("  processor %.3f s, elapsed %.3f s\n", cpu, elapsed); }

void print_result_times(GraphExtEntryTable* table, GraphExtInstance* instance) {
  double cpu = 0.0, elapsed = 0.0;
  // Both calls must return 0, so a lone time is never printed beside a made-up zero.
  if (table->get_ptr_result(instance, 700, &cpu) == 0 && table->get_ptr_result(instance, 701, &elapsed) == 0)
    print_times(cpu, elapsed);
}
