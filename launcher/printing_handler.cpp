/*
 * Prints a run's messages to stderr through a table of C-style slots. The constructor points the
 * slots at static functions, and each printing slot casts the handler it receives back to
 * PrintingHandler to find the rank. The variable arguments are turned into text before anything is
 * printed, and the slots answer 0.
 */
#include "launcher/printing_handler.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "testhost/recorded_message.h"
#include "testhost/report_text.h"

namespace launcher {

// The base is initialised with empty braces before the slots are assigned, so a member not set
// here does not start with an indeterminate value.
PrintingHandler::PrintingHandler(int32_t rank) : HostMessageHandler{}, rank_(rank) {
  report = report_slot;
  print_text = print_text_slot;
  flush_journal = flush_journal_slot;
  get_context = get_context_slot;
}

int32_t PrintingHandler::report_slot(HostMessageHandler* handler, int64_t level, int64_t code, ...) {
  const auto* self = static_cast<PrintingHandler*>(handler);
  va_list args;
  va_start(args, code);
  // The record takes the code both cut to 32 bits and whole: -2143305725, for example, cut this
  // way is 0x803fc003. The arguments must be decoded before va_end.
  const testhost::RecordedReport report{level, static_cast<uint32_t>(code), code,
                                        testhost::decode_arguments(code, args)};
  va_end(args);
  const std::string text = testhost::report_text(report);
  std::fprintf(stderr, "rank %d: message 0x%08x level %lld%s%s\n", self->rank_, report.code,
               static_cast<long long>(level), text.empty() ? "" : ": ", text.c_str());
  return 0;
}

int32_t PrintingHandler::print_text_slot(HostMessageHandler* handler, int64_t, const char16_t* format,
                                         int64_t length, ...) {
  const auto* self = static_cast<PrintingHandler*>(handler);
  va_list args;
  va_start(args, length);
  const std::string text = testhost::format_text(format, length, args);
  va_end(args);
  std::fprintf(stderr, "rank %d: %s\n", self->rank_, text.c_str());
  return 0;
}

// The engine's debug journal is for a host that keeps one; the launcher keeps none.
int32_t PrintingHandler::flush_journal_slot(HostMessageHandler*, HostJournal*, void*) { return 0; }

int64_t PrintingHandler::get_context_slot(HostMessageHandler*) { return 0; }

}  // namespace launcher
