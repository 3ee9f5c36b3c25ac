// The link page file: a problem's adjacency in a paged temporary file of the
// host's "darse" extension, every link listed at both ends.
//
// Page: int32 entry count, 4 reserved bytes, then node entries back to back.
// Entry: int32 node, int32 degree d, then d items of 16 bytes (int32
// neighbour, 4 reserved bytes, double weight). Nodes come in ascending order,
// each exactly once, and an entry never spans two pages. All little-endian.
#pragma once

#include <cstdint>

class SelfLinks;
struct DarseFile;
struct HostExtension;

struct LinkPageFile {
  char16_t* name;        // made by "hobrint"
  int64_t name_length;   // UTF-16 units
  DarseFile* file;
  int32_t pages;         // written
  int32_t page_size;     // bytes
  int64_t words[2];      // zero
  int32_t has_weights;   // the items carry the links' own weights, not 1.0 each
  const SelfLinks* left_out;  // the problem's self-links, which no page lists; null: none kept
};

struct LinkPageItem {
  int32_t neighbour;
  int32_t reserved;
  double weight;
};
static_assert(sizeof(LinkPageItem) == 16);

struct LinkPageEntryHead {
  int32_t node;
  int32_t degree;
};
static_assert(sizeof(LinkPageEntryHead) == 8);

constexpr int64_t kLinkPageHeaderBytes = 8;

inline int64_t link_page_entry_bytes(int64_t degree) {
  return static_cast<int64_t>(sizeof(LinkPageEntryHead)) + static_cast<int64_t>(sizeof(LinkPageItem)) * degree;
}

// The file's record size: its largest entry plus the page header.
inline int64_t link_page_record_size(int64_t largest_degree) {
  return link_page_entry_bytes(largest_degree) + kLinkPageHeaderBytes;
}

// One entry of a read page.
struct LinkPageEntry {
  int32_t node;
  int32_t degree;
  const LinkPageItem* items;
};

// A page read from the file, whose entries were checked to lie inside the
// page and to name nodes of the problem; walk them with next().
class LinkPage {
 public:
  int32_t entries() const { return entries_; }
  // The next entry in page order; false after the last.
  bool next(LinkPageEntry* entry);

 private:
  friend int32_t LinkPageFile_ReadPage(const LinkPageFile* file, int32_t number, int32_t nodes, LinkPage* page);
  friend int32_t LinkPageFile_ReleasePage(const LinkPageFile* file, LinkPage* page);

  const unsigned char* buffer_ = nullptr;
  int32_t entries_ = 0;
  int32_t read_ = 0;
  int64_t offset_ = 0;
};

// Reads page number (1 to the page count): 0, the code of the read, or
// 0x803fc003 for a page whose contents do not fit it (the page is given back).
int32_t LinkPageFile_ReadPage(const LinkPageFile* file, int32_t number, int32_t nodes, LinkPage* page);
int32_t LinkPageFile_ReleasePage(const LinkPageFile* file, LinkPage* page);

// Creates a file under a new temporary name and opens it for writing with
// the record size in its layout; the record's file and name are set as soon
// as they exist, for the caller to delete. 0, the code of a failing host
// call, or 0x803fc003 when no file object comes.
int32_t LinkPageFile_Create(LinkPageFile* file, HostExtension* darse, HostExtension* hobrint, int32_t record_size);

// Makes the written (and closed) file readable: the read set-up with the
// page size it was written with, then open.
int32_t LinkPageFile_OpenForReading(LinkPageFile* file);

// Closes the file with deletion, destroys it and frees its name, as far as
// they exist; gives the first failing code and leaves the record empty.
int32_t LinkPageFile_Delete(LinkPageFile* file, HostExtension* hobrint);
