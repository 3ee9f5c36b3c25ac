/*
 * Cuts text into lines and fields by moving a string_view forward, and converts fields with the
 * charconv functions. The returned views point into the caller's text, which must outlive them.
 * read_double writes its result only on success.
 */
#include "testhost/text_fields.h"

#include <algorithm>
#include <cmath>

namespace testhost {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string_view next_line(std::string_view* rest) {
  // Without a '\n' find gives npos and the whole rest is the line. An empty line and the end of
  // the text both return an empty view, so callers must look at *rest first.
  const size_t end = std::min(rest->find('\n'), rest->size());
  const std::string_view line = rest->substr(0, end);
  rest->remove_prefix(std::min(end + 1, rest->size()));
  return line;
}

std::string_view next_field(std::string_view* rest) {
  size_t begin = 0;
  while (begin < rest->size() && is_blank((*rest)[begin])) ++begin;
  size_t end = begin;
  while (end < rest->size() && !is_blank((*rest)[end])) ++end;
  const std::string_view field = rest->substr(begin, end - begin);
  rest->remove_prefix(end);
  return field;
}

std::string_view without_plus(std::string_view field) {
  // from_chars accepts no '+'. "+5" becomes "5", while "+-5" keeps its plus and is refused by the
  // readers.
  const bool plus = field.size() > 1 && field[0] == '+' && (field[1] == '.' || (field[1] >= '0' && field[1] <= '9'));
  return plus ? field.substr(1) : field;
}

NumberText read_double(std::string_view field, double* value) {
  field = without_plus(field);
  const char* end = field.data() + field.size();
  double read = 0.0;
  const auto [stop, error] = std::from_chars(field.data(), end, read, std::chars_format::general);
  // Tested before the range: "1e999x" is not a number, "1e999" is out of range.
  if (field.empty() || stop != end) return NumberText::not_a_number;
  if (error == std::errc::result_out_of_range) return NumberText::out_of_range;
  // from_chars reads "inf" and "nan" as values, so isfinite has to refuse them.
  if (error != std::errc() || !std::isfinite(read)) return NumberText::not_a_number;
  *value = read;
  return NumberText::number;
}

std::string double_text(double value) {
  // Room for the longest, "-2.2250738585072014e-308", so the conversion cannot run out.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace testhost
