// Array stack of 8-byte items for depth-first work and the order of visits
// of the Brandes passes; doubles when full.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct Stack {
  GraphExtSettings* settings;
  int32_t top;  // index of the top item, -1 when empty
  int32_t reserved0;
  int64_t* buffer;
  int32_t capacity;
  int32_t reserved1;
};
static_assert(offsetof(Stack, settings) == 0);
static_assert(offsetof(Stack, top) == 8);
static_assert(offsetof(Stack, buffer) == 16);
static_assert(offsetof(Stack, capacity) == 24);
static_assert(sizeof(Stack) == 32);

// A capacity below 1 counts as 1, so that doubling always makes room.
Stack* Stack_Create(GraphExtSettings* settings, int32_t capacity, int32_t* status);
void Stack_Destroy(Stack* stack);

// Out of line: the rare paths of the push and pop below.
int32_t Stack_Grow(Stack* stack);
int64_t Stack_PopEmpty(Stack* stack);

// Push and pop run once per visited node, so they are inline.

// 0; 0x803fc002 or 0x803fc003 (no room in 32 bits) with the stack unchanged.
inline int32_t Stack_Push(Stack* stack, int64_t item) {
  if (stack->top + 1 == stack->capacity) {
    const int32_t status = Stack_Grow(stack);
    if (status != 0) return status;
  }
  stack->buffer[++stack->top] = item;
  return 0;
}

// The top item; popping an empty stack is an internal assertion and gives 0.
inline int64_t Stack_Pop(Stack* stack) {
  if (stack->top < 0) return Stack_PopEmpty(stack);
  return stack->buffer[stack->top--];
}
