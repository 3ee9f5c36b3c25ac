// A message handler and an owner that record what the libraries send them.
#pragma once

#include <mutex>
#include <vector>

#include "host/message_handler.h"
#include "host/owner.h"
#include "testhost/recorded_message.h"

namespace testhost {

class RecordingHandler : public HostMessageHandler {
 public:
  RecordingHandler();

  std::vector<RecordedReport> reports() const;
  std::vector<RecordedText> texts() const;
  // Reports with this code.
  std::vector<RecordedReport> reports_with(uint32_t code) const;
  void clear();

 private:
  static int32_t report_slot(HostMessageHandler* handler, int64_t level, int64_t code, ...);
  static int32_t print_text_slot(HostMessageHandler* handler, int64_t level, const char16_t* format,
                                 int64_t length, ...);
  static int32_t flush_journal_slot(HostMessageHandler* handler, HostJournal* journal, void* worker);
  static int64_t get_context_slot(HostMessageHandler* handler);

  mutable std::mutex mutex_;
  std::vector<RecordedReport> reports_;
  std::vector<RecordedText> texts_;
};

class RecordingOwner : public HostOwner {
 public:
  RecordingOwner();
  std::vector<RecordedReport> reports() const;

 private:
  static int32_t report_slot(HostOwner* owner, int64_t level, int64_t code, va_list args);

  mutable std::mutex mutex_;
  std::vector<RecordedReport> reports_;
};

}  // namespace testhost
