/*
 * Turns the command line into checked values. take_run_settings goes first: it moves the switches
 * into RunSettings and leaves the command and its plain arguments, which check_argument_count then
 * measures against the command's row in kCommandShapes, while check_switches compares the names in
 * given with the same row. The number and list parsers each handle a single text. Failures come
 * back as false, mostly with a ready message in error, and nothing is printed here.
 */
#include "examples/command_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Splits at commas; false for an empty list or an empty item.
bool split_list(const char* text, std::vector<std::string>* items) {
  const std::string list = text;
  // The bound includes list.size() so that a trailing comma gets one more turn: after "1," start
  // is 2, equal to end, and the empty item is refused. An empty text fails the same way.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = list.find(',', start);
    const size_t end = comma == std::string::npos ? list.size() : comma;
    if (end == start) return false;
    items->push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool parse_option_setting(const char* text, OptionSetting* setting) {
  const char* equals = std::strchr(text, '=');
  // The first = divides the setting, so 7=a=b has the code 7 and the value a=b; an empty value is
  // refused.
  if (equals == nullptr || equals[1] == 0) return false;
  const std::string code(text, equals);
  if (!parse_int(code.c_str(), INT32_MIN, INT32_MAX, &setting->code)) return false;
  setting->value = equals + 1;
  return true;
}

bool is_run_switch(const std::string& name) {
  return name == "--threads" || name == "--threshold" || name == "--option";
}

// The most arguments each command takes after its name, and the switches it uses.
struct CommandShape {
  const char* command;
  size_t most_arguments;
  std::vector<std::string> switches;
};

// A new command needs a row here to be checked, since both checks pass a command that has none.
const CommandShape kCommandShapes[] = {
    {"version", 0, {}},
    {"options", 0, {}},
    {"reach", 4, {"--threads", "--option"}},
    {"summary", 2, {"--threads", "--threshold", "--option"}},
    {"centrality", 2, {"--threads", "--option"}},
    {"community", 5, {"--threads", "--option"}},
    {"grid-client", 6, {"--option"}},
};

// The command's shape; null for a command it does not know.
const CommandShape* shape_of(const std::string& command) {
  for (const CommandShape& shape : kCommandShapes)
    if (command == shape.command) return &shape;
  return nullptr;
}

// Where a switch that the command does not use belongs, when it belongs elsewhere.
std::string where_it_belongs(const std::string& command, const std::string& name) {
  if (name == "--threshold") return " (summary only)";
  if (command == "grid-client" && name == "--threads")
    return " (the grid's worker threads are the launcher's --threads)";
  return "";
}

}  // namespace

bool parse_int(const char* text, int32_t low, int32_t high, int32_t* value, std::string* expected) {
  char* end = nullptr;
  // A number past long long saturates, which the range then refuses.
  const long long parsed = std::strtoll(text, &end, 10);
  std::string reason;
  // Trailing text is tested before the range, so 99999999999x is called no whole number rather
  // than too large. strtoll itself accepts leading blanks and a sign.
  if (end == text || *end != 0)
    reason = "a whole number";
  else if (parsed < low)
    reason = "at least " + std::to_string(low);
  else if (parsed > high)
    reason = "at most " + std::to_string(high);
  // value is written on success alone, so a default the caller put there survives a refusal.
  if (reason.empty()) {
    *value = static_cast<int32_t>(parsed);
    return true;
  }
  if (expected != nullptr) *expected = reason;
  return false;
}

bool parse_int_argument(const std::string& name, const char* text, int32_t low, int32_t high, int32_t* value,
                        std::string* error) {
  std::string expected;
  if (parse_int(text, low, high, value, &expected)) return true;
  *error = name + " " + text + ": " + expected + " expected";
  return false;
}

bool parse_sources(const char* text, std::vector<int32_t>* sources) {
  std::vector<std::string> items;
  if (!split_list(text, &items)) return false;
  // Indexes are added as they are read: "0,x" returns false with 0 already in sources. Negative
  // ones pass, as no node count is known here.
  for (const std::string& item : items) {
    int32_t source = 0;
    if (!parse_int(item.c_str(), INT32_MIN, INT32_MAX, &source)) return false;
    sources->push_back(source);
  }
  return true;
}

bool parse_resolutions(const char* text, size_t most, std::vector<double>* resolutions, std::string* error) {
  std::vector<std::string> items;
  bool ok = split_list(text, &items) && items.size() <= most;
  for (size_t k = 0; ok && k < items.size(); ++k) {
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // blamed on this item.
    errno = 0;
    const double value = std::strtod(items[k].c_str(), &end);
    // As a weight: a number a double cannot hold is refused, not rounded to infinity or 0.
    if (*end == 0 && (errno == ERANGE || !std::isfinite(value))) {
      *error = std::string("RESOLUTIONS ") + text + ": the resolution " + items[k] + " is out of range";
      return false;
    }
    ok = *end == 0 && value > 0.0;
    if (ok) resolutions->push_back(value);
  }
  if (!ok)
    *error = std::string("RESOLUTIONS ") + text + ": at most " + std::to_string(most) +
             " numbers above 0, separated by commas, expected";
  return ok;
}

bool take_run_settings(std::vector<const char*>* args, RunSettings* run, std::string* error) {
  // args is replaced at the very end, so a failure leaves it as it was, though run may already
  // hold earlier settings.
  std::vector<const char*> rest;
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string name = (*args)[i];
    if (!is_run_switch(name)) {
      // rfind from position 0 can match at the start alone, which makes this a prefix test; -5
      // stays a plain argument.
      if (name.rfind("--", 0) == 0) {
        *error = name + ": unknown switch";
        return false;
      }
      rest.push_back((*args)[i]);
      continue;
    }
    run->given.push_back(name);
    // Takes the next argument whatever it looks like: in "--threads --option" the second word
    // becomes the value and fails as a number.
    const char* value = i + 1 < args->size() ? (*args)[++i] : nullptr;
    if (value == nullptr) {
      *error = name + ": " + (name == "--option" ? "CODE=VALUE" : "a whole number") + " expected";
      return false;
    }
    // At least one worker thread; a threshold of 0 runs every graph on the threads.
    bool ok = true;
    if (name == "--threads") ok = parse_int_argument(name, value, 1, INT32_MAX, &run->threads, error);
    if (name == "--threshold") ok = parse_int_argument(name, value, 0, INT32_MAX, &run->threshold, error);
    if (name == "--option") {
      OptionSetting setting{};
      ok = parse_option_setting(value, &setting);
      if (ok) run->options.push_back(setting);
      if (!ok) *error = name + " " + value + ": CODE=VALUE expected";
    }
    if (!ok) return false;
  }
  *args = rest;
  return true;
}

bool check_switches(const std::string& command, const RunSettings& run, std::string* error) {
  const CommandShape* shape = shape_of(command);
  if (shape == nullptr) return true;
  for (const std::string& name : run.given) {
    if (std::find(shape->switches.begin(), shape->switches.end(), name) != shape->switches.end()) continue;
    *error = name + ": " + command + " does not use it" + where_it_belongs(command, name);
    return false;
  }
  return true;
}

bool check_argument_count(const std::vector<const char*>& args, std::string* error) {
  const CommandShape* shape = args.empty() ? nullptr : shape_of(args[0]);
  // The extra 1 is the command's own name: summary takes 2, so three entries pass, and with four
  // the error names args[3].
  if (shape == nullptr || args.size() <= shape->most_arguments + 1) return true;
  const std::string most = shape->most_arguments == 0 ? "none" : "at most " + std::to_string(shape->most_arguments);
  *error = std::string(args[shape->most_arguments + 1]) + ": an argument too many (" + args[0] + " takes " + most + ")";
  return false;
}
