/*
 * Applies the user's CODE=VALUE settings to an instance without a table of option kinds. Each code
 * is first read as an integer and then as a double, and the getter that succeeds decides how the
 * text is parsed and which setter is called. The first failure ends the walk with a message, and
 * the settings already made stay in place.
 */
#include "examples/run_options.h"

#include <climits>
#include <cstdlib>

#include "examples/run_output.h"
#include "testhost/code_text.h"

namespace {

// The whole text must be a number: "1.5" passes, "1.5x" stops at the x, and an empty text leaves
// end at its start. strtod itself also takes leading spaces, "inf" and "nan".
bool parse_double(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == 0;
}

}  // namespace

bool apply_options(GraphExtEntryTable* table, GraphExtInstance* instance, const std::vector<OptionSetting>& options,
                   std::string* error) {
  for (const OptionSetting& option : options) {
    // Starts every message, as in "--option 110=5: ".
    const std::string name = "--option " + std::to_string(option.code) + "=" + option.value + ": ";
    int32_t integer = 0;
    double real = 0.0;
    int32_t result = 0;
    // The value read is only a probe of the code's kind; the parse below overwrites it.
    if (table->get_int_option(instance, option.code, &integer) == 0) {
      std::string expected;
      if (!parse_int(option.value.c_str(), INT32_MIN, INT32_MAX, &integer, &expected)) {
        // The instance checks the option's own range when it is set; here only the int32's.
        *error = name + "an integer option takes " + expected;
        return false;
      }
      result = table->set_int_option(instance, option.code, integer);
    } else if (table->get_double_option(instance, option.code, &real) == 0) {
      if (!parse_double(option.value, &real)) {
        *error = name + "a double option takes a number";
        return false;
      }
      result = table->set_double_option(instance, option.code, real);
    } else {
      *error = name + "the instance has no option of this code";
      return false;
    }
    // Either setter's refusal ends here, the value having parsed but not been accepted by the
    // instance.
    if (result != 0) {
      *error = name + "refused with " + testhost::code_text(result);
      return false;
    }
  }
  return true;
}
