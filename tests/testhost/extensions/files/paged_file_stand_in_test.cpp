// The stand-in paged temporary files ("darse") and temporary names
// ("hobrint"): the protocol a community run follows, page sizes, the life of
// read pages, deletion, injected failures and the checks on callers.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/darse.h"
#include "host/hobrint.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "tests/support/community_host_fixture.h"

namespace {

constexpr int32_t kFailureCode = 0x7ead;

class PagedFileStandIn : public CommunityHostTest {
 protected:
  // The extensions are loaded after the base set-up and released before the base tear-down, so
  // they live inside the host fixture's lifetime.
  void SetUp() override {
    CommunityHostTest::SetUp();
    darse = host_load_extension(kDarseName, nullptr);
    hobrint = host_load_extension(kHobrintName, nullptr);
    ASSERT_NE(darse, nullptr);
    ASSERT_NE(hobrint, nullptr);
  }
  void TearDown() override {
    host_release_extension(darse);
    host_release_extension(hobrint);
    CommunityHostTest::TearDown();
  }

  // A named, prepared and laid-out file object, set up for writing and opened.
  DarseFile* open_for_writing(int32_t record_size) {
    // The order of steps is the protocol itself: name, prepare, layout, set-up for writing, open.
    // CallsOutOfProtocolAreRefused shows steps taken too early being refused.
    DarseFile* file = darse_create_file(darse);
    EXPECT_NE(file, nullptr);
    // Overwrites the name of the previous file, which delete_and_destroy must have freed by then.
    EXPECT_EQ(hobrint_make_temp_name(hobrint, &name, &name_length), 0);
    EXPECT_EQ(file->set_name(file, name, name_length, 0), 0);
    EXPECT_EQ(file->prepare(file, 0), 0);
    DarseLayout layout{};
    layout.record_size = record_size;
    EXPECT_EQ(file->set_layout(file, &layout, 0), 0);
    darse_set_up_writing(file);
    EXPECT_EQ(file->open(file, 0), 0);
    return file;
  }

  // Writes one page holding the bytes of text.
  void write_page(DarseFile* file, int64_t number, const std::string& text) {
    DarseNewPageRequest request{};
    // The request has to state the file's own page size; a size one byte smaller is refused.
    request.page_size = file->page_size;
    ASSERT_EQ(file->new_page(file, &request, 0), 0);
    ASSERT_NE(request.buffer, nullptr);
    // The extra byte copies the terminating zero, by which read_page finds the end of the text:
    // "first" takes 6 bytes. The text and its zero must fit in one page.
    std::memcpy(request.buffer, text.c_str(), text.size() + 1);
    ASSERT_EQ(file->write_page(file, &number, 0), 0);
  }

  // Gives "(no page)" on failure, so a failed read shows up as a text mismatch in the caller's
  // check. With a buffer argument the page stays live and the caller must release it.
  std::string read_page(DarseFile* file, int64_t number, const void** buffer = nullptr) {
    DarseReadPageRequest request{};
    request.page_number = number;
    if (file->read_page(file, &request, 0) != 0 || request.buffer == nullptr) return "(no page)";
    // Copies the text first, because the page may be released before the function returns.
    std::string text(static_cast<const char*>(request.buffer));
    if (buffer != nullptr) *buffer = request.buffer;
    else file->release_page(file, request.buffer, 0);
    return text;
  }

  void delete_and_destroy(DarseFile* file) {
    // The 1 asks for deletion and works on an open or an already closed file. The object itself
    // lives on until destroy.
    EXPECT_EQ(file->close(file, 1, 0), 0);
    EXPECT_EQ(file->destroy(file, 0), 0);
    EXPECT_EQ(hobrint_free_name(hobrint, name), 0);
  }

  HostExtension* darse = nullptr;
  HostExtension* hobrint = nullptr;
  char16_t* name = nullptr;
  int64_t name_length = 0;
};

TEST_F(PagedFileStandIn, PagesAreReadBackAsWrittenThenDeleted) {
  DarseFile* file = open_for_writing(48);
  EXPECT_EQ(file->page_size, testhost::DarseStandIn::kDefaultPageSize);
  const std::vector<std::string> pages = {"first", "second", "third"};
  // Page numbers start at 1, so index 0 is written as page 1.
  for (size_t p = 0; p < pages.size(); ++p) write_page(file, static_cast<int64_t>(p) + 1, pages[p]);
  ASSERT_EQ(file->close(file, 0, 0), 0);
  EXPECT_EQ(extensions.darse.live_files(), 1) << "a closed file stays until deleted";

  // The same object is turned round for reading, with the page size it was written with; another
  // size is refused at open.
  darse_set_up_reading(file, file->page_size);
  ASSERT_EQ(file->open(file, 0), 0) << "read wins over the write bit left set";
  // Reads page 3 before pages 1 and 2, so reading need not follow the order of writing.
  EXPECT_EQ(read_page(file, 3), "third");
  EXPECT_EQ(read_page(file, 1), "first");
  const void* held = nullptr;
  EXPECT_EQ(read_page(file, 2, &held), "second");
  EXPECT_EQ(extensions.darse.live_pages(), 1) << "a read page lives until released";
  EXPECT_EQ(file->release_page(file, held, 0), 0);
  ASSERT_EQ(file->close(file, 0, 0), 0);

  delete_and_destroy(file);  // deletes a file that is already closed
  EXPECT_EQ(extensions.darse.live_files(), 0);
  // Deleting the file does not lower this count, unlike live_files.
  EXPECT_EQ(extensions.darse.pages_written(), 3);
}

TEST_F(PagedFileStandIn, PageSizeIsTheConfiguredOneUnlessARecordNeedsMore) {
  struct SizeCase {
    int32_t configured;
    int32_t record_size;
    int32_t forced;
    int32_t expected;
  };
  // A record of 200 raises the page from 64 to 200, and a record of 16 or 0 leaves it at 64. A
  // forced size wins over both, even at 32 with a record of 200.
  const SizeCase cases[] = {{64, 16, 0, 64}, {64, 200, 0, 200}, {64, 0, 0, 64}, {64, 200, 32, 32}};
  for (const SizeCase& c : cases) {
    // Both sizes are set before the file is made, and a forced size of 0 means none is forced.
    extensions.darse.set_page_size(c.configured);
    extensions.darse.force_page_size(c.forced);
    DarseFile* file = open_for_writing(c.record_size);
    EXPECT_EQ(file->page_size, c.expected) << c.configured << " " << c.record_size << " " << c.forced;
    delete_and_destroy(file);
  }
}

TEST_F(PagedFileStandIn, TemporaryNamesAreUnique) {
  std::set<std::u16string> seen;
  std::vector<char16_t*> made;
  for (int i = 0; i < 5; ++i) {
    char16_t* text = nullptr;
    int64_t length = 0;
    ASSERT_EQ(hobrint_make_temp_name(hobrint, &text, &length), 0);
    // The reported length leaves out the terminating zero.
    EXPECT_EQ(std::char_traits<char16_t>::length(text), static_cast<size_t>(length));
    seen.insert(std::u16string(text, static_cast<size_t>(length)));
    made.push_back(text);
  }
  // A repeated name would leave the set smaller than the five calls.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(extensions.hobrint.live_names(), 5);
  for (char16_t* text : made) EXPECT_EQ(hobrint_free_name(hobrint, text), 0);
}

TEST_F(PagedFileStandIn, InjectedFailuresAnswerTheCodeYetReleasingCallsStillRelease) {
  // Calls counted over both extensions: create, name, set name, prepare, layout, open, new page, write.
  extensions.temp_file_faults.fail_call_at(2, kFailureCode);
  char16_t* text = nullptr;
  int64_t length = 0;
  // Creation is call 1 and passes; the name is call 2 and gets the code. The fault is then spent,
  // so destroying the file answers 0.
  DarseFile* first = darse_create_file(darse);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(hobrint_make_temp_name(hobrint, &text, &length), kFailureCode);
  EXPECT_EQ(extensions.hobrint.live_names(), 0);
  EXPECT_EQ(first->destroy(first, 0), 0);

  extensions.temp_file_faults.fail_call_at(1, kFailureCode);
  // Creation returns a pointer rather than a status, so its failure appears as null.
  EXPECT_EQ(darse_create_file(darse), nullptr);

  DarseFile* file = open_for_writing(16);
  write_page(file, 1, "only");
  file->close(file, 0, 0);
  darse_set_up_reading(file, file->page_size);
  file->open(file, 0);
  const void* held = nullptr;
  // Keeps the page live so that the release below is the first call after the fault is set.
  read_page(file, 1, &held);
  extensions.temp_file_faults.fail_call_at(1, kFailureCode);
  EXPECT_EQ(file->release_page(file, held, 0), kFailureCode);
  // The page is gone although its release reported failure, so a caller must not release it again.
  // The close, the name and their counts below follow the same rule.
  EXPECT_EQ(extensions.darse.live_pages(), 0);
  extensions.temp_file_faults.fail_call_at(1, kFailureCode);
  EXPECT_EQ(file->close(file, 1, 0), kFailureCode);
  EXPECT_EQ(extensions.darse.live_files(), 0);
  extensions.temp_file_faults.fail_call_at(1, kFailureCode);
  EXPECT_EQ(hobrint_free_name(hobrint, name), kFailureCode);
  EXPECT_EQ(extensions.hobrint.live_names(), 0);
  extensions.temp_file_faults.fail_call_at(1, kFailureCode);
  EXPECT_EQ(file->destroy(file, 0), kFailureCode);
}

// Each case breaks the protocol once on a file written with one page and
// closed; every break is answered 0x803fc003 and recorded.
TEST_F(PagedFileStandIn, CallsOutOfProtocolAreRefused) {
  struct BreakCase {
    const char* name;
    // Returns the answer of the call that breaks the protocol; any calls before it in the lambda
    // only prepare the break. The file arrives closed and still set up for writing.
    int32_t (*act)(DarseFile* file, HostExtension* hobrint);
  };
  const BreakCase cases[] = {
      {"write page after closing",
       [](DarseFile* f, HostExtension*) {
         // Page 2 would be next in order, so the closed state is what gets refused.
         int64_t page = 2;
         return f->write_page(f, &page, 0);
       }},
      {"open with wrong read words",
       [](DarseFile* f, HostExtension*) {
         darse_set_up_reading(f, f->page_size);
         // Spoils one word after a correct set-up, leaving the rest as reading expects.
         f->share = 0;
         return f->open(f, 0);
       }},
      {"open for reading with another page size",
       [](DarseFile* f, HostExtension*) {
         darse_set_up_reading(f, f->page_size + 8);
         return f->open(f, 0);
       }},
      {"pages out of order",
       [](DarseFile* f, HostExtension*) {
         f->open(f, 0);
         DarseNewPageRequest request{};
         request.page_size = f->page_size;
         f->new_page(f, &request, 0);
         // Page 1 was written before the close, yet 2 is refused here: reopening for writing
         // starts the numbering again.
         int64_t page = 2;
         return f->write_page(f, &page, 0);
       }},
      {"new page of another size",
       [](DarseFile* f, HostExtension*) {
         f->open(f, 0);
         DarseNewPageRequest request{};
         request.page_size = f->page_size - 1;
         return f->new_page(f, &request, 0);
       }},
      {"read before opening",
       [](DarseFile* f, HostExtension*) {
         DarseReadPageRequest request{};
         request.page_number = 1;
         return f->read_page(f, &request, 0);
       }},
      {"read a page never written",
       [](DarseFile* f, HostExtension*) {
         darse_set_up_reading(f, f->page_size);
         f->open(f, 0);
         DarseReadPageRequest request{};
         // The file holds just page 1.
         request.page_number = 2;
         return f->read_page(f, &request, 0);
       }},
      {"release a foreign buffer",
       [](DarseFile* f, HostExtension*) {
         static char foreign[8];
         return f->release_page(f, foreign, 0);
       }},
      {"close with delete 2", [](DarseFile* f, HostExtension*) { return f->close(f, 2, 0); }},
      {"second name", [](DarseFile* f, HostExtension*) { return f->set_name(f, u"x", 1, 0); }},
      {"temporary name with other arguments",
       [](DarseFile*, HostExtension* h) {
         char16_t* text = nullptr;
         int64_t length = 0;
         // Calls the member directly, since hobrint_make_temp_name supplies the accepted arguments
         // by itself.
         return hobrint_of(h)->make_temp_name(hobrint_of(h), 0, 0, 0, &text, &length, 0);
       }},
      {"free a name never made",
       [](DarseFile*, HostExtension* h) {
         static char16_t text[] = u"qvtemp0";
         return hobrint_free_name(h, text);
       }},
  };
  for (const BreakCase& c : cases) {
    // Each case gets a fresh file, as a break may leave the file open or set up differently.
    DarseFile* file = open_for_writing(16);
    write_page(file, 1, "page");
    file->close(file, 0, 0);
    EXPECT_EQ(c.act(file, hobrint), kStatusBadArgument) << c.name;
    ++expected_misuses;
    // Closes a file the case left open. The answer is ignored because in other cases it is closed
    // already.
    file->close(file, 0, 0);
    delete_and_destroy(file);
  }

  struct SetUpCase {
    const char* name;
    // These cases start from a bare object, so each lambda takes just the steps that lead up to
    // its break.
    int32_t (*act)(DarseFile* file);
  };
  const SetUpCase set_up_cases[] = {
      {"prepare before a name", [](DarseFile* f) { return f->prepare(f, 0); }},
      {"layout before prepare",
       [](DarseFile* f) {
         DarseLayout layout{};
         return f->set_layout(f, &layout, 0);
       }},
      {"open before the layout", [](DarseFile* f) { return f->open(f, 0); }},
      {"layout with a non-zero tail",
       [](DarseFile* f) {
         f->set_name(f, u"t", 1, 0);
         f->prepare(f, 0);
         DarseLayout layout{};
         layout.zero[7] = 1;
         return f->set_layout(f, &layout, 0);
       }},
      {"open with neither set-up",
       [](DarseFile* f) {
         f->set_name(f, u"t", 1, 0);
         f->prepare(f, 0);
         DarseLayout layout{};
         f->set_layout(f, &layout, 0);
         // Name, preparation and layout are all in place, which leaves the missing read or write
         // set-up as the reason for refusal.
         return f->open(f, 0);
       }},
      {"new page when not open",
       [](DarseFile* f) {
         DarseNewPageRequest request{};
         return f->new_page(f, &request, 0);
       }},
  };
  for (const SetUpCase& c : set_up_cases) {
    DarseFile* file = darse_create_file(darse);
    EXPECT_EQ(c.act(file), kStatusBadArgument) << c.name;
    ++expected_misuses;
    // Answers are ignored, since the file was not opened. The names set above are literals, so
    // there is none to free.
    file->close(file, 1, 0);
    file->destroy(file, 0);
  }
}

}  // namespace
