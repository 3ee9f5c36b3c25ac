/*
 * Checks how the separator text in the settings follows from the line width: a positive width
 * gives width minus 6 dashes, held between 0 and 1016, and zero or less gives blanks alone.
 */
#include <string>

#include "core/settings/ext_settings.h"
#include "gtest/gtest.h"

namespace {

struct SeparatorCase {
  int32_t width;
  int dashes;  // -1: 1024 spaces and no terminator
};

TEST(Separator, FollowsTheWidthRule) {
  const SeparatorCase cases[] = {{-1, -1}, {0, -1}, {1, 0}, {6, 0}, {7, 1}, {100, 94}, {1022, 1016}, {5000, 1016}};
  for (const auto& c : cases) {
    GraphExtSettings settings{};
    GraphExtSettings_SetLineSize(&settings, c.width);
    EXPECT_EQ(settings.line_width, c.width);
    if (c.dashes < 0) {
      EXPECT_EQ(std::u16string(settings.separator_line, 1024), std::u16string(1024, u' ')) << c.width;
      EXPECT_EQ(settings.separator_line[1024], 0) << "the last two units stay untouched";
      continue;
    }
    EXPECT_EQ(std::u16string(settings.separator_line), std::u16string(c.dashes, u'-')) << c.width;
    // Width 100 puts dashes at 0 to 93 and the terminator at 94, and 95 still holds a blank from
    // the fill.
    EXPECT_EQ(settings.separator_line[c.dashes + 1], u' ') << c.width;
  }
}

TEST(Separator, ShorterWidthRebuildsTheLine) {
  GraphExtSettings settings{};
  GraphExtSettings_SetLineSize(&settings, 40);
  // Width 40 left 34 dashes and a terminator, which this call must overwrite with blanks.
  GraphExtSettings_SetLineSize(&settings, 0);
  EXPECT_EQ(std::u16string(settings.separator_line, 1024), std::u16string(1024, u' '));
}

}  // namespace
