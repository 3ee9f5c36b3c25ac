// A test that binds the built library as a host does and holds its entry table.
#pragma once

#include <gtest/gtest.h>

#include "testhost/bound_library.h"

template <typename Base>
class BoundTableTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(library.ok()) << library.error();
    int64_t major = 0, minor = 0;
    library.extver(this->host.kernel(), &major, &minor);
    table = library.create(this->host.kernel(), &this->owner);
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(table->terminate(table), 0);
    Base::TearDown();
  }

  testhost::BoundLibrary library{testhost::quorvel_path()};
  GraphExtEntryTable* table = nullptr;
};
