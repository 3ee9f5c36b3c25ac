// The example host's community command.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "examples/command_line.h"
#include "frame/entry_table.h"

class FileRun;

namespace testhost {
class FakeHost;
}

// The arguments after the edge file: [ALGORITHM] [RESOLUTIONS] [SIZE_LIMIT] [DIAMETER_LIMIT].
struct CommunityRun {
  int32_t algorithm = 10;
  std::vector<double> resolutions{1.0};
  int32_t size_limit = 0;
  int32_t diameter_limit = 0;
};

// False on a value out of its range, with the reason in `error`. Arguments
// past the fourth are the command line's to refuse (check_argument_count).
bool parse_community_run(const std::vector<const char*>& args, CommunityRun* run, std::string* error);

// SIZE_LIMIT and DIAMETER_LIMIT when given (null: not given), 0 or more;
// false with the reason in `error`.
bool parse_community_limits(const char* size, const char* diameter, CommunityRun* run, std::string* error);

// The run's community instance in `file`, as every command that runs
// communities sets it: the run's algorithm, limits and number of
// resolutions, then the command's own integer options, then the user's
// --option settings over them, then the resolutions.
bool create_community_instance(GraphExtEntryTable* table, FileRun& file, const CommunityRun& run,
                               const std::vector<std::pair<int32_t, int32_t>>& command_options,
                               const std::vector<OptionSetting>& settings);

// Communities of an undirected graph read from an edge list, run on its link
// table through entry slot 32: the run's messages, the levels, the final
// modularity, the times and each node's community at every level. 0 when
// the run is done, else 1.
int run_community(GraphExtEntryTable* table, testhost::FakeHost& host, const char* path, const CommunityRun& run,
                  const RunSettings& settings);
