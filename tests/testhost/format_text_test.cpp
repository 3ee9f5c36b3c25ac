// Text formatting through the kernel (slot 15) as the library's wrapper reaches it.
#include <string>
#include <vector>

#include "host/host_kernel.h"
#include "tests/support/host_fixture.h"

namespace {

using FormatTextTest = HostTest;

TEST_F(FormatTextTest, FormatsIntoTheBufferWithinItsCapacity) {
  struct Case {
    std::u16string format;
    // Formatted in full 64 bits although the format says %d: 123456789012 does not fit in 32 bits
    // and would come out as another number if cut.
    int64_t value;
    int64_t capacity;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {u"community_%d", 3, 64, u"community_3"},
      {u"community_%d", 20, 64, u"community_20"},
      {u"community_%d", 123456789012, 64, u"community_123456789012"},
      {u"community_%d", 7, 6, u"commu"},  // capacity - 1 units and a terminator
  };
  for (const Case& c : cases) {
    // Exactly as long as the capacity and filled with a mark, so a terminator that was not written
    // shows as '#'.
    std::vector<char16_t> buffer(static_cast<std::size_t>(c.capacity), u'#');
    int64_t length = -1;
    ASSERT_EQ(host_format_text(c.format.data(), static_cast<int64_t>(c.format.size()), buffer.data(), c.capacity,
                               &length, c.value),
              0);
    // The length counts the units written, without the terminator. With capacity 6 it is 5 for
    // "commu", the terminator takes the last place, and the call still answers 0.
    EXPECT_EQ(std::u16string(buffer.data(), static_cast<std::size_t>(length)), c.expected);
    EXPECT_EQ(buffer[static_cast<std::size_t>(length)], 0);
  }
}

TEST_F(FormatTextTest, AFailingServiceAndBadArgumentsGiveACode) {
  char16_t buffer[8];
  int64_t length = 0;
  EXPECT_NE(host_format_text(u"%d", 2, buffer, 0, &length, int64_t{1}), 0);
  EXPECT_NE(host_format_text(u"%d", 2, nullptr, 8, &length, int64_t{1}), 0);
  host.fail_format_text(0x5);
  EXPECT_EQ(host_format_text(u"%d", 2, buffer, 8, &length, int64_t{1}), 0x5);
  // With no kernel stored the wrapper answers with a code of its own, not the injected 0x5. The
  // cast turns the unsigned constant into the negative int32_t that the call returns.
  HostKernel_Store(nullptr);
  EXPECT_EQ(host_format_text(u"%d", 2, buffer, 8, &length, int64_t{1}), static_cast<int32_t>(0x803fc003u));
}

}  // namespace
