// Lines, fields and numbers of the stand-in host's text files, read in place
// without a stream: a field is a whole number or it is refused, so that a
// fraction or a trailing word is never read as a number and the rest. And
// the text a double is written as in the files it writes.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace testhost {

enum class NumberText { number, out_of_range, not_a_number };

// The next line of *rest, without its '\n', which *rest then starts after.
std::string_view next_line(std::string_view* rest);

// The next field of *rest split at blanks (space, tab, carriage return,
// vertical tab, form feed), which *rest then starts after; empty when none is left.
std::string_view next_field(std::string_view* rest);

// A leading '+' before a digit or a point is taken, as a stream takes it.
std::string_view without_plus(std::string_view field);

// A whole number in decimal, the whole field.
template <typename Integer>
NumberText read_integer(std::string_view field, Integer* value) {
  field = without_plus(field);
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, *value);
  if (field.empty() || stop != end) return NumberText::not_a_number;
  return error == std::errc() ? NumberText::number : NumberText::out_of_range;
}

// A finite double, the whole field in decimal notation. A number that a
// double holds only as infinity or, written non-zero, only as 0 is out of
// range; "inf" and "nan" are not numbers.
NumberText read_double(std::string_view field, double* value);

// The shortest text that reads back as exactly `value`, in plain notation
// unless the exponent notation is shorter: 10, 0.5, 1e-300, 1e+22.
std::string double_text(double value);

}  // namespace testhost
