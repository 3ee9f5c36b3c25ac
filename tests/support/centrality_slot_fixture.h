// Centrality runs through the entry table of the loaded library: an
// instance of the centrality kind that reports to the test's handler, its
// options set by code and its result status read back.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/bound_table_fixture.h"
#include "tests/support/spectral_fixture.h"

// Option codes with their values.
using CentralityOptionValues = std::vector<std::pair<int32_t, int32_t>>;

class CentralitySlotTest : public BoundTableTest<SpectralTest> {
 protected:
  void SetUp() override {
    BoundTableTest<SpectralTest>::SetUp();
    int32_t status = -1;
    instance = table->create_instance(table, 3, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(table->inst_set_message_handler(instance, &handler), 0);
  }
  void TearDown() override {
    EXPECT_EQ(table->destroy_instance(instance), 0);
    BoundTableTest<SpectralTest>::TearDown();
  }

  void select(const CentralityOptionValues& selection) {
    for (const auto& [code, value] : selection) ASSERT_EQ(table->set_int_option(instance, code, value), 0) << code;
  }
  int32_t status() {
    int32_t value = -99;
    EXPECT_EQ(table->get_int_result(instance, 500, &value), 0);
    return value;
  }

  GraphExtInstance* instance = nullptr;
};
