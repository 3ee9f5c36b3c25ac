#include "commlib/input/grid_row_layout.h"

namespace {

bool label_width_fits(int32_t width) { return width >= 1 && width <= kGridLabelLimit; }

// A column of `width` bytes at `offset` inside the row; an absent column (-1) fits.
bool inside(int32_t offset, int32_t width, int32_t row_width) {
  return offset == -1 || (offset >= 0 && int64_t{offset} + width <= row_width);
}

}  // namespace

bool readGridRowLayout(WenzoExtension* wenzo, const CommOptions& options, bool shuffled, GridRowLayout* layout) {
  const int32_t* words = options.grid_words;
  const int32_t from_width = words[kGridWordFromWidth];
  const int32_t to_width = words[kGridWordToWidth];
  if (!label_width_fits(from_width) || !label_width_fits(to_width) ||
      !label_width_fits(words[kGridWordLabelWidth]))
    return false;
  const auto* info = static_cast<const WenzoTableInfo*>(wenzo->describe(wenzo, kWenzoDescribeTable, nullptr));
  if (info == nullptr) return false;
  *layout = GridRowLayout{info->row_width, -1, -1, -1, -1};
  const int32_t limit = shuffled ? kGridShuffledRowLimit : kGridRowLimit;
  if (layout->row_width < 1 || layout->row_width > limit) return false;
  // The shuffle sorts on the first from-width + to-width bytes of a row.
  if (shuffled && from_width + to_width > layout->row_width) return false;

  // The columns in order: from label, to label, then weight and key as the
  // words say. A label read at another width than its column's would be
  // another label, so the options' label widths must be the columns'.
  struct Wanted {
    int32_t* offset;
    int32_t width;  // 0: any
  };
  const Wanted wanted[] = {{&layout->from_offset, from_width},
                           {&layout->to_offset, to_width},
                           {words[kGridWordWeights] != 0 ? &layout->weight_offset : nullptr, 0},
                           {words[kGridWordKeys] != 0 ? &layout->key_offset : nullptr, 0}};
  const auto* column = static_cast<const WenzoColumn*>(wenzo->item(wenzo, kWenzoItemColumns));
  for (const Wanted& w : wanted) {
    if (w.offset == nullptr) continue;
    if (column == nullptr || column->offset < 0) return false;
    if (w.width != 0 && column->width != w.width) return false;
    *w.offset = column->offset;
    column = column->next;
  }
  const int32_t row = layout->row_width;
  return inside(layout->from_offset, from_width, row) && inside(layout->to_offset, to_width, row) &&
         inside(layout->weight_offset, 8, row) && inside(layout->key_offset, 8, row);
}
