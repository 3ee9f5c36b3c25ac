// The map hash kinds against an independent transcription of each function
// (tests/reference/gulbo_key_hashes_reference.py); kinds outside 2 to 9 hash
// every key to 0.
#include <gtest/gtest.h>

#include "host/gulbo_key_hashes.h"
#include "tests/reference/gulbo_key_hashes_expected.h"

namespace {

// The hash takes unsigned bytes; the cast changes only the pointer's type, so bytes above 127 are
// not sign-extended.
const unsigned char* bytes_of(const char* key) { return reinterpret_cast<const unsigned char*>(key); }

TEST(GulboKeyHashes, EveryKindMatchesItsReference) {
  for (const GulboKeyHashCase& c : kGulboKeyHashCases)
    EXPECT_EQ(gulbo_hash_key(c.kind, bytes_of(c.key), c.length), c.hash) << "kind " << c.kind << " length " << c.length;
}

TEST(GulboKeyHashes, KnownValuesAndKindsWithoutAFunction) {
  struct Case {
    int32_t kind;
    const char* key;
    uint32_t hash;
  };
  // An empty key does not hash to 0 for every kind: kind 6 gives 1234. Kinds 1 and 10 sit just
  // outside the range that has functions.
  const Case cases[] = {{8, "a", 0xca2e9442u}, {9, "", 0u}, {5, "", 0u}, {6, "", 1234u},
                        {0, "anything", 0u},   {1, "anything", 0u}, {10, "anything", 0u}, {-3, "anything", 0u}};
  for (const Case& c : cases) {
    // The length leaves out the terminator, so "" is hashed as zero bytes.
    const auto length = static_cast<int32_t>(std::char_traits<char>::length(c.key));
    EXPECT_EQ(gulbo_hash_key(c.kind, bytes_of(c.key), length), c.hash) << "kind " << c.kind << " \"" << c.key << "\"";
  }
}

}  // namespace
