// Recorded reports as a user reads them, through the stand-in's catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "testhost/recorded_message.h"

namespace testhost {

// The catalogue's text of the report's code with its arguments in place of
// %1 to %5 (integers as they are, doubles as %g, texts up to their first
// zero unit without trailing blanks); "" for a code the catalogue lacks.
std::string report_text(const RecordedReport& report);

// note (2), warning (3), error (4), table header (100), table row (101); else "level N".
std::string level_name(int64_t level);

}  // namespace testhost
