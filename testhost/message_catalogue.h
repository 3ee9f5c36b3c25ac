// The stand-in host's message catalogue. Each code has the shape of its
// arguments, one letter per argument: i int64, d double, s UTF-16 text as
// length then pointer, n a 100-unit name field passed by address; and the
// text a user reads, where %1 to %5 stand for the arguments in order.
#pragma once

#include <cstdint>
#include <vector>

namespace testhost {

// The shape of a message code's arguments; "" for codes with none or unknown codes.
const char* message_shape(int64_t code);
// The text of a message code; "" for unknown codes.
const char* message_text(int64_t code);
// Every code the catalogue holds.
std::vector<uint32_t> catalogue_codes();

}  // namespace testhost
