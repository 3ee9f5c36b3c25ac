// The host's map-iteration extension "suvek". The engine loads it with its
// other extensions at the start of every run; only the grid input iterates.
#pragma once

#include "host/extension.h"

constexpr char16_t kSuvekName[] = u"suvek";
