#include "testhost/extensions/files/hobrint_stand_in.h"

#include <atomic>

#include "testhost/extensions/base/misuse_ledger.h"

namespace testhost {

namespace {

constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
constexpr char kExtension[] = "hobrint";

// Process-wide, so names stay unique across stand-ins.
std::u16string next_name() {
  // fetch_add returns the old value, so the first name is qvtemp1.pages.
  static std::atomic<int64_t> counter{0};
  std::u16string name = u"qvtemp";
  for (char c : std::to_string(counter.fetch_add(1) + 1)) name.push_back(static_cast<char16_t>(c));
  return name + u".pages";
}

}  // namespace

HobrintStandIn::HobrintStandIn(CallFaults* faults)
    : handles_(this, kExtension), faults_(faults != nullptr ? faults : &own_faults_) {}

HobrintStandIn::~HobrintStandIn() {
  for (char16_t* name : live_) delete[] name;
}

HostExtension* HobrintStandIn::load() {
  HostExtension* table = handles_.load(sizeof(HobrintExtension));
  if (table != nullptr) {
    hobrint_of(table)->make_temp_name = make_temp_name_slot;
    hobrint_of(table)->free_name = free_name_slot;
  }
  return table;
}

int64_t HobrintStandIn::live_names() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(live_.size());
}

std::vector<std::u16string> HobrintStandIn::names_made() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return made_;
}

int32_t HobrintStandIn::make_temp_name_slot(HobrintExtension* extension, int64_t zero1, int64_t zero2,
                                            int64_t minus_one, char16_t** name, int64_t* length, int64_t zero3) {
  auto* self = static_cast<HobrintStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return kBadArgument;
  int32_t code = 0;
  // An injected failure leaves both outputs untouched and records no misuse.
  if (self->faults_->next_call_fails(&code)) return code;
  if (zero1 != 0 || zero2 != 0 || minus_one != -1 || zero3 != 0 || name == nullptr || length == nullptr) {
    record_misuse("hobrint: temporary name asked with arguments other than (0, 0, -1, out, out, 0)");
    return kBadArgument;
  }
  const std::u16string text = next_name();
  // The extra unit holds the terminating zero, which the reported length leaves out: qvtemp1.pages
  // has length 13 in an array of 14.
  auto* copy = new char16_t[text.size() + 1];
  text.copy(copy, text.size());
  copy[text.size()] = 0;
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->live_.insert(copy);
  self->made_.push_back(text);
  *name = copy;
  *length = static_cast<int64_t>(text.size());
  return 0;
}

int32_t HobrintStandIn::free_name_slot(HobrintExtension* extension, char16_t* name) {
  auto* self = static_cast<HobrintStandIn*>(ExtensionHandles::service_of(&extension->head, kExtension));
  if (self == nullptr) return kBadArgument;
  int32_t code = 0;
  // Drawn first but answered last: the name is freed even when the call reports the injected code,
  // so a caller must not free it again.
  const bool fails = self->faults_->next_call_fails(&code);
  std::lock_guard<std::mutex> lock(self->mutex_);
  // Only an address found in live_ reaches delete[]. Any other, null included, is a misuse, and
  // that answer takes precedence over an injected code.
  if (self->live_.erase(name) == 0) {
    record_misuse("hobrint: free of a name it did not make or already freed");
    return kBadArgument;
  }
  delete[] name;
  return fails ? code : 0;
}

}  // namespace testhost
