// Ring buffer of 8-byte items for breadth-first work; doubles when full.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct Queue {
  GraphExtSettings* settings;
  int32_t head;  // index of the front item
  int32_t tail;  // index of the last item; -1 when nothing was pushed since creation or reset
  int64_t* buffer;
  int32_t count;
  int32_t capacity;
};
static_assert(offsetof(Queue, settings) == 0);
static_assert(offsetof(Queue, head) == 8);
static_assert(offsetof(Queue, tail) == 12);
static_assert(offsetof(Queue, buffer) == 16);
static_assert(offsetof(Queue, count) == 24);
static_assert(offsetof(Queue, capacity) == 28);
static_assert(sizeof(Queue) == 32);

// A capacity below 1 counts as 1, so that doubling always makes room.
Queue* Queue_Create(GraphExtSettings* settings, int32_t capacity, int32_t* status);
void Queue_Reset(Queue* queue);
void Queue_Destroy(Queue* queue);

// Out of line: the rare paths of the push and pop below.
int32_t Queue_Grow(Queue* queue);
int64_t Queue_PopEmpty(Queue* queue);

// Push and pop run once per visited node, so they are inline.

// 0; 0x803fc002 or 0x803fc003 (no room in 32 bits) with the queue unchanged.
inline int32_t Queue_Push(Queue* queue, int64_t item) {
  if (queue->count == queue->capacity) {
    const int32_t status = Queue_Grow(queue);
    if (status != 0) return status;
  }
  if (++queue->tail == queue->capacity) queue->tail = 0;
  queue->buffer[queue->tail] = item;
  ++queue->count;
  return 0;
}

// The front item; popping an empty queue is an internal assertion and gives 0.
inline int64_t Queue_Pop(Queue* queue) {
  if (queue->count <= 0) return Queue_PopEmpty(queue);
  --queue->count;
  const int64_t item = queue->buffer[queue->head];
  if (++queue->head == queue->capacity) queue->head = 0;
  return item;
}
