/*
 * Writes fixed-size records through one page buffer at a time. The calls run open, append for each
 * record, then finish, which stores the page count that reading relies on.
 */
#include "community/multilevel/record_file.h"

#include <cstring>
#include <limits>

int32_t RecordFileWriter::open(HostExtension* darse, HostExtension* hobrint, int32_t record_size) {
  *file_ = RecordFile{};
  file_->record_size = record_size;
  int32_t code = LinkPageFile_Create(&file_->paged, darse, hobrint, 0);
  if (code != kStatusOk) return code;
  // The layout names no record size, so the host may pick any page size.
  const int32_t page_size = file_->paged.file->page_size;
  if (page_size < record_size) return kStatusBadArgument;
  file_->paged.page_size = page_size;
  // A page of 4096 bytes holds 170 records of 24 bytes, leaving 16 bytes unused.
  file_->records_per_page = page_size / record_size;
  page_number_ = 1;
  return darse_new_page(file_->paged.file, &page_);
}

int32_t RecordFileWriter::append(const void* record) {
  // A full page is written only when another record arrives, so an exact multiple leaves no empty
  // page behind. The limit check keeps the page number within the int32 cast in finish.
  if (on_page_ == file_->records_per_page) {
    if (page_number_ == std::numeric_limits<int32_t>::max()) return kStatusBadArgument;  // pages are counted in int32
    int32_t code = darse_write_page(file_->paged.file, page_number_);
    if (code == kStatusOk) code = darse_new_page(file_->paged.file, &page_);
    if (code != kStatusOk) return code;
    ++page_number_;
    on_page_ = 0;
  }
  std::memcpy(page_ + static_cast<int64_t>(on_page_) * file_->record_size, record,
              static_cast<size_t>(file_->record_size));
  ++on_page_;
  ++file_->records;
  return kStatusOk;
}

int32_t RecordFileWriter::finish() {
  DarseFile* object = file_->paged.file;
  // The current page is still unwritten at this point, even when it is full.
  const int32_t code = darse_write_page(object, page_number_);
  if (code != kStatusOk) return code;
  file_->paged.pages = static_cast<int32_t>(page_number_);
  return object->close(object, 0, 0);
}

int32_t RecordFile_Delete(RecordFile* file, HostExtension* hobrint) {
  return LinkPageFile_Delete(&file->paged, hobrint);
}
