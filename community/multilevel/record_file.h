// Temporary paged files of fixed-size records, through which the file-backed
// second phase passes a problem's community records and aggregated links.
// Every page is filled from its start with floor(page size / record size)
// records; pages are numbered from 1 and the last holds the rest (none after
// an exact multiple; one empty page when there is no record at all).
#pragma once

#include <cstdint>

#include "community/state/link_page_file.h"
#include "host/darse.h"
#include "host/status.h"

struct HostExtension;

struct RecordFile {
  LinkPageFile paged;  // name, file object, page count and page size
  int32_t record_size;
  int32_t records_per_page;
  int64_t records;
};

// Writes records in order into a new file.
class RecordFileWriter {
 public:
  explicit RecordFileWriter(RecordFile* file) : file_(file) {}

  // Creates the file (record size 0 in its layout) and takes its first page:
  // 0, the code of a failing host call, or 0x803fc003 when no file object
  // comes or its page size cannot hold one record.
  int32_t open(HostExtension* darse, HostExtension* hobrint, int32_t record_size);
  // Copies one record in, writing the page first when it is full.
  int32_t append(const void* record);
  // Writes the last page and closes the file without deleting it.
  int32_t finish();

 private:
  RecordFile* file_;
  unsigned char* page_ = nullptr;
  int64_t page_number_ = 0;
  int32_t on_page_ = 0;
};

// Opens the written file for reading and gives each record's bytes to
// take(const unsigned char*) in order, one page held at a time: 0 or the
// code of a failing host call.
template <typename Take>
int32_t RecordFile_ReadAll(RecordFile* file, Take&& take) {
  int32_t code = LinkPageFile_OpenForReading(&file->paged);
  DarseFile* object = file->paged.file;
  int64_t left = file->records;
  for (int64_t p = 1; p <= file->paged.pages && code == kStatusOk; ++p) {
    const unsigned char* page = nullptr;
    code = darse_read_page(object, p, &page);
    if (code != kStatusOk) break;
    const int64_t on_page = left < file->records_per_page ? left : file->records_per_page;
    for (int64_t r = 0; r < on_page; ++r) take(page + r * file->record_size);
    left -= on_page;
    code = object->release_page(object, page, 0);
  }
  return code;
}

// Closes the file with deletion, destroys it and frees its name, as far as
// they exist: the first failing code, or 0.
int32_t RecordFile_Delete(RecordFile* file, HostExtension* hobrint);
