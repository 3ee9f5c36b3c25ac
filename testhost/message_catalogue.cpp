#include "testhost/message_catalogue.h"

#include <unordered_map>

namespace testhost {

const char* message_shape(int64_t code) {
  static const std::unordered_map<uint32_t, const char*> shapes = {
      {0x803fc002u, ""},   // out of memory
      {0x803fc003u, ""},   // bad argument
      {0x82fff002u, "s"},  // separator line
      {0x82fff0ccu, "ss"},  // Init flag missing: the flag's name and the operation's
      {0x82fff0cdu, "ii"},  // link not added: from and to node indexes
      {0x82fff0f8u, ""},    // negative link weight
      {0x82fff0fau, "d"},   // link weight above the limit: the limit
      {0x82fff0fbu, "d"},   // second link weight above the limit: the limit
      {0x82fff102u, ""},    // link weight missing
      {0x82fff103u, ""},    // second link weight missing
      {0x82fff0e4u, "niidd"},  // progress row: job name, done, percent, processor and elapsed seconds
      {0x82fff0edu, "niidd"},  // progress row of threaded runs, same shape
      {0x82fff2bdu, "i"},      // group size histogram: number of groups
      {0x82fff2beu, "iiid"},   // histogram row: groups, lower and upper size, percent
      {0x82fff2bfu, "i"},      // groups dropped below the minimum size
  };
  auto it = shapes.find(static_cast<uint32_t>(code));
  return it == shapes.end() ? "" : it->second;
}

}  // namespace testhost
