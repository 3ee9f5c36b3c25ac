// The example host's label files: whole 32-bit numbers, each refused by its
// own place and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "examples/group_labels.h"

namespace {

TEST(ExampleGroupLabels, EachLabelIsAWholeWordOrNamedWhereItIs) {
  struct Case {
    const char* text;
    std::vector<int32_t> labels;  // when read
    const char* error;            // "" when read
  };
  const Case cases[] = {
      {"0\n1\n1\n", {0, 1, 1}, ""},
      {"0 1\t2\r\n\n-3 +4\n2147483647 -2147483648", {0, 1, 2, -3, 4, 2147483647, -2147483648}, ""},
      {"", {}, ""},
      // A fraction, an exponent, a hexadecimal number or a written point is
      // one bad word: the third label, not the whole part read and a fourth.
      {"0\n1\n1.5\n2\n", {}, "line 3: label 3 is not a 32-bit whole number"},
      {"0\n1\n1e2\n", {}, "line 3: label 3 is not a 32-bit whole number"},
      {"0\n1\n0x1\n", {}, "line 3: label 3 is not a 32-bit whole number"},
      {"0\n1\n1.0\n", {}, "line 3: label 3 is not a 32-bit whole number"},
      {"0 1\n\n2 3 x\n", {}, "line 3: label 5 is not a 32-bit whole number"},
      {"0 2147483648\n", {}, "line 1: label 2 is not a 32-bit whole number"},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> labels;
    std::string error;
    const bool read = parse_labels(c.text, &labels, &error);
    EXPECT_EQ(read, *c.error == 0) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    if (read) {
      EXPECT_EQ(labels, c.labels) << c.text;
    }
  }
}

}  // namespace
