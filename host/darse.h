// The host's paged temporary-file extension "darse". A file object is both a
// table of operations and a record of set-up words that the caller writes
// before it opens the file: bit kDarseOpenWrite or kDarseOpenRead of the mode
// word says how the next open works (read wins when both are set).
#pragma once

#include "host/extension.h"
#include "host/status.h"

constexpr char16_t kDarseName[] = u"darse";

// Set-up words of a file object.
constexpr int32_t kDarseOpenWrite = 2;
constexpr int32_t kDarseOpenRead = 4;
constexpr int32_t kDarseAccessWrite = 2;
constexpr int32_t kDarseAccessRead = 1;
constexpr int32_t kDarseBufferPages = 10;

// First int32 the record size (the largest unit a page must hold), zero after.
struct DarseLayout {
  int32_t record_size;
  uint8_t zero[124];
};
static_assert(sizeof(DarseLayout) == 128);

// Zeroed by the caller but for the page size; receives a writable page buffer.
struct DarseNewPageRequest {
  void* buffer;
  int64_t reserved0;
  int32_t page_size;
  int32_t reserved1;
  int64_t reserved2;
};
static_assert(sizeof(DarseNewPageRequest) == 32);
static_assert(offsetof(DarseNewPageRequest, page_size) == 16);

// Holds the page number; receives the stored page, valid until it is released.
struct DarseReadPageRequest {
  int64_t page_number;
  const void* buffer;
  int64_t reserved[2];
};
static_assert(sizeof(DarseReadPageRequest) == 32);
static_assert(offsetof(DarseReadPageRequest, buffer) == 8);

struct DarseFile;

using DarseFileCallFn = int32_t (*)(DarseFile* file, int64_t zero);
using DarseFileSetNameFn = int32_t (*)(DarseFile* file, const char16_t* name, int64_t length, int64_t zero);
using DarseFileSetLayoutFn = int32_t (*)(DarseFile* file, const DarseLayout* layout, int64_t zero);
using DarseFileNewPageFn = int32_t (*)(DarseFile* file, DarseNewPageRequest* request, int64_t zero);
// Stores the current page buffer under the number.
using DarseFileWritePageFn = int32_t (*)(DarseFile* file, const int64_t* page_number, int64_t zero);
using DarseFileReadPageFn = int32_t (*)(DarseFile* file, DarseReadPageRequest* request, int64_t zero);
using DarseFileReleasePageFn = int32_t (*)(DarseFile* file, const void* buffer, int64_t zero);
// With delete 1 the stored file goes, open or already closed.
using DarseFileCloseFn = int32_t (*)(DarseFile* file, int64_t remove, int64_t zero);

struct DarseFile {
  HostSlot slot0;
  HostSlot slot1;
  DarseFileCallFn destroy;         // 2
  DarseFileSetNameFn set_name;     // 3
  DarseFileCallFn prepare;         // 4
  int32_t access;                  // byte 40: kDarseAccessWrite or kDarseAccessRead
  int32_t share;                   // byte 44: 0 writing, 1 reading
  int32_t create;                  // byte 48: 1 writing, 0 reading
  int32_t reserved52;
  DarseFileSetLayoutFn set_layout;  // 7
  DarseFileCallFn open;             // 8
  int32_t page_size;                // byte 72: the open writer's page size; set to it before reading
  int32_t reserved76;
  DarseFileNewPageFn new_page;           // 10
  DarseFileWritePageFn write_page;       // 11
  DarseFileReadPageFn read_page;         // 12
  DarseFileReleasePageFn release_page;   // 13
  DarseFileCloseFn close;                // 14
  HostSlot slots15_25[11];
  int64_t read_position;           // byte 208: cleared before reading
  HostSlot slots27_28[2];
  int32_t reserved232;
  int32_t buffer_pages;            // byte 236: kDarseBufferPages
  int32_t mode;                    // byte 240: kDarseOpenWrite, kDarseOpenRead
  int32_t reserved244;
};
static_assert(offsetof(DarseFile, destroy) == host_slot_offset(2));
static_assert(offsetof(DarseFile, set_name) == host_slot_offset(3));
static_assert(offsetof(DarseFile, prepare) == host_slot_offset(4));
static_assert(offsetof(DarseFile, access) == 40);
static_assert(offsetof(DarseFile, share) == 44);
static_assert(offsetof(DarseFile, create) == 48);
static_assert(offsetof(DarseFile, set_layout) == host_slot_offset(7));
static_assert(offsetof(DarseFile, open) == host_slot_offset(8));
static_assert(offsetof(DarseFile, page_size) == 72);
static_assert(offsetof(DarseFile, new_page) == host_slot_offset(10));
static_assert(offsetof(DarseFile, write_page) == host_slot_offset(11));
static_assert(offsetof(DarseFile, read_page) == host_slot_offset(12));
static_assert(offsetof(DarseFile, release_page) == host_slot_offset(13));
static_assert(offsetof(DarseFile, close) == host_slot_offset(14));
static_assert(offsetof(DarseFile, read_position) == 208);
static_assert(offsetof(DarseFile, buffer_pages) == 236);
static_assert(offsetof(DarseFile, mode) == 240);
static_assert(sizeof(DarseFile) == 248);

struct DarseExtension;
// A new file object, or null.
using DarseCreateFileFn = DarseFile* (*)(DarseExtension* extension, int64_t zero);

struct DarseExtension {
  HostExtension head;             // 0 to 6
  HostSlot slots7_8[2];
  DarseCreateFileFn create_file;  // 9
};
static_assert(offsetof(DarseExtension, head) == 0);
static_assert(offsetof(DarseExtension, create_file) == host_slot_offset(9));

inline DarseExtension* darse_of(HostExtension* extension) { return reinterpret_cast<DarseExtension*>(extension); }

inline DarseFile* darse_create_file(HostExtension* extension) {
  DarseExtension* darse = darse_of(extension);
  return darse->create_file(darse, 0);
}

// The set-up that makes the next open create the file for writing.
inline void darse_set_up_writing(DarseFile* file) {
  file->mode |= kDarseOpenWrite;
  file->access = kDarseAccessWrite;
  file->share = 0;
  file->create = 1;
  file->buffer_pages = kDarseBufferPages;
}

// The set-up that makes the next open read back what was written with that page size.
inline void darse_set_up_reading(DarseFile* file, int32_t page_size) {
  file->mode |= kDarseOpenRead;
  file->access = kDarseAccessRead;
  file->share = 1;
  file->create = 0;
  file->buffer_pages = kDarseBufferPages;
  file->read_position = 0;
  file->page_size = page_size;
}

// A new page buffer of the file's page size: 0 and the buffer, the code of
// the call, or 0x803fc003 when the call gave no buffer.
inline int32_t darse_new_page(DarseFile* file, unsigned char** buffer) {
  DarseNewPageRequest request{};
  request.page_size = file->page_size;
  *buffer = nullptr;
  const int32_t code = file->new_page(file, &request, 0);
  if (code != kStatusOk) return code;
  if (request.buffer == nullptr) return kStatusBadArgument;
  *buffer = static_cast<unsigned char*>(request.buffer);
  return 0;
}

// Stores the current page buffer under the number.
inline int32_t darse_write_page(DarseFile* file, int64_t number) { return file->write_page(file, &number, 0); }

// The stored page of that number, valid until released: 0 and the buffer,
// the code of the call, or 0x803fc003 when the call gave no buffer.
inline int32_t darse_read_page(DarseFile* file, int64_t number, const unsigned char** buffer) {
  DarseReadPageRequest request{};
  request.page_number = number;
  *buffer = nullptr;
  const int32_t code = file->read_page(file, &request, 0);
  if (code != kStatusOk) return code;
  if (request.buffer == nullptr) return kStatusBadArgument;
  *buffer = static_cast<const unsigned char*>(request.buffer);
  return 0;
}
