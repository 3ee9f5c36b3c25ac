/*
 * Checks the int64_t stack: last-in, first-out order, doubling when full, and an unchanged stack
 * after a refused or failed push. The field top is the position of the last item, so it is -1 when
 * empty and capacity - 1 when full, and several tests steer or read it directly.
 */
#include <cstdint>
#include <vector>

#include "core/containers/stack.h"
#include "tests/support/container_fixture.h"

namespace {

using StackTest = PoolSettingsTest;

TEST_F(StackTest, GrowsFromTenToTwentyAndPopsInReverse) {
  int32_t status = -1;
  Stack* stack = Stack_Create(&settings, 10, &status);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(stack->top, -1);
  for (int64_t i = 0; i < 10; ++i) ASSERT_EQ(Stack_Push(stack, i * 3), 0);
  EXPECT_EQ(stack->capacity, 10);
  // Ten items fill the buffer, so the eleventh push is the first one that must grow it.
  ASSERT_EQ(Stack_Push(stack, 30), 0);
  EXPECT_EQ(stack->capacity, 20);
  std::vector<int64_t> popped;
  while (stack->top >= 0) popped.push_back(Stack_Pop(stack));
  EXPECT_EQ(popped, (std::vector<int64_t>{30, 27, 24, 21, 18, 15, 12, 9, 6, 3, 0}));
  EXPECT_EQ(stack->top, -1);
  Stack_Destroy(stack);
  Stack_Destroy(nullptr);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(StackTest, AFailedGrowthKeepsTheStackWhole) {
  Stack* stack = Stack_Create(&settings, 2, nullptr);
  Stack_Push(stack, 1);
  Stack_Push(stack, 2);
  host.fail_allocation_at(1);
  EXPECT_EQ(Stack_Push(stack, 3), kStatusOutOfMemory);
  host.fail_allocation_at(0);
  EXPECT_EQ(stack->top, 1);
  EXPECT_EQ(stack->capacity, 2);
  ASSERT_NE(stack->buffer, nullptr);
  EXPECT_EQ(Stack_Pop(stack), 2);
  EXPECT_EQ(Stack_Pop(stack), 1);
  Stack_Destroy(stack);
  EXPECT_EQ(host.live_blocks(), 0) << "the buffer is still the stack's to free";
}

TEST_F(StackTest, ACapacityBeyond32BitsIsRefused) {
  Stack* stack = Stack_Create(&settings, 1, nullptr);
  const Stack saved = *stack;
  stack->capacity = 1 << 30;
  // Together with the capacity above this looks full, and doubling 2^30 gives 2147483648, one more
  // than int32_t can hold.
  stack->top = (1 << 30) - 1;
  EXPECT_EQ(Stack_Push(stack, 1), kStatusBadArgument);
  EXPECT_EQ(stack->top, (1 << 30) - 1);
  EXPECT_EQ(stack->buffer, saved.buffer);
  *stack = saved;
  Stack_Destroy(stack);
}

TEST_F(StackTest, PoppingAnEmptyStackIsAnAssertion) {
  Stack* stack = Stack_Create(&settings, 0, nullptr);
  EXPECT_EQ(stack->capacity, 1);
  // The empty pop returns 0 and leaves top at -1; it must not step down to -2, or the next push
  // would write before the buffer.
  EXPECT_EQ(Stack_Pop(stack), 0);
  EXPECT_EQ(stack->top, -1);
  expected_aborts = 1;
  ASSERT_EQ(handler.texts().size(), 1u);
  EXPECT_NE(handler.texts()[0].text.find("stack.cpp"), std::string::npos);
  Stack_Destroy(stack);
}

TEST_F(StackTest, SurvivesEveryAllocationFailure) {
  const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
    int32_t status = -1;
    Stack* stack = Stack_Create(&settings, 1, &status);
    if (stack == nullptr) return status;
    // The loop ends at the first failed push, so its status is what the sweep sees, and the stack
    // is destroyed either way.
    for (int64_t i = 0; i < 20 && status == kStatusOk; ++i) status = Stack_Push(stack, i);
    Stack_Destroy(stack);
    return status;
  });
  // Two allocations create the stack, and 20 pushes from capacity 1 grow it five times: 2, 4, 8,
  // 16, 32.
  EXPECT_EQ(failures, 2 + 5);
}

}  // namespace
