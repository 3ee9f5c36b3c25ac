#include "testhost/extensions/files/darse_stand_in.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr uint64_t kFileMark = 0x656c6966647264ULL;  // "drdfile"
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr unsigned char kPoison = 0xA5;  // a page buffer's unwritten bytes must not read as zeros
constexpr char kExtension[] = "darse";

int32_t misuse(const std::string& what) {
  record_misuse("darse: " + what);
  return kBadArgument;
}

}  // namespace

// The value none must stay zero: a new FileObject starts zeroed, and that has to mean closed.
enum class OpenAs { none, writing, reading };

// Derives from DarseFile so that the pointer a caller holds can be cast back to it. The field
// current is null unless a page was taken and not yet written, and record_size sets the least page
// size at an open for writing, unless a size is forced.
struct DarseStandIn::FileObject : DarseFile {
  uint64_t mark;
  DarseStandIn* owner;
  bool destroyed;
  std::u16string name;
  bool prepared;
  bool laid_out;
  int32_t record_size;
  OpenAs state;
  unsigned char* current;  // the page buffer being filled
};

// One call on a file object: the object checked, the stand-in locked and the
// call counted against the injected failures.
class DarseStandIn::FileCall {
 public:
  // The object is checked first because the mutex is reached through its owner; a call on a bad
  // object therefore draws no injected failure. The lock lasts until the slot returns, so slots
  // must not call the public getters or setters, which lock the same non-recursive mutex.
  FileCall(DarseFile* file, const char* name) : object_(object_of(file, name)) {
    if (object_ == nullptr) return;
    lock_ = std::unique_lock<std::mutex>(object_->owner->mutex_);
    failing_ = object_->owner->injected(&code_);
  }
  FileObject* object() const { return object_; }  // null after a misuse
  // Valid only once object() was found not null.
  DarseStandIn* self() const { return object_->owner; }
  bool failing() const { return failing_; }
  int32_t code() const { return code_; }

 private:
  FileObject* object_;
  std::unique_lock<std::mutex> lock_;
  bool failing_ = false;
  int32_t code_ = 0;
};

DarseStandIn::DarseStandIn(CallFaults* faults)
    : handles_(this, kExtension), faults_(faults != nullptr ? faults : &own_faults_) {}

// Frees what callers left behind: pages never released, buffers never written and the file objects
// themselves, destroyed or not.
DarseStandIn::~DarseStandIn() {
  for (auto& [page, object] : read_pages_) std::free(const_cast<void*>(page));
  for (FileObject* object : objects_) {
    std::free(object->current);
    delete object;
  }
}

HostExtension* DarseStandIn::load() {
  HostExtension* table = handles_.load(sizeof(DarseExtension));
  if (table != nullptr) darse_of(table)->create_file = create_file_slot;
  return table;
}

void DarseStandIn::set_page_size(int32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  page_size_ = bytes;
}

void DarseStandIn::force_page_size(int32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  forced_page_size_ = bytes;
}

int64_t DarseStandIn::live_file_objects() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_objects_;
}

// Counts destroyed objects too, since objects_ never shrinks.
int64_t DarseStandIn::file_objects_made() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(objects_.size());
}

// A file stays counted after a plain close; only a close with remove takes it out of the store.
int64_t DarseStandIn::live_files() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(store_.size());
}

int64_t DarseStandIn::live_pages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(read_pages_.size());
}

int64_t DarseStandIn::pages_written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pages_written_;
}

int64_t DarseStandIn::pages_read() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pages_read_;
}

DarseStandIn::FileObject* DarseStandIn::object_of(DarseFile* file, const char* call) {
  auto* object = static_cast<FileObject*>(file);
  // The mark comes first, as the destroyed flag has a meaning only in a real file object.
  // Destroying leaves the mark in place, so a late call is reported as one on a destroyed object,
  // not a foreign one.
  if (object == nullptr || object->mark != kFileMark) {
    misuse(std::string(call) + " on something that is not a file object");
    return nullptr;
  }
  if (object->destroyed) {
    misuse(std::string(call) + " on a destroyed file object");
    return nullptr;
  }
  return object;
}

DarseFile* DarseStandIn::create_file_slot(DarseExtension* extension, int64_t zero) {
  auto* self = static_cast<DarseStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(self->mutex_);
  int32_t code = 0;
  // Drawn before the argument is checked, so an injected failure records no misuse and makes no
  // object.
  if (self->injected(&code)) return nullptr;
  if (zero != 0) {
    misuse("create file with a non-zero argument");
    return nullptr;
  }
  auto* object = new FileObject{};
  object->destroy = destroy_slot;
  object->set_name = set_name_slot;
  object->prepare = prepare_slot;
  object->set_layout = set_layout_slot;
  object->open = open_slot;
  object->new_page = new_page_slot;
  object->write_page = write_page_slot;
  object->read_page = read_page_slot;
  object->release_page = release_page_slot;
  object->close = close_slot;
  object->mark = kFileMark;
  object->owner = self;
  self->objects_.push_back(object);
  ++self->live_objects_;
  return object;
}

int32_t DarseStandIn::destroy_slot(DarseFile* file, int64_t zero) {
  FileCall call(file, "destroy");
  if (call.object() == nullptr) return kBadArgument;
  FileObject* object = call.object();
  DarseStandIn* self = call.self();
  if (object->state != OpenAs::none) {
    misuse("destroy of an open file");
    // Closes without removing: the stored file stays, and its writing flag is cleared so that the
    // name can be opened again.
    self->close_locked(object, false);
  }
  object->destroyed = true;
  --self->live_objects_;
  if (call.failing()) return call.code();
  return zero == 0 ? 0 : misuse("destroy with a non-zero argument");
}

int32_t DarseStandIn::set_name_slot(DarseFile* file, const char16_t* name, int64_t length, int64_t zero) {
  FileCall call(file, "set name");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  // The length counts char16_t units and needs no terminator. An empty name stands for "not named
  // yet" in the later checks, which is why a length of zero is refused.
  if (name == nullptr || length <= 0 || zero != 0) return misuse("set name without a name");
  if (!object->name.empty()) return misuse("second name for a file object");
  object->name.assign(name, static_cast<size_t>(length));
  return 0;
}

int32_t DarseStandIn::prepare_slot(DarseFile* file, int64_t zero) {
  FileCall call(file, "prepare");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  if (zero != 0 || object->name.empty()) return misuse("prepare before a name");
  object->prepared = true;
  return 0;
}

int32_t DarseStandIn::set_layout_slot(DarseFile* file, const DarseLayout* layout, int64_t zero) {
  FileCall call(file, "set layout");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  if (zero != 0 || !object->prepared) return misuse("layout before prepare");
  // A record size of 0 is accepted and leaves the configured page size in force.
  if (layout == nullptr || layout->record_size < 0 ||
      std::any_of(std::begin(layout->zero), std::end(layout->zero), [](uint8_t b) { return b != 0; }))
    return misuse("layout record not a record size followed by zeros");
  object->record_size = layout->record_size;
  object->laid_out = true;
  return 0;
}

int32_t DarseStandIn::open_slot(DarseFile* file, int64_t zero) {
  FileCall call(file, "open");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  DarseStandIn* self = call.self();
  // Closing does not clear laid_out, so a closed object can be opened again without repeating
  // name, prepare and layout.
  if (zero != 0 || !object->laid_out) return misuse("open before the layout");
  if (object->state != OpenAs::none) return misuse("open of an open file");
  // The read bit is tested first, so a mode with both bits set opens for reading.
  if ((object->mode & kDarseOpenRead) != 0) return self->open_for_reading(object);
  if ((object->mode & kDarseOpenWrite) != 0) return self->open_for_writing(object);
  return misuse("open with neither the write nor the read set-up");
}

int32_t DarseStandIn::open_for_writing(FileObject* object) {
  if (object->access != kDarseAccessWrite || object->share != 0 || object->create != 1 ||
      object->buffer_pages != kDarseBufferPages)
    return misuse("write set-up words not as agreed");
  // Makes an empty entry for a new name. A closed file of that name is emptied below, so its old
  // pages are lost and numbering starts again at 1.
  StoredFile& stored = store_[object->name];
  if (stored.writing) return misuse("second writer of one name");
  // With the default 65536, a record size of 100 gives pages of 65536 and one of 70000 gives
  // 70000; a forced size of 4096 wins over both.
  const int32_t page_size = forced_page_size_ != 0 ? forced_page_size_ : std::max(page_size_, object->record_size);
  stored = StoredFile{};
  stored.page_size = page_size;
  stored.writing = true;
  // Tells the caller the size in force; each new-page request must repeat it.
  object->page_size = page_size;
  object->state = OpenAs::writing;
  return 0;
}

int32_t DarseStandIn::open_for_reading(FileObject* object) {
  if (object->access != kDarseAccessRead || object->share != 1 || object->create != 0 ||
      object->buffer_pages != kDarseBufferPages || object->read_position != 0)
    return misuse("read set-up words not as agreed");
  auto it = store_.find(object->name);
  if (it == store_.end() || it->second.writing) return misuse("read of a file that is not written");
  // The page size is not filled in for a reader: a caller that reads through a second file object
  // must carry over the size the writer was given.
  if (object->page_size != it->second.page_size) return misuse("read with another page size than written");
  object->state = OpenAs::reading;
  return 0;
}

int32_t DarseStandIn::new_page_slot(DarseFile* file, DarseNewPageRequest* request, int64_t zero) {
  FileCall call(file, "new page");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  if (zero != 0 || object->state != OpenAs::writing) return misuse("new page of a file not open for writing");
  if (request == nullptr || request->buffer != nullptr || request->reserved0 != 0 || request->reserved1 != 0 ||
      request->reserved2 != 0 || request->page_size != object->page_size)
    return misuse("new-page request not zeroed or not of the page size");
  // Recorded as a misuse, yet the call goes on: the unwritten page is dropped and a fresh one
  // handed out.
  if (object->current != nullptr) {
    misuse("new page while the last one was never written");
    std::free(object->current);
  }
  object->current = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(object->page_size)));
  if (object->current == nullptr) return static_cast<int32_t>(0x803fc002u);
  std::memset(object->current, kPoison, static_cast<size_t>(object->page_size));
  request->buffer = object->current;
  return 0;
}

int32_t DarseStandIn::write_page_slot(DarseFile* file, const int64_t* page_number, int64_t zero) {
  FileCall call(file, "write page");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  DarseStandIn* self = call.self();
  if (zero != 0 || object->state != OpenAs::writing || object->current == nullptr)
    return misuse("write page without a page taken");
  auto stored_it = self->store_.find(object->name);
  // Another file object of the same name can have removed the file by its close.
  if (stored_it == self->store_.end()) return misuse("write page of a file deleted while open");
  StoredFile& stored = stored_it->second;
  // Only the next number is accepted: 1 for an empty file, 4 after three pages. On a refusal the
  // buffer stays with the object, so a write with the right number can still follow.
  if (page_number == nullptr || *page_number != static_cast<int64_t>(stored.pages.size()) + 1)
    return misuse("pages not written in order from 1");
  stored.pages.emplace_back(object->current, object->current + object->page_size);
  std::free(object->current);
  object->current = nullptr;
  ++self->pages_written_;
  return 0;
}

int32_t DarseStandIn::read_page_slot(DarseFile* file, DarseReadPageRequest* request, int64_t zero) {
  FileCall call(file, "read page");
  if (call.object() == nullptr) return kBadArgument;
  if (call.failing()) return call.code();
  FileObject* object = call.object();
  DarseStandIn* self = call.self();
  if (zero != 0 || object->state != OpenAs::reading) return misuse("read page of a file not open for reading");
  auto stored_it = self->store_.find(object->name);
  if (stored_it == self->store_.end()) return misuse("read page of a file deleted while open");
  const StoredFile& stored = stored_it->second;
  if (request == nullptr || request->page_number < 1 ||
      request->page_number > static_cast<int64_t>(stored.pages.size()))
    return misuse("read of a page that was not written");
  // Page numbers start at 1 and the vector at 0, so page 1 is pages[0].
  const std::vector<unsigned char>& page = stored.pages[static_cast<size_t>(request->page_number - 1)];
  void* copy = std::malloc(page.size());
  if (copy == nullptr) return static_cast<int32_t>(0x803fc002u);
  std::memcpy(copy, page.data(), page.size());
  // Reading one page twice gives two buffers, and each needs its own release. The object is kept
  // as the giver, the only one that may take the buffer back.
  self->read_pages_[copy] = object;
  ++self->pages_read_;
  request->buffer = copy;
  return 0;
}

int32_t DarseStandIn::release_page_slot(DarseFile* file, const void* buffer, int64_t zero) {
  FileCall call(file, "release page");
  if (call.object() == nullptr) return kBadArgument;
  FileObject* object = call.object();
  DarseStandIn* self = call.self();
  // The buffer is looked up by address, so an unknown or already released one is never passed to
  // free. The open state is not tested: pages may also be released after close.
  auto it = self->read_pages_.find(buffer);
  if (it == self->read_pages_.end() || it->second != object) return misuse("release of a page this file did not give");
  std::free(const_cast<void*>(buffer));
  self->read_pages_.erase(it);
  if (call.failing()) return call.code();
  return zero == 0 ? 0 : misuse("release page with a non-zero argument");
}

int32_t DarseStandIn::close_slot(DarseFile* file, int64_t remove, int64_t zero) {
  FileCall call(file, "close");
  if (call.object() == nullptr) return kBadArgument;
  FileObject* object = call.object();
  DarseStandIn* self = call.self();
  // Wrong arguments leave the file open. The state is not tested, so closing a file that is not
  // open succeeds, and with remove set it still deletes the stored file of that name.
  if ((remove != 0 && remove != 1) || zero != 0) return misuse("close with arguments other than (0 or 1, 0)");
  self->close_locked(object, remove == 1);
  return call.failing() ? call.code() : 0;
}

// The caller must hold mutex_, as the slots do through their FileCall.
void DarseStandIn::close_locked(FileObject* object, bool remove) {
  if (object->state == OpenAs::writing) {
    auto it = store_.find(object->name);
    // Lets the next open in: both readers and writers are refused while the flag is set.
    if (it != store_.end()) it->second.writing = false;
  }
  // A page taken but not written is discarded, not stored.
  std::free(object->current);
  object->current = nullptr;
  object->state = OpenAs::none;
  // Pages already read are separate copies and outlive the erased file.
  if (remove && !object->name.empty()) store_.erase(object->name);
}

}  // namespace testhost
