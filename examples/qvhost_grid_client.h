// The example host's grid-client command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "examples/command_line.h"
#include "examples/qvhost_community.h"

namespace testhost {
class FakeHost;
}

// The arguments: [GRAPH_TYPE [RESOLUTIONS [LABEL_WIDTH [WEIGHTS [SIZE_LIMIT [DIAMETER_LIMIT]]]]]].
struct GridClientRun {
  int32_t graph_type = 1;
  CommunityRun community{12};  // the engine's run: its resolutions and limits
  int32_t label_width = 8;
  int32_t weights = 0;  // 1: each row carries a weight after its labels
};

// False on a value out of its range, with the reason in `error`. Arguments
// past the sixth are the command line's to refuse (check_argument_count).
bool parse_grid_client_run(const std::vector<const char*>& args, GridClientRun* run, std::string* error);

// The client of a grid run. It sets the options of a community instance as
// the community command does, the user's --option settings among them, and
// stops with the reason when one is refused. Then it prints its link's path
// on the first line, waits for the general (started by mpirun with that
// path), sends the instance's options record and the job and prints what
// comes back. 0 when the run is done, else 1.
int run_grid_client(testhost::FakeHost& host, const GridClientRun& run, const RunSettings& settings);
