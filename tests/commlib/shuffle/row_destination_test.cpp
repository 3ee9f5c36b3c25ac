// The row hash is the public 32-bit FNV-1a: its published test vectors, and
// the captain taken modulo the count as an unsigned number.
#include <gtest/gtest.h>

#include <cstring>

#include "commlib/shuffle/row_destination.h"

namespace {

const uint8_t* bytes_of(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(RowDestination, FnvOneATestVectorsAndTheCaptainTheyPick) {
  struct Case {
    const char* label;
    uint32_t hash;
  };
  const Case cases[] = {{"", 0x811c9dc5u}, {"a", 0xe40c292cu}, {"foobar", 0xbf9cf968u}};
  for (const Case& c : cases) {
    const auto length = static_cast<int32_t>(std::strlen(c.label));
    EXPECT_EQ(fnv1a32(bytes_of(c.label), length), c.hash) << c.label;
    for (int32_t captains : {1, 2, 3, 7})
      EXPECT_EQ(rowDestination(bytes_of(c.label), length, captains), static_cast<int32_t>(c.hash % captains));
  }
  // Only the from label counts: the rest of the row does not move it.
  EXPECT_EQ(rowDestination(bytes_of("foobarXYZ"), 6, 5), rowDestination(bytes_of("foobar123"), 6, 5));
}

}  // namespace
