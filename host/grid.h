// The host's message-passing binding of a grid run: one table of words (the
// general's rank and the handles of types, operations, communicator and the
// in-place marker) and slots that behave like the MPI operation of the same
// name. Captains are ranks 0 to n-1, the general is rank n (word 0), so
// per-rank arrays have n + 1 entries. Every slot answers 0 or a failure code.
#pragma once

#include "host/host_types.h"

struct HostGrid;
struct CommEngineInterface;

// A handle of the binding: a type, an operation, a communicator or the marker.
using HostGridWord = void*;

// Where a receive leaves its source, tag and error.
struct HostGridStatus {
  int32_t source;
  int32_t tag;
  int32_t error;
  int32_t reserved[5];
};
static_assert(sizeof(HostGridStatus) == 32);

// Element sequences that describe a record read from the client: int32 words
// with the element type in the top byte and the count in the low 24 bits.
constexpr int32_t kGridElementStart = 9;
constexpr int32_t kGridElementPointer = 8;  // one 8-byte pointer-sized item
constexpr int32_t kGridElementInt32 = 3;
constexpr int32_t kGridElementDouble = 5;
constexpr int32_t kGridElementEnd = 10;
constexpr int32_t grid_element(int32_t type, int32_t count) { return static_cast<int32_t>((uint32_t(type) << 24) | uint32_t(count)); }
constexpr int32_t grid_element_type(int32_t element) { return static_cast<int32_t>(uint32_t(element) >> 24); }
constexpr int32_t grid_element_count(int32_t element) { return element & 0xffffff; }

using HostGridBroadcastFn = int32_t (*)(void* buffer, int32_t count, HostGridWord type, int32_t root, HostGridWord comm);
using HostGridRankFn = int32_t (*)(HostGridWord comm, int32_t* rank);
using HostGridSendFn = int32_t (*)(const void* buffer, int32_t count, HostGridWord type, int32_t destination,
                                   int32_t tag, HostGridWord comm);
using HostGridReceiveFn = int32_t (*)(void* buffer, int32_t count, HostGridWord type, int32_t source, int32_t tag,
                                      HostGridWord comm, HostGridStatus* status);
using HostGridAbortFn = int32_t (*)(HostGridWord comm, int32_t code);
using HostGridBarrierFn = int32_t (*)(HostGridWord comm);
// send may be the in-place marker on the root; receive is ignored off it.
using HostGridReduceFn = int32_t (*)(const void* send, void* receive, int32_t count, HostGridWord type,
                                     HostGridWord operation, int32_t root, HostGridWord comm);
using HostGridAllReduceFn = int32_t (*)(const void* send, void* receive, int32_t count, HostGridWord type,
                                        HostGridWord operation, HostGridWord comm);
// The client link, general only: a record read whole and converted by its
// element sequence, and bytes sent in order.
using HostGridClientReceiveFn = int32_t (*)(CommEngineInterface* record, void* buffer, int64_t bytes,
                                            const int32_t* elements);
using HostGridClientSendFn = int32_t (*)(CommEngineInterface* record, const void* buffer, int64_t bytes);
using HostGridGatherFn = int32_t (*)(const void* send, int32_t send_count, HostGridWord send_type, void* receive,
                                     int32_t receive_count, HostGridWord receive_type, int32_t root,
                                     HostGridWord comm);
using HostGridGatherCountsFn = int32_t (*)(const void* send, int32_t send_count, HostGridWord send_type,
                                           void* receive, const int32_t* counts, const int32_t* displacements,
                                           HostGridWord receive_type, int32_t root, HostGridWord comm);
using HostGridAllGatherFn = int32_t (*)(const void* send, int32_t send_count, HostGridWord send_type, void* receive,
                                        int32_t receive_count, HostGridWord receive_type, HostGridWord comm);
// send may be the in-place marker.
using HostGridAllGatherCountsFn = int32_t (*)(const void* send, int32_t send_count, HostGridWord send_type,
                                              void* receive, const int32_t* counts, const int32_t* displacements,
                                              HostGridWord receive_type, HostGridWord comm);
using HostGridAllToAllCountsFn = int32_t (*)(const void* send, const int32_t* send_counts,
                                             const int32_t* send_displacements, HostGridWord send_type, void* receive,
                                             const int32_t* receive_counts, const int32_t* receive_displacements,
                                             HostGridWord receive_type, HostGridWord comm);
using HostGridContiguousFn = int32_t (*)(int32_t count, HostGridWord old_type, HostGridWord* new_type);
using HostGridCommitFn = int32_t (*)(HostGridWord* type);

struct HostGrid {
  int64_t general_rank;               // 0: n, an int32 value
  HostGridWord byte_type;             // 1
  HostSlot slot2;
  HostGridWord int32_type;            // 3
  HostGridWord int64_type;            // 4
  HostSlot slot5;
  HostGridWord byte_type_6;           // 6
  HostGridWord double_type;           // 7
  HostGridWord comm;                  // 8
  HostSlot slots9_16[8];
  HostGridBroadcastFn broadcast;      // 17
  HostSlot slots18_22[5];
  HostGridRankFn rank;                // 23: asked once at grid start
  HostGridRankFn report_rank;         // 24: asked by the centrality runs by group
  HostGridSendFn send;                // 25
  HostGridReceiveFn receive;          // 26
  HostGridAbortFn abort;              // 27
  HostGridBarrierFn barrier;          // 28
  HostSlot slots29_33[5];
  HostGridReduceFn reduce;            // 34
  HostGridAllReduceFn all_reduce;     // 35
  HostSlot slot36;
  HostGridWord max_operation;         // 37
  HostGridWord in_place;              // 38
  HostGridWord sum_operation;         // 39
  HostSlot slots40_46[7];
  HostGridClientReceiveFn client_receive;  // 47
  HostGridClientSendFn client_send;        // 48
  HostSlot slots49_57[9];
  HostGridGatherFn gather;            // 58
  HostGridGatherFn scatter;           // 59
  HostGridAllGatherFn all_gather;     // 60
  HostSlot slots61_63[3];
  HostGridWord int64_type_64;         // 64
  HostSlot slots65_67[3];
  HostGridWord min_operation;         // 68
  HostSlot slots69_88[20];
  HostGridGatherCountsFn gather_counts;        // 89
  HostSlot slot90;
  HostGridAllGatherCountsFn all_gather_counts;  // 91
  HostSlot slots92_94[3];
  HostGridAllGatherFn all_to_all;              // 95
  HostGridAllToAllCountsFn all_to_all_counts;  // 96
  HostSlot slots97_106[10];
  HostGridContiguousFn contiguous;    // 107
  HostGridCommitFn commit;            // 108
};
static_assert(offsetof(HostGrid, general_rank) == host_slot_offset(0));
static_assert(offsetof(HostGrid, byte_type) == host_slot_offset(1));
static_assert(offsetof(HostGrid, int32_type) == host_slot_offset(3));
static_assert(offsetof(HostGrid, report_rank) == host_slot_offset(24));
static_assert(offsetof(HostGrid, int64_type) == host_slot_offset(4));
static_assert(offsetof(HostGrid, byte_type_6) == host_slot_offset(6));
static_assert(offsetof(HostGrid, double_type) == host_slot_offset(7));
static_assert(offsetof(HostGrid, comm) == host_slot_offset(8));
static_assert(offsetof(HostGrid, broadcast) == host_slot_offset(17));
static_assert(offsetof(HostGrid, rank) == host_slot_offset(23));
static_assert(offsetof(HostGrid, send) == host_slot_offset(25));
static_assert(offsetof(HostGrid, receive) == host_slot_offset(26));
static_assert(offsetof(HostGrid, abort) == host_slot_offset(27));
static_assert(offsetof(HostGrid, barrier) == host_slot_offset(28));
static_assert(offsetof(HostGrid, reduce) == host_slot_offset(34));
static_assert(offsetof(HostGrid, all_reduce) == host_slot_offset(35));
static_assert(offsetof(HostGrid, max_operation) == host_slot_offset(37));
static_assert(offsetof(HostGrid, in_place) == host_slot_offset(38));
static_assert(offsetof(HostGrid, sum_operation) == host_slot_offset(39));
static_assert(offsetof(HostGrid, client_receive) == host_slot_offset(47));
static_assert(offsetof(HostGrid, client_send) == host_slot_offset(48));
static_assert(offsetof(HostGrid, gather) == host_slot_offset(58));
static_assert(offsetof(HostGrid, scatter) == host_slot_offset(59));
static_assert(offsetof(HostGrid, all_gather) == host_slot_offset(60));
static_assert(offsetof(HostGrid, int64_type_64) == host_slot_offset(64));
static_assert(offsetof(HostGrid, min_operation) == host_slot_offset(68));
static_assert(offsetof(HostGrid, gather_counts) == host_slot_offset(89));
static_assert(offsetof(HostGrid, all_gather_counts) == host_slot_offset(91));
static_assert(offsetof(HostGrid, all_to_all) == host_slot_offset(95));
static_assert(offsetof(HostGrid, all_to_all_counts) == host_slot_offset(96));
static_assert(offsetof(HostGrid, contiguous) == host_slot_offset(107));
static_assert(offsetof(HostGrid, commit) == host_slot_offset(108));
static_assert(sizeof(HostGrid) == host_slot_offset(109));

// The general's rank n, also the number of captains.
inline int32_t host_grid_general(const HostGrid* grid) { return static_cast<int32_t>(grid->general_rank); }

// Bytes of the record an element sequence describes (start to end); -1 when
// the sequence holds an unknown type or does not begin and end as it should.
inline int64_t grid_element_bytes(const int32_t* elements, int32_t max_elements) {
  if (elements == nullptr || max_elements < 2 || grid_element_type(elements[0]) != kGridElementStart) return -1;
  int64_t bytes = 0;
  for (int32_t i = 1; i < max_elements; ++i) {
    const int64_t count = grid_element_count(elements[i]);
    switch (grid_element_type(elements[i])) {
      case kGridElementEnd:
        return bytes;
      case kGridElementPointer:
      case kGridElementDouble:
        bytes += 8 * count;
        break;
      case kGridElementInt32:
        bytes += 4 * count;
        break;
      default:
        return -1;
    }
  }
  return -1;
}
