// Kernel slot 15: the host's text formatting, strict about its arguments.
#include <algorithm>

#include "testhost/fake_host.h"
#include "testhost/recorded_message.h"

namespace testhost {

namespace {
constexpr int32_t kHostBadArgument = static_cast<int32_t>(0x803fc003u);
}  // namespace

int32_t FakeHost::format_text_slot(HostKernel* kernel, HostFormatContext context, const char16_t* format,
                                   int64_t format_length, char16_t* buffer, int64_t capacity, int64_t* length,
                                   int64_t zero, va_list args) {
  FakeHost* self = of(kernel);
  ++self->format_calls_;
  // The call is counted before this point, so injected failures and refused arguments show in
  // format_text_calls too.
  if (self->format_failure_ != 0) return self->format_failure_;
  if (context.object != nullptr || context.flags != 0 || format == nullptr || format_length < 0 || zero != 0 ||
      buffer == nullptr || capacity < 1 || length == nullptr)
    return kHostBadArgument;
  // The formatter consumes a copy, which leaves the caller's args where they were.
  va_list copy;
  va_copy(copy, args);
  const std::u16string text = format_wide(format, format_length, copy);
  va_end(copy);
  // One unit is kept for the terminator: a 10-unit text with capacity 4 writes 3 units and a zero,
  // sets length to 3 and still answers 0, so the return code does not reveal a cut.
  const auto units = std::min<int64_t>(static_cast<int64_t>(text.size()), capacity - 1);
  std::copy(text.begin(), text.begin() + units, buffer);
  buffer[units] = 0;
  *length = units;
  return 0;
}

}  // namespace testhost
