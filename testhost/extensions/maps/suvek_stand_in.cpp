/*
 * Hands out iterators over a record map through function slots. Loading yields an extension table
 * whose create slot makes an iterator, and the iterator's own slots then fetch records by position
 * from the map it was made for. A caller must use first before next, and may use first again to
 * start over. Calls on an iterator pass through one check that records misuse and refuses null,
 * unmarked or destroyed ones.
 */
#include "testhost/extensions/maps/suvek_stand_in.h"

#include <string>

#include "testhost/extensions/maps/gulbo_stand_in.h"
#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr uint64_t kIteratorMark = 0x726574696b7673ULL;  // "svkiter"
constexpr char kExtension[] = "suvek";

}  // namespace

struct SuvekStandIn::Iterator : SuvekIterator {
  uint64_t mark;
  SuvekStandIn* owner;
  bool destroyed;
  GulboMap* map;
  int64_t position;  // of the record last handed out; -1 before the first
};

SuvekStandIn::SuvekStandIn() : handles_(this, kExtension) {}

SuvekStandIn::~SuvekStandIn() {
  for (Iterator* iterator : iterators_) delete iterator;
}

HostExtension* SuvekStandIn::load() {
  HostExtension* table = handles_.load(sizeof(SuvekExtension));
  if (table != nullptr) suvek_of(table)->create_iterator = create_slot;
  return table;
}

SuvekStandIn::Iterator* SuvekStandIn::iterator_of(SuvekIterator* iterator, const char* call) {
  auto* record = static_cast<Iterator*>(iterator);
  // The mark is tested before the destroyed flag, because on a foreign pointer the other fields
  // mean nothing.
  if (record == nullptr || record->mark != kIteratorMark) {
    record_misuse(std::string("suvek: ") + call + " on something that is not an iterator");
    return nullptr;
  }
  if (record->destroyed) {
    record_misuse(std::string("suvek: ") + call + " on a destroyed iterator");
    return nullptr;
  }
  return record;
}

SuvekIterator* SuvekStandIn::create_slot(SuvekExtension* extension, const SuvekIteratorSpec* spec) {
  auto* self = static_cast<SuvekStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return nullptr;
  int32_t code = 0;
  if (self->faults_.next_call_fails(&code)) return nullptr;
  if (spec == nullptr || spec->zero != 0 || GulboStandIn::records_of(spec->map) == nullptr) {
    record_misuse("suvek: an iterator over something that is not {0, a live map}");
    return nullptr;
  }
  auto* iterator = new Iterator{};
  iterator->destroy = destroy_slot;
  iterator->first = first_slot;
  iterator->next = next_slot;
  iterator->mark = kIteratorMark;
  iterator->owner = self;
  iterator->map = spec->map;
  iterator->position = -1;
  // The lock covers only the list; the fields above are filled before the iterator is reachable by
  // others.
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->iterators_.push_back(iterator);
  ++self->live_iterators_;
  return iterator;
}

int32_t SuvekStandIn::destroy_slot(SuvekIterator* iterator) {
  Iterator* record = iterator_of(iterator, "destroy");
  if (record == nullptr) return static_cast<int32_t>(0x803fc003u);
  // The record is flagged and not deleted, so iterator_of can still read it, catch a second
  // destroy and keep the live count from falling twice.
  record->destroyed = true;
  --record->owner->live_iterators_;
  return 0;
}

void* SuvekStandIn::first_slot(SuvekIterator* iterator) {
  Iterator* record = iterator_of(iterator, "first");
  if (record == nullptr) return nullptr;
  record->position = 0;
  const RecordMap* records = GulboStandIn::records_of(record->map);
  return records != nullptr ? records->record_at(0) : nullptr;
}

void* SuvekStandIn::next_slot(SuvekIterator* iterator) {
  Iterator* record = iterator_of(iterator, "next");
  if (record == nullptr) return nullptr;
  if (record->position < 0) {
    record_misuse("suvek: next before first");
    return nullptr;
  }
  const RecordMap* records = GulboStandIn::records_of(record->map);
  if (records == nullptr) return nullptr;
  // The position stops at the count, so calls past the end keep asking for the same index. With 2
  // records, first sets 0 and further calls of next give 1, 2, 2.
  if (record->position < records->count()) ++record->position;
  return records->record_at(record->position);
}

}  // namespace testhost
