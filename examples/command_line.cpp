#include "examples/command_line.h"

#include <cerrno>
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
  if (!parse_int(code.c_str(), INT32_MIN, &setting->code)) return false;
  setting->value = equals + 1;
  return true;
}

}  // namespace

bool parse_int(const char* text, int32_t low, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != 0 || errno != 0 || parsed < low || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool parse_sources(const char* text, std::vector<int32_t>* sources) {
  std::vector<std::string> items;
  if (!split_list(text, &items)) return false;
  for (const std::string& item : items) {
    int32_t source = 0;
    if (!parse_int(item.c_str(), INT32_MIN, &source)) return false;
    sources->push_back(source);
  }
  return true;
}

bool parse_resolutions(const char* text, size_t most, std::vector<double>* resolutions) {
  std::vector<std::string> items;
  if (!split_list(text, &items) || items.size() > most) return false;
  for (const std::string& item : items) {
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    if (*end != 0 || !(value > 0.0)) return false;
    resolutions->push_back(value);
  }
  return true;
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
    bool ok = value != nullptr;
    if (ok && name == "--threads") ok = parse_int(value, 1, &run->threads);
    if (ok && name == "--threshold") ok = parse_int(value, 0, &run->threshold);
    if (ok && name == "--option") {
      OptionSetting setting{};
      ok = parse_option_setting(value, &setting);
      if (ok) run->options.push_back(setting);
    }
    if (!ok) {
      *error = name + (value != nullptr ? " " + std::string(value) : "") + ": " +
               (name == "--option" ? "CODE=VALUE expected" : "a whole number expected");
      return false;
    }
  }
  *args = rest;
  return true;
}
