/*
 * Receives host messages through static slot functions and stores them for a test to read back.
 * Each constructor puts its slots into the function pointers of the host structure; the report and
 * text slots cast that structure back to the recorder, check the words' sign extension, decode the
 * arguments and append the record under the recorder's mutex. Readers return copies taken under
 * that mutex, so a test can walk them while other threads report. The breaches have a mutex of
 * their own.
 */
#include "testhost/recording_handler.h"

#include <cinttypes>
#include <cstdio>

#include "testhost/fake_sync.h"

namespace testhost {

void SignExtensionCheck::set_strict(bool strict) {
  std::lock_guard<std::mutex> lock(mutex_);
  strict_ = strict;
}

std::vector<std::string> SignExtensionCheck::breaches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return breaches_;
}

void SignExtensionCheck::clear_breaches() {
  std::lock_guard<std::mutex> lock(mutex_);
  breaches_.clear();
}

// Only notes the breach; the slots go on and record the message either way. Code 0x82fff0e4 passes
// as 0xffffffff82fff0e4 and is a breach as 0x0000000082fff0e4.
void SignExtensionCheck::check(const char* slot, const char* what, int64_t word) {
  if (is_sign_extended(word)) return;
  char line[96];
  std::snprintf(line, sizeof line, "%s: %s 0x%016" PRIx64 " is not sign-extended", slot, what,
                static_cast<uint64_t>(word));
  std::lock_guard<std::mutex> lock(mutex_);
  if (strict_) breaches_.emplace_back(line);
}

RecordingHandler::RecordingHandler() : HostMessageHandler{} {
  report = report_slot;
  print_text = print_text_slot;
  flush_journal = flush_journal_slot;
  get_context = get_context_slot;
}

std::vector<RecordedReport> RecordingHandler::reports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

std::vector<RecordedText> RecordingHandler::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_;
}

std::vector<RecordedReport> RecordingHandler::reports_with(uint32_t code) const {
  std::vector<RecordedReport> found;
  // Filters a copy, so the mutex is not held during the search.
  for (const auto& report : reports())
    if (report.code == code) found.push_back(report);
  return found;
}

std::vector<RecordedReport> RecordingHandler::reports_with(HostCode code) const {
  return reports_with(static_cast<uint32_t>(code.status()));
}

// The hooks and the sign-extension breaches stay; clear_breaches drops the latter.
void RecordingHandler::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  reports_.clear();
  texts_.clear();
  flushes_.clear();
}

std::vector<JournalFlush> RecordingHandler::journal_flushes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushes_;
}

void RecordingHandler::on_journal_flush(std::function<void(HostJournal*, void*)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  flush_hook_ = std::move(hook);
}

void RecordingHandler::on_report(std::function<void(const RecordedReport&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  report_hook_ = std::move(hook);
}

void RecordingHandler::on_text(std::function<void(const RecordedText&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_hook_ = std::move(hook);
}

int32_t RecordingHandler::report_slot(HostMessageHandler* handler, int64_t level, int64_t code, ...) {
  auto* self = static_cast<RecordingHandler*>(handler);
  self->check("handler report", "level", level);
  self->check("handler report", "code", code);
  va_list args;
  va_start(args, code);
  // The arguments must be decoded before va_end, and this is done before the lock is taken. code
  // is cut to 32 bits for comparing, while code_word keeps what arrived.
  RecordedReport report{level, static_cast<uint32_t>(code), code, decode_arguments(code, args)};
  va_end(args);
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (self->report_hook_) self->report_hook_(report);
  self->reports_.push_back(std::move(report));
  return 0;
}

int32_t RecordingHandler::print_text_slot(HostMessageHandler* handler, int64_t level, const char16_t* format,
                                          int64_t length, ...) {
  auto* self = static_cast<RecordingHandler*>(handler);
  self->check("handler text", "level", level);
  va_list args;
  va_start(args, length);
  // length bounds the format, so it need not end in a zero unit.
  RecordedText text{level, format_text(format, length, args)};
  va_end(args);
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (self->text_hook_) self->text_hook_(text);
  self->texts_.push_back(std::move(text));
  return 0;
}

int32_t RecordingHandler::flush_journal_slot(HostMessageHandler* handler, HostJournal* journal, void* worker) {
  auto* self = static_cast<RecordingHandler*>(handler);
  std::function<void(HostJournal*, void*)> hook;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // The hook is copied out and called without the lock, so unlike the report and text hooks it
    // may call this handler, and it can block without holding up other threads' reports.
    hook = self->flush_hook_;
  }
  if (hook) hook(journal, worker);
  // The text is read after the hook has returned, so a change the hook makes to the journal is
  // recorded. A null journal gives an empty text.
  JournalFlush flush{journal, worker, journal != nullptr ? FakeJournal::of(journal)->text() : std::string()};
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->flushes_.push_back(std::move(flush));
  return 0;
}

int64_t RecordingHandler::get_context_slot(HostMessageHandler*) { return 0; }

RecordingOwner::RecordingOwner() : HostOwner{} { report = report_slot; }

std::vector<RecordedReport> RecordingOwner::reports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

// Takes a va_list the caller has already started, so unlike the handler's slot it calls neither
// va_start nor va_end.
int32_t RecordingOwner::report_slot(HostOwner* owner, int64_t level, int64_t code, va_list args) {
  auto* self = static_cast<RecordingOwner*>(owner);
  self->check("owner report", "level", level);
  self->check("owner report", "code", code);
  RecordedReport report{level, static_cast<uint32_t>(code), code, decode_arguments(code, args)};
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->reports_.push_back(std::move(report));
  return 0;
}

}  // namespace testhost
