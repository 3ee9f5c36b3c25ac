// The stand-in for the host's paged temporary-file extension "darse": files
// live in memory under their names, page by page. A page is as big as the
// configured page size, or as the layout's record size when that is larger.
// Read pages are copies that live until released; write buffers go when
// written, so a stale pointer into either is caught by the address sanitizer.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/darse.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

class DarseStandIn {
 public:
  // Calls are counted on the given counter (shared with "hobrint" for a sweep
  // over a whole protocol), or on one of its own.
  explicit DarseStandIn(CallFaults* faults = nullptr);
  ~DarseStandIn();
  DarseStandIn(const DarseStandIn&) = delete;
  DarseStandIn& operator=(const DarseStandIn&) = delete;

  HostExtension* load();

  static constexpr int32_t kDefaultPageSize = 65536;
  // Read at each open for writing.
  void set_page_size(int32_t bytes);
  // Breaks the promise to callers: pages of exactly this size whatever the
  // record size (0: off). For testing that callers check the page size.
  void force_page_size(int32_t bytes);
  // A failing call answers its code and changes nothing, but for calls that
  // give something back (close, destroy, page release), which still do it;
  // a failing file creation answers null.
  CallFaults& faults() { return *faults_; }

  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  int64_t live_file_objects() const;
  // File objects made so far.
  int64_t file_objects_made() const;
  // Stored files, closed or open.
  int64_t live_files() const;
  // Read pages not yet released.
  int64_t live_pages() const;
  int64_t pages_written() const;
  int64_t pages_read() const;

 private:
  struct StoredFile {
    std::vector<std::vector<unsigned char>> pages;
    int32_t page_size = 0;
    bool writing = false;
  };
  struct FileObject;
  class FileCall;

  // The live file object; null after a misuse.
  static FileObject* object_of(DarseFile* file, const char* call);
  bool injected(int32_t* code) { return faults_->next_call_fails(code); }

  static DarseFile* create_file_slot(DarseExtension* extension, int64_t zero);
  static int32_t destroy_slot(DarseFile* file, int64_t zero);
  static int32_t set_name_slot(DarseFile* file, const char16_t* name, int64_t length, int64_t zero);
  static int32_t prepare_slot(DarseFile* file, int64_t zero);
  static int32_t set_layout_slot(DarseFile* file, const DarseLayout* layout, int64_t zero);
  static int32_t open_slot(DarseFile* file, int64_t zero);
  static int32_t new_page_slot(DarseFile* file, DarseNewPageRequest* request, int64_t zero);
  static int32_t write_page_slot(DarseFile* file, const int64_t* page_number, int64_t zero);
  static int32_t read_page_slot(DarseFile* file, DarseReadPageRequest* request, int64_t zero);
  static int32_t release_page_slot(DarseFile* file, const void* buffer, int64_t zero);
  static int32_t close_slot(DarseFile* file, int64_t remove, int64_t zero);

  int32_t open_for_writing(FileObject* object);
  int32_t open_for_reading(FileObject* object);
  void close_locked(FileObject* object, bool remove);

  ExtensionHandles handles_;
  CallFaults own_faults_;
  CallFaults* faults_;
  mutable std::mutex mutex_;
  int32_t page_size_ = kDefaultPageSize;
  int32_t forced_page_size_ = 0;
  std::map<std::u16string, StoredFile> store_;
  std::vector<FileObject*> objects_;  // destroyed ones stay until the stand-in goes
  int64_t live_objects_ = 0;
  std::unordered_map<const void*, FileObject*> read_pages_;
  int64_t pages_written_ = 0;
  int64_t pages_read_ = 0;
};

}  // namespace testhost
