/*
 * Opens one store and one cursor per worker and tears them down again, also after an open that
 * stopped halfway.
 */
#include "commlib/base/row_stores.h"

#include "host/status.h"

int32_t RowStores_Open(HostExtension* yomra, CommWorker* workers, int32_t count, int32_t row_width) {
  YomraExtension* extension = yomra_of(yomra);
  const YomraCursorSpec spec{row_width, kYomraRowsPerBlock, kYomraFixedRows};
  for (int32_t k = 0; k < count; ++k) {
    CommWorker& worker = workers[k];
    auto* store = extension->open_store(extension);
    if (store == nullptr) return kStatusOutOfMemory;
    // Recorded before the cursor is opened, so RowStores_Close still finds this store if that
    // fails.
    worker.input_reader = store;
    YomraCursor* cursor = store->open_cursor(store, &spec);
    if (cursor == nullptr) return kStatusOutOfMemory;
    worker.reader_context = cursor;
  }
  return kStatusOk;
}

void RowStores_Close(CommWorker* workers, int32_t count) {
  if (workers == nullptr) return;
  for (int32_t k = 0; k < count; ++k) {
    auto* store = static_cast<YomraStore*>(workers[k].input_reader);
    if (store != nullptr) store->close(store);
    // Cleared so that a second close skips this record.
    workers[k].input_reader = nullptr;
    workers[k].reader_context = nullptr;
  }
}
