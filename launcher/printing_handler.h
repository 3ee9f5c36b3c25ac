// The launcher's message handler: every report and text line a process's
// run hands it goes to stderr at once, "rank R: " first, so that what a
// process says before the grid is aborted is not lost with it. Reports read
// "message 0x........ level L", then the stand-in catalogue's text.
#pragma once

#include <cstdint>

#include "host/message_handler.h"

namespace launcher {

class PrintingHandler : public HostMessageHandler {
 public:
  explicit PrintingHandler(int32_t rank);

 private:
  static int32_t report_slot(HostMessageHandler* handler, int64_t level, int64_t code, ...);
  static int32_t print_text_slot(HostMessageHandler* handler, int64_t level, const char16_t* format,
                                 int64_t length, ...);
  static int32_t flush_journal_slot(HostMessageHandler* handler, HostJournal* journal, void* worker);
  static int64_t get_context_slot(HostMessageHandler* handler);

  int32_t rank_;
};

}  // namespace launcher
