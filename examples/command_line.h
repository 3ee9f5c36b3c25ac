// The example host's command-line values: the switches every run command
// takes and the lists its arguments hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One --option CODE=VALUE: the value stays text until the instance tells
// whether the code is an integer or a double option.
struct OptionSetting {
  int32_t code;
  std::string value;
};

struct RunSettings {
  int32_t threads = 1;
  int32_t threshold = -1;  // the option's default unless given
  std::vector<OptionSetting> options;
  std::vector<std::string> given;  // the switches as named, in order
};

// Takes --threads N, --threshold N and every --option CODE=VALUE out of the
// arguments, in order; false with the reason on a bad or missing value or
// on any other argument that starts with "--".
bool take_run_settings(std::vector<const char*>* args, RunSettings* run, std::string* error);

// False, naming the switch and the command (and where the switch belongs
// when it belongs elsewhere), when a switch was given that the command does
// not use. A command it does not know passes: its usage refuses it.
bool check_switches(const std::string& command, const RunSettings& run, std::string* error);

// False, naming the first argument past the last the command takes, when
// the arguments (the command first, the switches taken out) are too many. A
// command it does not know passes: its usage refuses it.
bool check_argument_count(const std::vector<const char*>& args, std::string* error);

// A whole number from low to high, nothing after it. Else false, and what
// was expected when asked: "a whole number", "at least 1" or "at most 128".
bool parse_int(const char* text, int32_t low, int32_t high, int32_t* value, std::string* expected = nullptr);
// parse_int for a switch or an argument: the error names it and its text,
// "--threads 0: at least 1 expected".
bool parse_int_argument(const std::string& name, const char* text, int32_t low, int32_t high, int32_t* value,
                        std::string* error);
// Comma-separated node indexes, e.g. 0,33.
bool parse_sources(const char* text, std::vector<int32_t>* sources);
// Comma-separated finite resolutions above 0, e.g. 2,1,0.5; at most `most`
// of them. The error names the argument RESOLUTIONS and says what it takes,
// or which resolution a double cannot hold.
bool parse_resolutions(const char* text, size_t most, std::vector<double>* resolutions, std::string* error);
