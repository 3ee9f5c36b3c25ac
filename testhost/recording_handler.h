// A message handler and an owner that record what the libraries send them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_report.h"
#include "host/message_handler.h"
#include "host/owner.h"
#include "testhost/recorded_message.h"

namespace testhost {

// The host reads levels and codes as 64-bit words holding the sign extension
// of the 32-bit value. In strict mode (the default) every word that is not
// is kept as a breach, for the test to fail on; off, nothing is kept.
class SignExtensionCheck {
 public:
  void set_strict(bool strict);
  // One line per breach: the slot, what was wrong and the word in hex.
  std::vector<std::string> breaches() const;
  void clear_breaches();

 protected:
  void check(const char* slot, const char* what, int64_t word);

 private:
  mutable std::mutex mutex_;
  bool strict_ = true;
  std::vector<std::string> breaches_;
};

// One journal copy asked of the handler (slot 2), with the journal's text at that moment.
struct JournalFlush {
  HostJournal* journal;
  void* worker;
  std::string text;
};

class RecordingHandler : public HostMessageHandler, public SignExtensionCheck {
 public:
  RecordingHandler();

  std::vector<RecordedReport> reports() const;
  std::vector<RecordedText> texts() const;
  // Reports with this code (compared on its low 32 bits).
  std::vector<RecordedReport> reports_with(uint32_t code) const;
  std::vector<RecordedReport> reports_with(HostCode code) const;
  void clear();
  std::vector<JournalFlush> journal_flushes() const;
  // Called on every journal copy before it is recorded, on the copying thread.
  void on_journal_flush(std::function<void(HostJournal*, void*)> hook);
  // Called on every report and every text line before it is recorded, on the
  // reporting thread under the handler's lock (the hook must not call the
  // handler): for a process that must show them before it may end.
  void on_report(std::function<void(const RecordedReport&)> hook);
  void on_text(std::function<void(const RecordedText&)> hook);

 private:
  static int32_t report_slot(HostMessageHandler* handler, int64_t level, int64_t code, ...);
  static int32_t print_text_slot(HostMessageHandler* handler, int64_t level, const char16_t* format,
                                 int64_t length, ...);
  static int32_t flush_journal_slot(HostMessageHandler* handler, HostJournal* journal, void* worker);
  static int64_t get_context_slot(HostMessageHandler* handler);

  mutable std::mutex mutex_;
  std::vector<RecordedReport> reports_;
  std::vector<RecordedText> texts_;
  std::vector<JournalFlush> flushes_;
  std::function<void(HostJournal*, void*)> flush_hook_;
  std::function<void(const RecordedReport&)> report_hook_;
  std::function<void(const RecordedText&)> text_hook_;
};

class RecordingOwner : public HostOwner, public SignExtensionCheck {
 public:
  RecordingOwner();
  std::vector<RecordedReport> reports() const;

 private:
  static int32_t report_slot(HostOwner* owner, int64_t level, int64_t code, va_list args);

  mutable std::mutex mutex_;
  std::vector<RecordedReport> reports_;
};

}  // namespace testhost
