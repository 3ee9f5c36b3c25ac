/*
 * Hands out extension tables that all lead to one service and notices when they are misused. Each
 * table sits inside a block whose header names its owning book, so a static slot that gets only
 * the table can step back to the header and find the book's mutex, name and counters. Released
 * blocks stay allocated until the book is destroyed.
 */
#include "testhost/extensions/base/extension_handles.h"

#include <cstdlib>

#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {
constexpr uint64_t kHandleMark = 0x656c646e6168ULL;  // "handle"
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
}  // namespace

// The table is the last member and its declared size of 1 is nominal: load() allocates the real
// number of bytes from its offset on.
struct ExtensionHandles::Header {
  uint64_t mark;
  ExtensionHandles* book;
  bool released;
  alignas(8) unsigned char table[1];
};

ExtensionHandles::ExtensionHandles(void* service, std::string name) : service_(service), name_(std::move(name)) {}

ExtensionHandles::~ExtensionHandles() {
  for (Header* header : blocks_) std::free(header);
}

// table_size must cover at least a HostExtension, whose four slots are written here. The memory is
// zeroed, so slots beyond those start out null until the caller fills them.
HostExtension* ExtensionHandles::load(std::size_t table_size) {
  auto* header = static_cast<Header*>(std::calloc(1, offsetof(Header, table) + table_size));
  if (header == nullptr) return nullptr;
  header->mark = kHandleMark;
  header->book = this;
  auto* table = reinterpret_cast<HostExtension*>(header->table);
  table->release = release_slot;
  table->version = version_slot;
  table->interface_level = version_slot;
  table->terminate = terminate_slot;
  std::lock_guard<std::mutex> lock(mutex_);
  blocks_.push_back(header);
  return table;
}

ExtensionHandles::Header* ExtensionHandles::header_of(const HostExtension* table) {
  if (table == nullptr) return nullptr;
  auto* header = reinterpret_cast<Header*>(reinterpret_cast<uintptr_t>(table) - offsetof(Header, table));
  return header->mark == kHandleMark ? header : nullptr;
}

// Gives the service only for an unreleased handle whose book carries the given name; otherwise it
// records the misuse and returns null, which callers must check for.
void* ExtensionHandles::service_of(const HostExtension* table, const char* name) {
  Header* header = header_of(table);
  if (header == nullptr || header->book->name_ != name) {
    record_misuse(std::string("not a ") + name + " handle");
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(header->book->mutex_);
  if (header->released) {
    record_misuse(std::string("call through a released ") + name + " handle");
    return nullptr;
  }
  return header->book->service_;
}

int64_t ExtensionHandles::loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Released handles still count, since blocks_ does not shrink; the number still live is loads()
  // minus releases().
  return static_cast<int64_t>(blocks_.size());
}

int64_t ExtensionHandles::releases() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return releases_;
}

int32_t ExtensionHandles::release_slot(HostExtension* self) {
  Header* header = header_of(self);
  if (header == nullptr) {
    record_misuse("release of something that is not an extension handle");
    return kBadArgument;
  }
  std::lock_guard<std::mutex> lock(header->book->mutex_);
  if (header->released) {
    record_misuse("second release of a " + header->book->name_ + " handle");
    return kBadArgument;
  }
  // Only flagged, not freed, so a second release or a late call still finds a readable header.
  header->released = true;
  ++header->book->releases_;
  return 0;
}

int32_t ExtensionHandles::version_slot(HostExtension*, int64_t* a, int64_t* b, int64_t* c) {
  if (a != nullptr) *a = 1;
  if (b != nullptr) *b = 0;
  if (c != nullptr) *c = 0;
  return 0;
}

int32_t ExtensionHandles::terminate_slot(HostExtension*) { return 0; }

}  // namespace testhost
