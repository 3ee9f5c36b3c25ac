// The stand-in host's catalogue of message argument shapes, one letter per
// argument: i int64, d double, s UTF-16 text as length then pointer,
// n a 100-unit name field passed by address.
#pragma once

#include <cstdint>

namespace testhost {

// The shape of a message code's arguments; "" for codes with none or unknown codes.
const char* message_shape(int64_t code);

}  // namespace testhost
