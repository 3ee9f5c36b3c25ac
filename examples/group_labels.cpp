/*
 * Reads group labels from a file and accepts them when their count equals the node count.
 * read_labels loads the text and parse_labels cuts it into lines and words; line breaks matter
 * just for the line number in the error.
 */
#include "examples/group_labels.h"

#include <cstdio>
#include <string>

#include "examples/input_file.h"
#include "testhost/text_fields.h"

bool parse_labels(std::string_view text, std::vector<int32_t>* labels, std::string* error) {
  for (int64_t line = 1; !text.empty(); ++line) {
    std::string_view words = testhost::next_line(&text);
    // A blank line yields no word but still advances the line number.
    for (std::string_view word = testhost::next_field(&words); !word.empty(); word = testhost::next_field(&words)) {
      int32_t label = 0;
      // The whole word or nothing: 1.5 is not read as 1 and then a word ".5".
      if (testhost::read_integer(word, &label) != testhost::NumberText::number) {
        *error = "line " + std::to_string(line) + ": label " + std::to_string(labels->size() + 1) +
                 " is not a 32-bit whole number";
        return false;
      }
      labels->push_back(label);
    }
  }
  return true;
}

bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels) {
  std::string text;
  std::string error;
  if (!read_input_file(path, &text, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return false;
  }
  if (!parse_labels(text, labels, &error)) {
    std::fprintf(stderr, "qvhost: %s: %s\n", path, error.c_str());
    return false;
  }
  // Counts the whole vector, to which parse_labels appends, so labels has to come in empty.
  if (static_cast<int32_t>(labels->size()) == node_count) return true;
  std::fprintf(stderr, "qvhost: %s: %zu labels for %d nodes\n", path, labels->size(), node_count);
  return false;
}
