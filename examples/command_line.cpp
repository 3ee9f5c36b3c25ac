#include "examples/command_line.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Splits at commas; false for an empty list or an empty item.
bool split_list(const char* text, std::vector<std::string>* items) {
  const std::string list = text;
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
  if (equals == nullptr || equals[1] == 0) return false;
  const std::string code(text, equals);
  if (!parse_int(code.c_str(), INT32_MIN, INT32_MAX, &setting->code)) return false;
  setting->value = equals + 1;
  return true;
}

}  // namespace

bool parse_int(const char* text, int32_t low, int32_t high, int32_t* value, std::string* expected) {
  char* end = nullptr;
  // A number past long long saturates, which the range then refuses.
  const long long parsed = std::strtoll(text, &end, 10);
  std::string reason;
  if (end == text || *end != 0)
    reason = "a whole number";
  else if (parsed < low)
    reason = "at least " + std::to_string(low);
  else if (parsed > high)
    reason = "at most " + std::to_string(high);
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
    const double value = std::strtod(items[k].c_str(), &end);
    ok = *end == 0 && value > 0.0;
    if (ok) resolutions->push_back(value);
  }
  if (!ok)
    *error = std::string("RESOLUTIONS ") + text + ": at most " + std::to_string(most) +
             " numbers above 0, separated by commas, expected";
  return ok;
}

bool take_run_settings(std::vector<const char*>* args, RunSettings* run, std::string* error) {
  std::vector<const char*> rest;
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string name = (*args)[i];
    if (name != "--threads" && name != "--threshold" && name != "--option") {
      rest.push_back((*args)[i]);
      continue;
    }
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
