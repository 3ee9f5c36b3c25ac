/*
 * Moves the job words between the record and their scattered places in the wire form, with one
 * offset table behind packing, unpacking and lookup, so the two directions agree.
 */
#include "commlib/base/job_wire.h"

#include <cstring>

#include "host/grid.h"

namespace {
// Entry k - 1 belongs to word k: word 7 sits at 0x050. The highest offset, 0x1e4, stays inside the
// 1200 bytes of int32 items.
constexpr int32_t kWireOffsets[kJobWords] = {
    0x004, 0x008, 0x00c, 0x010, 0x014, 0x018, 0x050, 0x054, 0x058, 0x05c, 0x060, 0x0a0, 0x0a4, 0x0a8, 0x064, 0x068,
    0x06c, 0x0c8, 0x0cc, 0x0d0, 0x0d4, 0x0d8, 0x190, 0x194, 0x0f0, 0x0f4, 0x0f8, 0x0fc, 0x100, 0x118, 0x1e0, 0x1e4,
};
}  // namespace

// With an 8-byte pointer the elements come to 8 + 120 + 160 + 8 + 8 + 800 + 1600 = 2704 bytes, the
// options' wire size.
const int32_t kOptionsWireElements[9] = {
    grid_element(kGridElementStart, 0),   grid_element(kGridElementPointer, 1), grid_element(kGridElementInt32, 30),
    grid_element(kGridElementDouble, 20), grid_element(kGridElementDouble, 1),  grid_element(kGridElementDouble, 1),
    grid_element(kGridElementInt32, 200), grid_element(kGridElementDouble, 200), grid_element(kGridElementEnd, 0),
};
const int32_t kJobWireElements[4] = {
    grid_element(kGridElementStart, 0),
    grid_element(kGridElementInt32, 300),
    grid_element(kGridElementDouble, 300),
    grid_element(kGridElementEnd, 0),
};

int32_t jobWireOffset(int32_t word) { return word >= 1 && word <= kJobWords ? kWireOffsets[word - 1] : -1; }

int32_t packJobDescriptor(const JobDescriptor* job, uint8_t* wire) {
  for (int32_t k = 0; k < kJobWords; ++k) std::memcpy(wire + kWireOffsets[k], &job->words[k], sizeof(int32_t));
  return 0;
}

int32_t unpackJobDescriptor(const uint8_t* wire, JobDescriptor* job) {
  for (int32_t k = 0; k < kJobWords; ++k) std::memcpy(&job->words[k], wire + kWireOffsets[k], sizeof(int32_t));
  return 0;
}
