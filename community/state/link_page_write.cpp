/*
 * Lays the nodes' adjacency out as pages, one entry per node in ascending order. The record size
 * is worked out from the largest degree, the file is created with it, and PageWriter then fills a
 * page until the next entry no longer fits. A page's entry count goes in last, just before the
 * page is written. The file is closed whether or not the writing succeeded, and it stays in the
 * record for the caller.
 */
#include "community/state/link_page_write.h"

#include <cstring>
#include <limits>

#include "community/state/node_items.h"
#include "host/darse.h"
#include "host/status.h"

namespace {

// The page being filled and its number.
class PageWriter {
 public:
  explicit PageWriter(DarseFile* file) : file_(file) {}

  int32_t start(int64_t number) {
    const int32_t code = darse_new_page(file_, &buffer_);
    if (code != kStatusOk) return code;
    number_ = number;
    entries_ = 0;
    used_ = kLinkPageHeaderBytes;
    return kStatusOk;
  }

  // Writes the full page and starts the next one.
  int32_t finish() {
    // The count is known only once the page is complete, so the header is filled in here;
    // add_entry() starts behind it because used_ begins at the header size.
    std::memcpy(buffer_, &entries_, sizeof entries_);
    std::memset(buffer_ + sizeof entries_, 0, sizeof(int32_t));
    return darse_write_page(file_, number_);
  }

  bool fits(int64_t entry_bytes) const { return used_ + entry_bytes <= file_->page_size; }

  // Room for one entry of the degree; the caller made sure it fits.
  unsigned char* add_entry(int32_t node, int32_t degree) {
    unsigned char* entry = buffer_ + used_;
    const LinkPageEntryHead head{node, degree};
    std::memcpy(entry, &head, sizeof head);
    used_ += link_page_entry_bytes(degree);
    ++entries_;
    return entry + sizeof head;
  }

  int64_t number() const { return number_; }

 private:
  DarseFile* file_;
  unsigned char* buffer_ = nullptr;
  int64_t number_ = 0;
  int32_t entries_ = 0;
  int64_t used_ = 0;
};

int32_t write_entries(LinkPageFile* file, int32_t nodes, const CommNodeRecord* lists, const int32_t* from,
                      const int32_t* to, const double* weights, int64_t record_size) {
  const int32_t page_size = file->file->page_size;
  // A page below the record size could not hold the largest entry.
  if (page_size < record_size) return kStatusBadArgument;
  PageWriter writer(file->file);
  int32_t code = writer.start(1);
  for (int32_t v = 0; v < nodes && code == kStatusOk; ++v) {
    const CommNodeRecord& list = lists[v];
    const int64_t entry_bytes = link_page_entry_bytes(list.item_count);
    // With a page size of 100 and entries of degree 2 (40 bytes each), two entries fill 8 + 40 +
    // 40 = 88 bytes; the third would reach 128 and opens a new page. A fresh page has room for any
    // entry, as the page size is at least the record size.
    if (!writer.fits(entry_bytes)) {
      code = writer.finish();
      if (code == kStatusOk) code = writer.start(writer.number() + 1);
      if (code != kStatusOk) break;
    }
    unsigned char* items = writer.add_entry(v, list.item_count);
    for (int32_t k = 0; k < list.item_count; ++k) {
      const int32_t item = list.items[k];
      // Items hold the link number plus one, signed by the end: 5 and -5 both mean link 4, so both
      // ends read the same weight.
      const int64_t link = item > 0 ? item - 1 : -item - 1;
      const LinkPageItem entry{NodeItems_Neighbour(item, from, to), 0, weights != nullptr ? weights[link] : 1.0};
      std::memcpy(items + sizeof entry * k, &entry, sizeof entry);
    }
  }
  // The last page is still unwritten when the loop ends. With no nodes this writes page 1 with an
  // entry count of 0.
  if (code == kStatusOk) code = writer.finish();
  if (code != kStatusOk) return code;
  file->pages = static_cast<int32_t>(writer.number());
  file->page_size = page_size;
  return kStatusOk;
}

}  // namespace

int32_t writeUtilPages(LinkPageFile* file, HostExtension* darse, HostExtension* hobrint, int32_t nodes,
                       const CommNodeRecord* lists, const int32_t* from, const int32_t* to, const double* weights,
                       int32_t largest_degree) {
  const int64_t record_size = link_page_record_size(largest_degree);
  // The record size is 16 + 16 x degree, so 134217726 is the largest degree that passes; one more
  // gives 2^31.
  if (record_size > std::numeric_limits<int32_t>::max()) return kStatusBadArgument;
  file->has_weights = weights != nullptr ? 1 : 0;
  int32_t code = LinkPageFile_Create(file, darse, hobrint, static_cast<int32_t>(record_size));
  if (code == kStatusOk) code = write_entries(file, nodes, lists, from, to, weights, record_size);
  if (file->file == nullptr) return code;
  // Closed without deletion even after a failure; an earlier error code takes precedence over the
  // result of closing.
  const int32_t closed = file->file->close(file->file, 0, 0);
  return code != kStatusOk ? code : closed;
}
