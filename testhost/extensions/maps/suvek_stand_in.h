// The stand-in for the host's map-iteration extension "suvek": an iterator
// walks the records of a "gulbo" record map in the order they went in.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/suvek.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

class SuvekStandIn {
 public:
  SuvekStandIn();
  ~SuvekStandIn();
  SuvekStandIn(const SuvekStandIn&) = delete;
  SuvekStandIn& operator=(const SuvekStandIn&) = delete;

  HostExtension* load();
  // A failing creation answers null.
  CallFaults& faults() { return faults_; }

  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  int64_t live_iterators() const { return live_iterators_.load(); }

 private:
  struct Iterator;
  static Iterator* iterator_of(SuvekIterator* iterator, const char* call);
  static SuvekIterator* create_slot(SuvekExtension* extension, const SuvekIteratorSpec* spec);
  static int32_t destroy_slot(SuvekIterator* iterator);
  static void* first_slot(SuvekIterator* iterator);
  static void* next_slot(SuvekIterator* iterator);

  ExtensionHandles handles_;
  CallFaults faults_;
  std::atomic<int64_t> live_iterators_{0};
  std::mutex mutex_;
  std::vector<Iterator*> iterators_;  // destroyed ones stay until the stand-in goes
};

}  // namespace testhost
