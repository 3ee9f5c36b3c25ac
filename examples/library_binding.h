// How the example host binds the two libraries, as a host runtime does:
// the kernel first, then the factory.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "frame/entry_table.h"
#include "testhost/bound_library.h"
#include "testhost/recording_handler.h"

namespace testhost {
class FakeHost;
}

struct BoundExtension {
  testhost::RecordingOwner owner;
  GraphExtEntryTable* table = nullptr;
};

// quorvel's entry table; false, with the reason printed, when the factory fails.
bool bind(const testhost::BoundLibrary& library, testhost::FakeHost& host, BoundExtension* extension,
          int64_t* major = nullptr, int64_t* minor = nullptr);

// Terminates quorvel's entry table; false, with the code printed, when it fails.
bool terminate_bound(GraphExtEntryTable* table);

// dranfeld's entry record, whose factory reads the kernel that qvextver
// stored; null, with the reason printed, when it cannot be had.
CommEngineInterface* bind_engine(const testhost::BoundLibrary& library, testhost::FakeHost& host,
                                 int64_t* major = nullptr, int64_t* minor = nullptr);
