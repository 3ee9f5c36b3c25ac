// Common scalar conventions of the host interface: every host object is a
// table of 64-bit slots; levels and codes travel sign-extended to 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

using HostSlot = void*;  // a slot this system never calls or reads

static_assert(sizeof(HostSlot) == 8, "host slots are 64-bit");

// Place of slot N in a host object table.
constexpr std::size_t host_slot_offset(std::size_t slot) { return slot * 8; }
