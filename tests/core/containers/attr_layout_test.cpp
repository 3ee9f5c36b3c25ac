/*
 * Takes an attribute layout through its life: ids are declared with a type, finalisation fixes
 * their places, and rows are then handed out with a slot per declared id. Declarations gather in a
 * pending list; finalisation replaces it with an offset table indexed by id and a pool of rows,
 * and closes the layout to further declarations. An empty or failed finalisation leaves it
 * declaring, so it can be tried again. The host's count of live blocks shows whether destroying a
 * layout gives everything back.
 */
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/containers/attr_layout.h"
#include "core/containers/block_pool.h"
#include "core/containers/list.h"
#include "tests/support/container_fixture.h"

namespace {

using AttrLayoutTest = PoolSettingsTest;

struct Declaration {
  int32_t id;
  int32_t type;
};

TEST_F(AttrLayoutTest, AttributesLieInDeclarationOrderAlignedToTheirSize) {
  struct Case {
    std::vector<Declaration> declared;
    std::vector<int64_t> offsets;
    int64_t row_size;
    int64_t pool_item_size;
  };
  // Type 1 takes 1 byte, type 0 takes 4, and types 2 to 5 take 8. In the fourth case the single
  // bytes go to 0 and 1, the int rounds 2 up to 4, the next byte goes to 8, and the last attribute
  // rounds 9 up to 16 and ends at 24. The row size has no padding at its end, but the pool rounds
  // it up to a multiple of 8: 28 becomes 32 and 1 becomes 8.
  const Case cases[] = {
      {{{3, 0}, {60, 2}}, {0, 8}, 16, 16},
      {{{52, 2}, {53, 2}, {54, 4}, {100, 0}}, {0, 8, 16, 24}, 28, 32},
      {{{1, 1}, {2, 2}}, {0, 8}, 16, 16},
      {{{1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 5}}, {0, 1, 4, 8, 16}, 24, 24},
      {{{7, 3}}, {0}, 8, 8},
      {{{0, 1}}, {0}, 1, 8},
  };
  for (const Case& c : cases) {
    int32_t status = -1;
    AttrLayout* layout = AttrLayout_Create(&settings, &status);
    ASSERT_NE(layout, nullptr);
    for (const Declaration& d : c.declared) EXPECT_EQ(AttrLayout_Declare(layout, d.id, d.type), 0);
    ASSERT_EQ(AttrLayout_Finalize(layout, 10), 0);
    // A null pending list marks a finalised layout.
    EXPECT_EQ(layout->pending, nullptr);
    EXPECT_EQ(layout->row_size, c.row_size);
    EXPECT_EQ(layout->row_pool->item_size, c.pool_item_size);
    char* row = static_cast<char*>(AttrLayout_NewRow(layout));
    ASSERT_NE(row, nullptr);
    for (size_t i = 0; i < c.declared.size(); ++i) {
      const Declaration& d = c.declared[i];
      EXPECT_EQ(AttrLayout_Has(layout, d.id), 1);
      EXPECT_EQ(AttrLayout_Slot(layout, row, d.id), row + c.offsets[i]) << "id " << d.id;
      // The table is indexed by the id itself, not by declaration order, so it has to reach up to
      // the highest id.
      EXPECT_EQ(layout->offsets[d.id].type, d.type);
      EXPECT_EQ(layout->offsets[d.id].id, d.id);
    }
    AttrLayout_Destroy(layout);
    EXPECT_EQ(host.live_blocks(), 0);
  }
}

TEST_F(AttrLayoutTest, UndeclaredIdsHaveNoSlot) {
  AttrLayout* layout = AttrLayout_Create(&settings, nullptr);
  ASSERT_EQ(AttrLayout_Declare(layout, 3, 0), 0);
  ASSERT_EQ(AttrLayout_Declare(layout, 60, 2), 0);
  EXPECT_EQ(AttrLayout_Has(layout, 60), 1) << "while declaring";
  EXPECT_EQ(AttrLayout_Has(layout, 4), 0) << "while declaring";
  ASSERT_EQ(AttrLayout_Finalize(layout, 8), 0);
  EXPECT_EQ(AttrLayout_MaxId(layout), 60);
  void* row = AttrLayout_NewRow(layout);
  // Ids 0, 4 and 59 fall inside the table, which runs to 60, but were not declared; 61 and 1000
  // lie beyond it, and the negative ones before it. Each of the three kinds must be turned away.
  for (int32_t id : {0, 4, 59, 61, 1000, -1, INT32_MIN}) {
    EXPECT_EQ(AttrLayout_Has(layout, id), 0) << id;
    EXPECT_EQ(AttrLayout_Slot(layout, row, id), nullptr) << id;
  }
  EXPECT_EQ(AttrLayout_Slot(layout, nullptr, 3), nullptr);
  EXPECT_EQ(AttrLayout_Slot(nullptr, row, 3), nullptr);
  EXPECT_EQ(AttrLayout_Has(nullptr, 3), 0);
  EXPECT_EQ(AttrLayout_MaxId(nullptr), -1);
  AttrLayout_Destroy(layout);
  AttrLayout_Destroy(nullptr);
}

TEST_F(AttrLayoutTest, ADuplicateDeclarationKeepsItsFirstType) {
  AttrLayout* layout = AttrLayout_Create(&settings, nullptr);
  EXPECT_EQ(AttrLayout_Declare(layout, 5, 1), 0);
  // Repeating an id succeeds even with another type, and the new type is ignored.
  EXPECT_EQ(AttrLayout_Declare(layout, 5, 2), 0);
  EXPECT_EQ(AttrLayout_Declare(layout, 6, 0), 0);
  ASSERT_EQ(AttrLayout_Finalize(layout, 4), 0);
  EXPECT_EQ(layout->offsets[5].type, 1);
  EXPECT_EQ(layout->offsets[5].size, 1);
  // Id 5 takes byte 0, so the 4-byte id 6 rounds 1 up to 4. Had the second type been used, 8 bytes
  // would have pushed it to 8.
  EXPECT_EQ(layout->offsets[6].offset, 4) << "the duplicate took no room";
  AttrLayout_Destroy(layout);
}

TEST_F(AttrLayoutTest, RefusedDeclarationsChangeNothing) {
  AttrLayout* layout = AttrLayout_Create(&settings, nullptr);
  ASSERT_EQ(AttrLayout_Declare(layout, 2, 0), 0);
  struct Case {
    int32_t id;
    int32_t type;
  };
  // Valid types run from 0 to 5 and ids start at 0; the cases sit just outside those limits and at
  // the ends of int32.
  const Case cases[] = {{9, 6}, {9, -1}, {9, INT32_MIN}, {9, INT32_MAX}, {-1, 0}, {INT32_MIN, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(AttrLayout_Declare(layout, c.id, c.type), kStatusBadArgument) << c.id << " " << c.type;
  }
  EXPECT_EQ(AttrLayout_Declare(nullptr, 1, 0), kStatusBadArgument);
  EXPECT_EQ(AttrLayout_MaxId(layout), 2);
  EXPECT_EQ(AttrLayout_Has(layout, 9), 0);
  // Only id 2 is pending, so the refused calls added nothing to the list.
  EXPECT_EQ(layout->pending->count, 1);

  ASSERT_EQ(AttrLayout_Finalize(layout, 4), 0);
  EXPECT_EQ(AttrLayout_Declare(layout, 3, 0), kStatusBadArgument) << "after finalisation";
  EXPECT_EQ(AttrLayout_Finalize(layout, 4), kStatusBadArgument) << "finalised twice";
  EXPECT_EQ(AttrLayout_MaxId(layout), 2);
  EXPECT_EQ(AttrLayout_Has(layout, 3), 0);
  AttrLayout_Destroy(layout);
}

TEST_F(AttrLayoutTest, AnEmptyFinalisationGivesNoRows) {
  AttrLayout* layout = AttrLayout_Create(&settings, nullptr);
  EXPECT_EQ(AttrLayout_MaxId(layout), -1);
  // Finalising without declarations reports success but makes neither a table nor a pool, so a
  // caller cannot take 0 to mean that rows are available.
  EXPECT_EQ(AttrLayout_Finalize(layout, 10), 0);
  EXPECT_EQ(AttrLayout_NewRow(layout), nullptr);
  EXPECT_EQ(layout->row_pool, nullptr);
  EXPECT_EQ(layout->offsets, nullptr);
  int64_t row = 0;
  EXPECT_EQ(AttrLayout_Slot(layout, &row, 0), nullptr);
  // It stays in the declaring state.
  EXPECT_EQ(AttrLayout_Declare(layout, 0, 0), 0);
  EXPECT_EQ(AttrLayout_Finalize(layout, 10), 0);
  EXPECT_NE(AttrLayout_NewRow(layout), nullptr);
  AttrLayout_Destroy(layout);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(AttrLayoutTest, RowsAreDistinctZeroFilledAndHoldTheirValues) {
  AttrLayout* layout = AttrLayout_Create(&settings, nullptr);
  AttrLayout_Declare(layout, 120, 5);
  // Declared after the higher id 120, so it lies behind it in the row: 120 at offset 0, 60 at
  // offset 8.
  AttrLayout_Declare(layout, 60, 2);
  AttrLayout_Finalize(layout, 3);
  std::vector<void*> rows;
  // Seven rows are more than the 3 given to finalisation, so that number does not limit how many
  // can be taken.
  for (int i = 0; i < 7; ++i) {
    void* row = AttrLayout_NewRow(layout);
    ASSERT_NE(row, nullptr);
    int64_t serial;
    std::memcpy(&serial, AttrLayout_Slot(layout, row, 120), sizeof serial);
    EXPECT_EQ(serial, 0);
    const int64_t value = 1000 + i;
    const double weight = 0.5 * i;
    std::memcpy(AttrLayout_Slot(layout, row, 120), &value, sizeof value);
    std::memcpy(AttrLayout_Slot(layout, row, 60), &weight, sizeof weight);
    rows.push_back(row);
  }
  // A second pass after all rows are written: a row overlapping another would have had its values
  // overwritten by then.
  for (int i = 0; i < 7; ++i) {
    int64_t serial;
    double weight;
    std::memcpy(&serial, AttrLayout_Slot(layout, rows[i], 120), sizeof serial);
    std::memcpy(&weight, AttrLayout_Slot(layout, rows[i], 60), sizeof weight);
    EXPECT_EQ(serial, 1000 + i);
    EXPECT_EQ(weight, 0.5 * i);
  }
  AttrLayout_Destroy(layout);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(AttrLayoutTest, SurvivesEveryAllocationFailure) {
  const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
    int32_t status = -1;
    AttrLayout* layout = AttrLayout_Create(&settings, &status);
    if (layout == nullptr) return status;
    const Declaration declared[] = {{3, 0}, {60, 2}, {61, 2}, {120, 5}};
    for (const Declaration& d : declared) {
      const int32_t before = AttrLayout_MaxId(layout);
      status = AttrLayout_Declare(layout, d.id, d.type);
      if (status != kStatusOk) {
        // A declaration that runs out of memory must leave the highest id as it was, or the table
        // would later be sized for an id that has no entry.
        EXPECT_EQ(AttrLayout_MaxId(layout), before) << "a failed declaration left its id";
        EXPECT_EQ(AttrLayout_Has(layout, d.id), 0);
        AttrLayout_Destroy(layout);
        return status;
      }
    }
    status = AttrLayout_Finalize(layout, 2);
    if (status != kStatusOk) {
      EXPECT_NE(layout->pending, nullptr) << "a failed finalisation leaves the layout declaring";
      EXPECT_EQ(layout->pending->count, 4);
      EXPECT_EQ(layout->offsets, nullptr);
      EXPECT_EQ(layout->row_pool, nullptr);
      AttrLayout_Destroy(layout);
      return status;
    }
    for (int i = 0; i < 3; ++i) {
      // AttrLayout_NewRow reports failure only by returning null, so the code for the sweep is
      // supplied here.
      if (AttrLayout_NewRow(layout) == nullptr) {
        AttrLayout_Destroy(layout);
        return kStatusOutOfMemory;
      }
    }
    AttrLayout_Destroy(layout);
    return kStatusOk;
  });
  EXPECT_GT(failures, 10);
}

TEST_F(AttrLayoutTest, AFailedFinalisationCanBeRetried) {
  AttrLayout* layout = AttrLayout_Create(&settings, nullptr);
  AttrLayout_Declare(layout, 3, 0);
  AttrLayout_Declare(layout, 60, 2);
  // Finalisation makes at least three allocations. Each is failed in turn on the same layout, so
  // every attempt also shows that the one before left the declarations intact.
  for (int64_t k = 1; k <= 3; ++k) {
    host.fail_allocation_at(k);
    EXPECT_EQ(AttrLayout_Finalize(layout, 4), kStatusOutOfMemory) << k;
    host.fail_allocation_at(0);
  }
  ASSERT_EQ(AttrLayout_Finalize(layout, 4), 0);
  void* row = AttrLayout_NewRow(layout);
  // Id 3 takes bytes 0 to 3, and the 8-byte id 60 rounds 4 up to 8, the same place as without the
  // failed attempts.
  EXPECT_EQ(AttrLayout_Slot(layout, row, 60), static_cast<char*>(row) + 8);
  AttrLayout_Destroy(layout);
  EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
