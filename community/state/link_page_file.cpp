/*
 * Carries link pages between the host's paged temporary file and its readers, and owns the file's
 * life from temporary name to deletion. The file is created open for writing, and once closed it
 * is opened again with the page size stored in the record. Each page read is checked as a whole
 * before a LinkPage hands out entries, so next() makes no checks of its own. Entries point into
 * the page's buffer instead of copying it, so they are for use only until the page is released.
 */
#include "community/state/link_page_file.h"

#include <cstring>

#include "host/darse.h"
#include "host/hobrint.h"
#include "host/status.h"

namespace {

bool names_a_node(int32_t node, int32_t nodes) { return node >= 0 && node < nodes; }

// The entries of a page stay inside its size and name nodes of the problem.
bool page_fits(const unsigned char* buffer, int32_t page_size, int32_t nodes) {
  int32_t entries = 0;
  std::memcpy(&entries, buffer, sizeof entries);
  if (entries < 0) return false;
  // The offset is 64-bit because a degree read from the page may be as large as 2^31-1, and 16
  // bytes for each item would overflow int32.
  int64_t offset = kLinkPageHeaderBytes;
  for (int32_t e = 0; e < entries; ++e) {
    // The head must lie inside the page before it is copied, and the degree must fit before any
    // item is looked at. In a page of 48 bytes, a first entry of degree 2 ends at 8 + 8 + 32 = 48
    // and fits; degree 3 would end at 64 and is refused.
    if (offset + static_cast<int64_t>(sizeof(LinkPageEntryHead)) > page_size) return false;
    LinkPageEntryHead head;
    std::memcpy(&head, buffer + offset, sizeof head);
    if (!names_a_node(head.node, nodes) || head.degree < 0 || offset + link_page_entry_bytes(head.degree) > page_size)
      return false;
    const auto* items = reinterpret_cast<const LinkPageItem*>(buffer + offset + sizeof head);
    for (int32_t k = 0; k < head.degree; ++k)
      if (!names_a_node(items[k].neighbour, nodes)) return false;
    offset += link_page_entry_bytes(head.degree);
  }
  return true;
}

}  // namespace

bool LinkPage::next(LinkPageEntry* entry) {
  if (read_ == entries_) return false;
  LinkPageEntryHead head;
  std::memcpy(&head, buffer_ + offset_, sizeof head);
  entry->node = head.node;
  entry->degree = head.degree;
  entry->items = reinterpret_cast<const LinkPageItem*>(buffer_ + offset_ + sizeof head);
  offset_ += link_page_entry_bytes(head.degree);
  ++read_;
  return true;
}

int32_t LinkPageFile_ReadPage(const LinkPageFile* file, int32_t number, int32_t nodes, LinkPage* page) {
  *page = LinkPage{};
  const int32_t code = darse_read_page(file->file, number, &page->buffer_);
  if (code != kStatusOk) return code;
  // The entry count is set only after this check, so a refused page comes back empty and next()
  // gives nothing.
  if (!page_fits(page->buffer_, file->page_size, nodes)) {
    LinkPageFile_ReleasePage(file, page);
    return kStatusBadArgument;
  }
  std::memcpy(&page->entries_, page->buffer_, sizeof page->entries_);
  page->offset_ = kLinkPageHeaderBytes;
  return kStatusOk;
}

int32_t LinkPageFile_ReleasePage(const LinkPageFile* file, LinkPage* page) {
  // Resetting the page clears its buffer pointer, so the pointer is saved for the release call.
  const void* buffer = page->buffer_;
  *page = LinkPage{};
  return file->file->release_page(file->file, buffer, 0);
}

int32_t LinkPageFile_Create(LinkPageFile* file, HostExtension* darse, HostExtension* hobrint, int32_t record_size) {
  file->file = darse_create_file(darse);
  if (file->file == nullptr) return kStatusBadArgument;
  DarseFile* object = file->file;
  char16_t* name = nullptr;
  int64_t length = 0;
  int32_t code = hobrint_make_temp_name(hobrint, &name, &length);
  if (code != kStatusOk) return code;
  // Recorded before the next call that can fail, so that LinkPageFile_Delete finds the name and
  // frees it.
  file->name = name;
  file->name_length = length;
  code = object->set_name(object, name, length, 0);
  if (code == kStatusOk) code = object->prepare(object, 0);
  if (code == kStatusOk) {
    DarseLayout layout{};
    layout.record_size = record_size;
    code = object->set_layout(object, &layout, 0);
  }
  if (code != kStatusOk) return code;
  darse_set_up_writing(object);
  return object->open(object, 0);
}

int32_t LinkPageFile_OpenForReading(LinkPageFile* file) {
  darse_set_up_reading(file->file, file->page_size);
  return file->file->open(file->file, 0);
}

int32_t LinkPageFile_Delete(LinkPageFile* file, HostExtension* hobrint) {
  int32_t code = kStatusOk;
  // A failing step does not stop the later ones: each is still run, and the first bad code is the
  // one returned.
  auto keep_first = [&code](int32_t result) {
    if (code == kStatusOk) code = result;
  };
  if (file->file != nullptr) {
    keep_first(file->file->close(file->file, 1, 0));
    keep_first(file->file->destroy(file->file, 0));
    file->file = nullptr;
  }
  if (file->name != nullptr) {
    keep_first(hobrint_free_name(hobrint, file->name));
    file->name = nullptr;
    file->name_length = 0;
  }
  return code;
}
