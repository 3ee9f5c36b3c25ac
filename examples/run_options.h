// --option CODE=VALUE through the entry table, as a host sets any option it knows by code.
#pragma once

#include <string>
#include <vector>

#include "examples/command_line.h"
#include "frame/entry_table.h"

// Sets each option of the instance in order: as an integer when the
// instance reads the code as an integer option, else as a double when it
// reads it as a double option. False with the reason at the first code that
// is neither, a value that is not of the option's kind, or a value the
// instance refuses.
bool apply_options(GraphExtEntryTable* table, GraphExtInstance* instance, const std::vector<OptionSetting>& options,
                   std::string* error);
