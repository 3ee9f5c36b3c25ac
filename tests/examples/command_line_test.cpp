// The example host's switches and argument lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "examples/command_line.h"
#include "examples/qvhost_grid_client.h"

namespace {

// Tables of cases drive the example host's argument parsers, each row holding its input beside the
// expected values and the exact error text. The parsers share a path: take_run_settings first
// lifts the switches out of the argument list into a RunSettings, then check_switches judges those
// settings against the command. What remains is positional, and the later tests cover it: lists of
// numbers, then the grid client's whole argument list. A change to an error message's wording
// therefore has to be made here as well.
TEST(ExampleCommandLine, RunSwitchesAreTakenOutInOrder) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    std::vector<std::string> rest;
    // Without their switches, threads reads 1 and threshold -1. As 0 is a threshold a caller may
    // give, -1 keeps "not given" apart from it.
    int32_t threads;
    int32_t threshold;
    // Settings stay in the order given and repeats are kept: 104=100, 340=0.5, 104=3 gives three
    // entries, not two.
    std::vector<std::pair<int32_t, std::string>> options;
    const char* error = "";  // the reason when refused
  };
  // A refused row's zeros are placeholders that are not compared. Only words starting with two
  // dashes count as switches, so the -1 in "f 10 1 -1" stays positional. An option's code may be
  // negative and its value any non-empty text, as -1=x shows.
  const Case cases[] = {
      {{"community", "f", "--threads", "4", "12"}, true, {"community", "f", "12"}, 4, -1, {}},
      {{"summary", "f", "--threshold", "0"}, true, {"summary", "f"}, 1, 0, {}},
      {{"community", "--option", "104=100", "f", "--option", "340=0.5", "--option", "104=3"},
       true,
       {"community", "f"},
       1,
       -1,
       {{104, "100"}, {340, "0.5"}, {104, "3"}}},
      {{"community", "--option", "-1=x"}, true, {"community"}, 1, -1, {{-1, "x"}}},
      {{"community", "--threads", "0"}, false, {}, 0, 0, {}, "--threads 0: at least 1 expected"},
      {{"community", "--threads", "x"}, false, {}, 0, 0, {}, "--threads x: a whole number expected"},
      {{"community", "--threads"}, false, {}, 0, 0, {}, "--threads: a whole number expected"},
      {{"community", "--threshold", "-1"}, false, {}, 0, 0, {}, "--threshold -1: at least 0 expected"},
      {{"community", "--threshold", "2147483648"}, false, {}, 0, 0, {},
       "--threshold 2147483648: at most 2147483647 expected"},
      {{"community", "--option"}, false, {}, 0, 0, {}, "--option: CODE=VALUE expected"},
      {{"community", "--option", "104"}, false, {}, 0, 0, {}, "--option 104: CODE=VALUE expected"},
      {{"community", "--option", "104="}, false, {}, 0, 0, {}, "--option 104=: CODE=VALUE expected"},
      {{"community", "--option", "=5"}, false, {}, 0, 0, {}, "--option =5: CODE=VALUE expected"},
      {{"community", "--option", "1x=5"}, false, {}, 0, 0, {}, "--option 1x=5: CODE=VALUE expected"},
      {{"summary", "f", "--bogus"}, false, {}, 0, 0, {}, "--bogus: unknown switch"},
      {{"summary", "--threads=2", "f"}, false, {}, 0, 0, {}, "--threads=2: unknown switch"},
      {{"community", "f", "10", "1", "-1"}, true, {"community", "f", "10", "1", "-1"}, 1, -1, {}},
  };
  for (const Case& c : cases) {
    // take_run_settings removes what it recognises from the vector it is given, so it works on a
    // copy, and the failure text is printed from the untouched row.
    std::vector<const char*> args = c.args;
    RunSettings run;
    std::string error;
    const std::string line = testing::PrintToString(c.args);
    ASSERT_EQ(take_run_settings(&args, &run, &error), c.ok) << line;
    if (!c.ok) {
      EXPECT_EQ(error, c.error) << line;
      // After a refusal only the reason is checked; the state of args and run is left open.
      continue;
    }
    // Compared as strings, since equality on const char* would compare addresses and not text.
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end()), c.rest) << line;
    EXPECT_EQ(run.threads, c.threads) << line;
    EXPECT_EQ(run.threshold, c.threshold) << line;
    std::vector<std::pair<int32_t, std::string>> options;
    for (const OptionSetting& option : run.options) options.emplace_back(option.code, option.value);
    EXPECT_EQ(options, c.options) << line;
  }
}

// A switch reaches only the commands that use it; the refusal names both,
// and where the switch belongs when it is another command's or program's.
TEST(ExampleCommandLine, ACommandRefusesTheSwitchesItDoesNotUse) {
  struct Case {
    const char* command;
    std::vector<const char*> switches;
    const char* error;  // "" when every switch is used
  };
  // In the centrality row the accepted --option comes first, so the refusal must name the switch
  // at fault and not simply the first one given.
  const Case cases[] = {
      {"summary", {"--threads", "2", "--threshold", "0", "--option", "100=0"}, ""},
      {"reach", {"--threads", "2", "--option", "100=0"}, ""},
      {"centrality", {"--threads", "2", "--option", "100=0"}, ""},
      {"community", {"--threads", "2", "--option", "100=0"}, ""},
      {"grid-client", {"--option", "240=5"}, ""},
      {"version", {}, ""},
      {"reach", {"--threshold", "0"}, "--threshold: reach does not use it (summary only)"},
      {"centrality", {"--option", "100=0", "--threshold", "0"}, "--threshold: centrality does not use it (summary only)"},
      {"community", {"--threshold", "0"}, "--threshold: community does not use it (summary only)"},
      {"version", {"--option", "100=0"}, "--option: version does not use it"},
      {"options", {"--threads", "2"}, "--threads: options does not use it"},
      {"grid-client", {"--threads", "2"},
       "--threads: grid-client does not use it (the grid's worker threads are the launcher's --threads)"},
      {"grid-client", {"--threshold", "2"}, "--threshold: grid-client does not use it (summary only)"},
  };
  for (const Case& c : cases) {
    // The command leads the list, as it does on a real command line, and is still there when the
    // switches have been taken out.
    std::vector<const char*> args = {c.command};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    RunSettings run;
    std::string error;
    const std::string line = testing::PrintToString(args);
    // Parsing succeeds in every row, even for a switch the command has no use for, so each refusal
    // below comes from check_switches.
    ASSERT_TRUE(take_run_settings(&args, &run, &error)) << line;
    // An empty expected text starts with its terminating zero, so this one field gives both the
    // expected result and the message.
    EXPECT_EQ(check_switches(c.command, run, &error), *c.error == 0) << line;
    EXPECT_EQ(error, c.error) << line;
  }
}

// One list syntax for the community and grid-client resolutions and the reach sources.
TEST(ExampleCommandLine, ListsAreCommaSeparatedWithoutEmptyItems) {
  // Each text goes through both parsers, because their ranges differ: "0,33" and "-1" are good
  // sources but not resolutions above 0, while "2,1,0.5" is a good resolution list but has a
  // fraction no source can take.
  struct Case {
    const char* text;
    bool resolutions_ok;
    std::vector<double> resolutions;
    bool sources_ok;
    std::vector<int32_t> sources;
  };
  const Case cases[] = {
      {"2,1,0.5", true, {2.0, 1.0, 0.5}, false, {}},
      {"0,33", false, {}, true, {0, 33}},
      {"1", true, {1.0}, true, {1}},
      {"", false, {}, false, {}},
      {"1,", false, {}, false, {}},
      {",1", false, {}, false, {}},
      {"1,,2", false, {}, false, {}},
      {"-1", false, {}, true, {-1}},
      {"1,x", false, {}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> resolutions;
    std::vector<int32_t> sources;
    std::string error;
    // The limit of 20 is far above the length of any row, so here only the items decide; the limit
    // itself is tried after the loop.
    EXPECT_EQ(parse_resolutions(c.text, 20, &resolutions, &error), c.resolutions_ok) << c.text;
    if (c.resolutions_ok) {
      EXPECT_EQ(resolutions, c.resolutions) << c.text;
    }
    EXPECT_EQ(parse_sources(c.text, &sources), c.sources_ok) << c.text;
    if (c.sources_ok) {
      EXPECT_EQ(sources, c.sources) << c.text;
    }
  }
  std::vector<double> resolutions;
  std::string error;
  // The limit is inclusive: with 3 allowed, three numbers pass and a fourth is refused.
  EXPECT_TRUE(parse_resolutions("1,2,3", 3, &resolutions, &error));
  EXPECT_FALSE(parse_resolutions("1,2,3,4", 3, &resolutions, &error)) << "more resolutions than a run takes";
  EXPECT_EQ(error, "RESOLUTIONS 1,2,3,4: at most 3 numbers above 0, separated by commas, expected");
  // A resolution a double cannot hold is refused as a weight is, not run at infinity or 0.
  for (const char* text : {"inf", "1,INFINITY", "1e400", "1e-400"}) {
    resolutions.clear();
    EXPECT_FALSE(parse_resolutions(text, 20, &resolutions, &error)) << text;
    // Only part of the message is matched. "1e400" is too large for a double and "1e-400" too
    // small, while "1,INFINITY" shows that items after the first are checked too.
    EXPECT_NE(error.find(" is out of range"), std::string::npos) << text << ": " << error;
  }
}

// The grid client takes the community command's resolution list, not a
// count, and its size and diameter limits.
TEST(ExampleCommandLine, GridClientArgumentsTakeTheResolutionList) {
  // Arguments go by position: graph type, resolutions, label width, weights, size limit, diameter
  // limit. To give a later one, all those before it must be given.
  struct Case {
    std::vector<const char*> args;
    bool ok;
    std::vector<double> resolutions;
    int32_t label_width;
    int32_t weights;
    const char* error = "";  // the reason when refused
    int32_t size_limit = 0;
    int32_t diameter_limit = 0;
  };
  // Omitted arguments take defaults, so an empty list runs resolution 1.0 with label width 8,
  // weights 0 and both limits 0. The label width's bounds are tried on both sides: 128 passes, 0
  // and 129 do not.
  const Case cases[] = {
      {{}, true, {1.0}, 8, 0},
      {{"1", "2,1,0.5"}, true, {2.0, 1.0, 0.5}, 8, 0},
      {{"1", "3"}, true, {3.0}, 8, 0},
      {{"1", "1", "4", "1"}, true, {1.0}, 4, 1},
      {{"1", "1", "128", "0"}, true, {1.0}, 128, 0},
      {{"1", "1", "8", "0", "5"}, true, {1.0}, 8, 0, "", 5},
      {{"1", "1", "8", "0", "5", "3"}, true, {1.0}, 8, 0, "", 5, 3},
      {{"x"}, false, {}, 0, 0, "GRAPH_TYPE x: a whole number expected"},
      {{"1", "1,,2"}, false, {}, 0, 0, "RESOLUTIONS 1,,2: at most 20 numbers above 0, separated by commas, expected"},
      {{"1", "1", "0"}, false, {}, 0, 0, "LABEL_WIDTH 0: at least 1 expected"},
      {{"1", "1", "129"}, false, {}, 0, 0, "LABEL_WIDTH 129: at most 128 expected"},
      {{"1", "1", "8", "2"}, false, {}, 0, 0, "WEIGHTS 2: at most 1 expected"},
      {{"1", "1", "8", "0", "-1"}, false, {}, 0, 0, "SIZE_LIMIT -1: at least 0 expected"},
      {{"1", "1", "8", "0", "5", "x"}, false, {}, 0, 0, "DIAMETER_LIMIT x: a whole number expected"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* arg : c.args) line += std::string(arg) + " ";
    GridClientRun run;
    std::string error;
    EXPECT_EQ(parse_grid_client_run(c.args, &run, &error), c.ok) << line;
    // Checked before refused rows are skipped, so an accepted row must also leave the error empty.
    EXPECT_EQ(error, c.error) << line;
    if (!c.ok) continue;
    EXPECT_EQ(run.community.resolutions, c.resolutions) << line;
    EXPECT_EQ(run.label_width, c.label_width) << line;
    EXPECT_EQ(run.weights, c.weights) << line;
    EXPECT_EQ(run.community.size_limit, c.size_limit) << line;
    EXPECT_EQ(run.community.diameter_limit, c.diameter_limit) << line;
    // No argument chooses the algorithm; every accepted list has to come out with 12.
    EXPECT_EQ(run.community.algorithm, 12) << line;
  }
}

}  // namespace
