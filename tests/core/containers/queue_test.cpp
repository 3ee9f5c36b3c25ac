/*
 * Checks the int64_t queue as a ring buffer: where head and tail stand, how it doubles when full,
 * and what survives a failed growth. The tests read the struct's fields directly as well as
 * pushing and popping, because wrapping and regrowing must never show in the first-in, first-out
 * order. A test that ends by asking for zero live blocks also proves that Queue_Destroy gave
 * everything back.
 */
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "core/containers/queue.h"
#include "tests/support/container_fixture.h"

namespace {

using QueueTest = PoolSettingsTest;

// Stops on count and not on a popped value, since 0 is a valid item and also what a pop from an
// empty queue returns.
std::vector<int64_t> drain(Queue* queue) {
  std::vector<int64_t> items;
  while (queue->count > 0) items.push_back(Queue_Pop(queue));
  return items;
}

TEST_F(QueueTest, WrapsThenGrowsInOrder) {
  int32_t status = -1;
  Queue* queue = Queue_Create(&settings, 2, &status);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(queue->head, 0);
  EXPECT_EQ(queue->tail, -1);
  EXPECT_EQ(Queue_Push(queue, 1), 0);
  EXPECT_EQ(Queue_Push(queue, 2), 0);
  EXPECT_EQ(Queue_Pop(queue), 1);
  EXPECT_EQ(Queue_Push(queue, 3), 0);
  EXPECT_EQ(queue->tail, 0) << "three wraps to position 0";
  EXPECT_EQ(queue->head, 1);
  // The two slots hold 3 and 2 with head at 1, so this push has to grow. The items are laid out
  // again from position 0 as 2, 3, and the 4 lands at position 2.
  EXPECT_EQ(Queue_Push(queue, 4), 0);
  EXPECT_EQ(queue->capacity, 4);
  EXPECT_EQ(queue->head, 0);
  EXPECT_EQ(queue->tail, 2);
  EXPECT_EQ(drain(queue), (std::vector<int64_t>{2, 3, 4}));
  Queue_Destroy(queue);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(QueueTest, KeepsFirstInFirstOutThroughRandomTraffic) {
  for (int32_t capacity : {1, 3, 10}) {
    Queue* queue = Queue_Create(&settings, capacity, nullptr);
    std::deque<int64_t> model;
    std::mt19937_64 random(static_cast<uint64_t>(capacity));
    for (int step = 0; step < 5000; ++step) {
      // Pushes win about three times in five, so the queue gains roughly 0.2 items a step and
      // nears 1000 by the end. It therefore grows several times from each starting capacity while
      // still wrapping in between.
      if (model.empty() || random() % 5 < 3) {
        const int64_t item = static_cast<int64_t>(random());
        ASSERT_EQ(Queue_Push(queue, item), 0);
        model.push_back(item);
      } else {
        ASSERT_EQ(Queue_Pop(queue), model.front());
        model.pop_front();
      }
      ASSERT_EQ(queue->count, static_cast<int32_t>(model.size()));
    }
    EXPECT_EQ(drain(queue), std::vector<int64_t>(model.begin(), model.end()));
    Queue_Reset(queue);
    EXPECT_EQ(queue->tail, -1);
    EXPECT_EQ(Queue_Push(queue, 5), 0);
    EXPECT_EQ(Queue_Pop(queue), 5);
    Queue_Destroy(queue);
  }
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(QueueTest, AFailedGrowthLeavesTheQueueUnchanged) {
  Queue* queue = Queue_Create(&settings, 3, nullptr);
  Queue_Push(queue, 1);
  Queue_Push(queue, 2);
  Queue_Pop(queue);
  Queue_Push(queue, 3);
  Queue_Push(queue, 4);  // full and wrapped: head 1, tail 0
  const Queue before = *queue;
  // The growth is the next allocation, so failing number 1 hits it. Setting 0 afterwards turns the
  // failure off, and the same push then succeeds.
  host.fail_allocation_at(1);
  EXPECT_EQ(Queue_Push(queue, 5), kStatusOutOfMemory);
  host.fail_allocation_at(0);
  EXPECT_EQ(queue->head, before.head);
  EXPECT_EQ(queue->tail, before.tail);
  EXPECT_EQ(queue->count, before.count);
  EXPECT_EQ(queue->capacity, before.capacity);
  EXPECT_EQ(queue->buffer, before.buffer);
  EXPECT_EQ(Queue_Push(queue, 5), 0);
  EXPECT_EQ(drain(queue), (std::vector<int64_t>{2, 3, 4, 5}));
  Queue_Destroy(queue);
  EXPECT_EQ(host.live_blocks(), 0);
}

TEST_F(QueueTest, ACapacityBeyond32BitsIsRefused) {
  Queue* queue = Queue_Create(&settings, 1, nullptr);
  Queue saved = *queue;
  // Pretend to be full at 2^30 items: doubling would leave 32 bits, so the push stops before touching the buffer.
  queue->capacity = 1 << 30;
  queue->count = 1 << 30;
  EXPECT_EQ(Queue_Push(queue, 1), kStatusBadArgument);
  // Both checks must come before the saved struct is put back, or they would pass whatever the
  // push had done.
  EXPECT_EQ(queue->capacity, 1 << 30);
  EXPECT_EQ(queue->buffer, saved.buffer);
  *queue = saved;
  Queue_Destroy(queue);
}

TEST_F(QueueTest, CapacitiesBelowOneStillGrow) {
  // Doubling 0 would stay at 0, so such capacities are raised to 1. Five pushes then take it
  // through 2 and 4 to 8.
  for (int32_t capacity : {0, -5}) {
    Queue* queue = Queue_Create(&settings, capacity, nullptr);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->capacity, 1);
    for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(Queue_Push(queue, i), 0);
    EXPECT_EQ(drain(queue), (std::vector<int64_t>{0, 1, 2, 3, 4}));
    Queue_Destroy(queue);
  }
  Queue_Destroy(nullptr);
}

TEST_F(QueueTest, PoppingAnEmptyQueueIsAnAssertion) {
  Queue* queue = Queue_Create(&settings, 2, nullptr);
  EXPECT_EQ(Queue_Pop(queue), 0);
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(queue->head, 0);
  expected_aborts = 1;
  ASSERT_EQ(handler.texts().size(), 1u);
  EXPECT_NE(handler.texts()[0].text.find("queue.cpp"), std::string::npos);
  Queue_Destroy(queue);
}

TEST_F(QueueTest, SurvivesEveryAllocationFailure) {
  const int64_t failures = sweep_allocation_failures([&]() -> int32_t {
    int32_t status = -1;
    Queue* queue = Queue_Create(&settings, 2, &status);
    if (queue == nullptr) return status;
    for (int64_t i = 0; i < 20; ++i) {
      status = Queue_Push(queue, i);
      if (status != kStatusOk) break;
    }
    if (status == kStatusOk) {
      EXPECT_EQ(drain(queue).back(), 19);
    }
    Queue_Destroy(queue);
    return status;
  });
  // Creation makes two allocations, and 20 pushes from capacity 2 need four growths: 4, 8, 16, 32.
  EXPECT_EQ(failures, 2 + 4);
}

}  // namespace
