/*
 * Asks a library for its version and then has its factory create the table or the engine, printing
 * failures to stderr. bind leaves the table and its owner in the BoundExtension, terminate_bound
 * ends a table, and bind_engine returns the engine record or null.
 */
#include "examples/library_binding.h"

#include <cstdio>

#include "examples/run_output.h"
#include "testhost/code_text.h"
#include "testhost/fake_host.h"

bool bind(const testhost::BoundLibrary& library, testhost::FakeHost& host, BoundExtension* extension, int64_t* major,
          int64_t* minor) {
  int64_t own_major = 0, own_minor = 0;
  // A null major or minor is replaced by a local, so the caller may leave out either. The version
  // is asked first and is filled in even when the factory fails.
  library.extver(host.kernel(), major != nullptr ? major : &own_major, minor != nullptr ? minor : &own_minor);
  extension->table = library.create(host.kernel(), &extension->owner);
  if (extension->table != nullptr) return true;
  // The factory tells its owner why.
  std::fprintf(stderr, "qvhost: the factory failed\n");
  for (const auto& report : extension->owner.reports())
    std::fprintf(stderr, "qvhost: %s\n", message_line(report).c_str());
  return false;
}

bool terminate_bound(GraphExtEntryTable* table) {
  const int32_t terminated = table->terminate(table);
  if (terminated != 0)
    std::fprintf(stderr, "qvhost: terminating quorvel failed: %s\n", testhost::code_text(terminated).c_str());
  return terminated == 0;
}

CommEngineInterface* bind_engine(const testhost::BoundLibrary& library, testhost::FakeHost& host, int64_t* major,
                                 int64_t* minor) {
  if (!library.ok()) {
    std::fprintf(stderr, "qvhost: %s\n", library.error().c_str());
    return nullptr;
  }
  int64_t own_major = 0, own_minor = 0;
  library.extver(host.kernel(), major != nullptr ? major : &own_major, minor != nullptr ? minor : &own_minor);
  // No owner is passed, so a failure has no reports to print, unlike in bind.
  CommEngineInterface* record = library.create_engine(host.kernel(), nullptr);
  if (record == nullptr) std::fprintf(stderr, "qvhost: the dranfeld factory failed\n");
  return record;
}
