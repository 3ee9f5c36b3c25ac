// The one way codes and levels reach the host: the message handler's report
// and text slots and the owner's report slot all read a 64-bit word, and the
// host expects the 32-bit value sign-extended into it (0x82fff0cd arrives as
// 0xffffffff82fff0cd, like every status code). A code is a HostCode, so a
// catalogue constant cannot be passed as a bare, zero-extended integer.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "host/message_handler.h"
#include "host/owner.h"

class HostCode {
 public:
  constexpr HostCode() = default;
  // A catalogue code as written, 0x82fff0cd and the like.
  constexpr explicit HostCode(uint32_t catalogue_code) : word_(static_cast<int32_t>(catalogue_code)) {}
  // A status code sent as a message, 0x803fc002 and the like.
  constexpr explicit HostCode(int32_t status) : word_(status) {}

  // The word the host receives.
  constexpr int64_t word() const { return word_; }
  // The same code as a 32-bit status, for codes that are also returned.
  constexpr int32_t status() const { return static_cast<int32_t>(word_); }
  constexpr bool operator==(HostCode other) const { return word_ == other.word_; }
  constexpr bool operator!=(HostCode other) const { return word_ != other.word_; }

 private:
  int64_t word_ = 0;
};

// The host reads every integer argument as 64 bits: a narrower one would
// arrive with whatever its register held above it.
template <typename... Args>
constexpr bool host_arguments_sound() {
  return ((std::is_same_v<Args, int64_t> || std::is_same_v<Args, double> || std::is_pointer_v<Args>)&&...);
}

// Handler slot 0: the level and the code, then the arguments of the code's catalogue shape.
template <typename... Args>
int32_t host_report(HostMessageHandler* handler, int32_t level, HostCode code, Args... args) {
  static_assert(host_arguments_sound<Args...>(), "message arguments travel as int64, double or pointers");
  return handler->report(handler, int64_t{level}, code.word(), args...);
}

// Handler slot 1: a UTF-16 debug format with its length in units, then its arguments.
template <typename... Args>
int32_t host_print_text(HostMessageHandler* handler, int32_t level, const char16_t* format, int64_t length,
                        Args... args) {
  static_assert(host_arguments_sound<Args...>(), "text arguments travel as int64, double or pointers");
  return handler->print_text(handler, int64_t{level}, format, length, args...);
}

// Owner slot 7, with the caller's argument list.
int32_t host_owner_report(HostOwner* owner, int32_t level, HostCode code, va_list args);
