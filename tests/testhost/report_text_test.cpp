// The stand-in's catalogue texts and the reports read through them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testhost/message_catalogue.h"
#include "testhost/report_text.h"

namespace {

// A text names only arguments its code's shape has, so no argument is read from nowhere.
TEST(ReportText, EveryCodeHasATextThatNamesOnlyItsArguments) {
  for (uint32_t code : testhost::catalogue_codes()) {
    const char* text = testhost::message_text(code);
    // The length of the shape string counts the code's arguments: a shape of three characters
    // allows %1 to %3, and a text naming %4 fails.
    const size_t arguments = std::strlen(testhost::message_shape(code));
    EXPECT_NE(*text, 0) << std::hex << code;
    for (const char* c = text; *c != 0; ++c) {
      // At the last character c[1] is the terminating zero, which lies outside '1' to '9', so
      // looking one ahead stays inside the string.
      if (c[0] == '%' && c[1] >= '1' && c[1] <= '9') {
        EXPECT_LE(static_cast<size_t>(c[1] - '0'), arguments) << std::hex << code << ": " << text;
      }
    }
  }
}

TEST(ReportText, ArgumentsStandInTheirPlaces) {
  // The name arrives as 100 units padded with blanks, yet the expected row reads "shortpath:", so
  // the padding must be cut off.
  std::u16string name_field(100, u' ');
  name_field.replace(0, 9, u"shortpath");
  struct Case {
    uint32_t code;
    int64_t level;
    std::vector<testhost::MessageArgument> arguments;
    const char* text;
    const char* level_name;
  };
  // A text may leave an argument unnamed, as the first row does with its magnitude. In the last
  // row an unknown code gives an empty text, and a level without a name is spelled with its
  // number.
  const Case cases[] = {
      {0x82fff0f9u, 4, {1.3407807929943e154}, "a link weight's magnitude is below 1e-12", "error"},
      {0x82fff339u, 3, {}, "the pass or loop limit (option 104) stopped the run before it settled", "warning"},
      {0x82fff32bu, 2, {2.0, int64_t{6}, 0.25}, "resolution 2: 6 communities, modularity 0.25", "note"},
      {0x82fff0e4u, 101, {name_field, int64_t{5}, int64_t{50}, 0.5, 1.5}, "shortpath: 5 done (50%), 0.5 s processor, 1.5 s elapsed",
       "table row"},
      {0x82fff002u, 2, {std::u16string(u"----")}, "----", "note"},
      {0x82fff0ddu, 100, {}, "progress of the shortest-path statistics", "table header"},
      {0x12345678u, 7, {int64_t{1}}, "", "level 7"},
  };
  for (const Case& c : cases) {
    testhost::RecordedReport report{c.level, c.code, static_cast<int32_t>(c.code), c.arguments};
    EXPECT_EQ(testhost::report_text(report), c.text) << std::hex << c.code;
    EXPECT_EQ(testhost::level_name(c.level), c.level_name) << c.level;
  }
}

}  // namespace
