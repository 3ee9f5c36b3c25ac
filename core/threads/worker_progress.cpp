/*
 * Turns the workers' done counts into one progress table row. The report callback drops the number
 * it is handed and passes its record on; the report then sums the counts, adds the items done
 * beforehand and sends the row, all under the run lock when there is one. The row sender takes no
 * lock itself.
 */
#include "core/threads/worker_progress.h"

#include "host/host_sync.h"
#include "core/threads/stopwatch.h"
#include "host/wide_str.h"
#include "core/threads/worker_run.h"
#include "core/settings/ext_settings.h"

namespace {
constexpr int32_t kProgressPrintLevel = 2;
}  // namespace

void ProgressName_Fill(char16_t* field, const char16_t* name) {
  // Spaces go in first, so a name of 5 units keeps 95 spaces behind it and a null name leaves the
  // field blank.
  WideStr_Fill(field, u' ', kProgressNameUnits);
  for (int32_t i = 0; name != nullptr && name[i] != 0 && i < kProgressNameUnits; ++i) field[i] = name[i];
}

// The division drops the fraction: 2 of 3 items read 66.
void WorkerProgress_SendRow(GraphExtSettings* settings, HostCode code, const char16_t* name, int64_t done,
                            int64_t total, Stopwatch* stopwatch, int64_t empty_percent) {
  HostMessageHandler* handler = settings != nullptr ? settings->message_handler : nullptr;
  if (handler == nullptr) return;
  // 64-bit so that large runs cannot overflow.
  const int64_t percent = total > 0 ? done * 100 / total : empty_percent;
  const double cpu = Stopwatch_CpuSeconds(stopwatch);
  const double real = Stopwatch_RealSeconds(stopwatch);
  host_report(handler, kLevelTableRow, code, name, done, percent, cpu, real);
}

void WorkerProgress_Report(void* context, int64_t) { WorkerProgress_ReportDone(static_cast<WorkerProgress*>(context)); }

int64_t WorkerProgress_ReportDone(WorkerProgress* progress) {
  if (progress->print_level < kProgressPrintLevel) return -1;
  if (progress->needs_stopwatch != 0 && progress->stopwatch == nullptr) return -1;
  if (progress->run_lock != nullptr && host_lock_acquire(progress->run_lock) != 0) return -1;
  // Set after the lock is obtained and cleared before its release, so a refused lock leaves the
  // flag untouched.
  if (progress->lock_held != nullptr) *progress->lock_held = 1;
  const int64_t done = progress->done_before + Workers_DoneSum(progress->workers, progress->count);
  WorkerProgress_SendRow(progress->settings, progress->row_code, progress->name, done, progress->total,
                         progress->stopwatch, progress->empty_reads_zero != 0 ? 0 : kEmptyRunComplete);
  if (progress->lock_held != nullptr) *progress->lock_held = 0;
  if (progress->run_lock != nullptr) host_lock_release(progress->run_lock);
  return done;
}
