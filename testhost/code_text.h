// Codes and statuses as a user reads them, through the stand-in's catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "testhost/recording_handler.h"

namespace testhost {

// "0x803fc002": a code's hex form, as every line prints it.
std::string hex_code(int32_t code);

// "0x803fc002 (out of memory)": the code with the catalogue's text beside it
// when the catalogue has one.
std::string code_text(int32_t code);

// A result status as printed: the number (0, 7, -2), or, when the status
// holds a code (a reach work record's 0x803fc002), the code with its text.
std::string status_text(int32_t status);

// A run's code as printed: with the catalogue's text beside it,
// "0x803fc003 (a bad argument, ...)", unless the run sent a message of that
// code, whose line carries the text.
std::string run_code(int32_t code, const RecordingHandler& handler);

}  // namespace testhost
