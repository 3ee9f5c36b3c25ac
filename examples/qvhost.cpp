// Example host: binds libquorvel.so through the stand-in host exactly as a
// host runtime would and drives it from the command line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/exports/version_stamp.h"
#include "examples/command_line.h"
#include "examples/library_binding.h"
#include "examples/qvhost_centrality.h"
#include "examples/qvhost_community.h"
#include "examples/qvhost_grid_client.h"
#include "examples/qvhost_reach.h"
#include "examples/qvhost_summary.h"
#include "host/host_kernel.h"
#include "testhost/bound_library.h"
#include "testhost/code_text.h"
#include "testhost/engine_library.h"
#include "testhost/fake_host.h"

namespace {

// Prints to stderr, so the command's own output on stdout stays separate, and returns 2 so that a
// caller can end with `return usage()`.
int usage() {
  std::fprintf(stderr, "usage: qvhost version | options | reach EDGE_FILE SOURCES HOP_LIMIT [LABEL_FILE]\n"
                       "       | summary EDGE_FILE [LABEL_FILE] | centrality EDGE_FILE [MEASURES]\n"
                       "       | community EDGE_FILE [ALGORITHM] [RESOLUTIONS] [SIZE_LIMIT] [DIAMETER_LIMIT]\n"
                       "       | grid-client [GRAPH_TYPE [RESOLUTIONS [LABEL_WIDTH [WEIGHTS [SIZE_LIMIT\n"
                       "         [DIAMETER_LIMIT]]]]]]\n"
                       "       [--threads N] [--threshold N] [--option CODE=VALUE]...\n"
                       "  SOURCES: node indexes separated by commas, e.g. 0,33\n"
                       "  ALGORITHM: 10 multi-level (default), 11 label propagation, 12 the dranfeld engine\n"
                       "  RESOLUTIONS: comma-separated, e.g. 2,1,0.5 (default 1)\n"
                       "  LABEL_FILE: one group label per node, one per line; reach then runs\n"
                       "    within the groups on worker threads\n"
                       "  MEASURES: comma-separated, of degree,clustering,influence,eigenvector,pagerank,\n"
                       "    betweenness,closeness (default: all), weighted when the edge file gives weights\n"
                       "  HOP_LIMIT: at least 1; SIZE_LIMIT, DIAMETER_LIMIT: 0 (the default) for none\n"
                       "  LABEL_WIDTH: bytes of the grid rows' labels, 1 to 128 (default 8); WEIGHTS: 1\n"
                       "    when the rows carry a weight (default 0)\n"
                       "  --threads N: reach, summary, centrality and community: worker threads, at least 1\n"
                       "    (option 108, default 1; community: the engine's); a grid's are the launcher's\n"
                       "  --threshold N: summary only: graphs of more nodes run their path statistics\n"
                       "    on the threads, and by group the larger groups run one by one (option 110)\n"
                       "  --option CODE=VALUE: every command but version and options: sets any option of\n"
                       "    the run's instance by code, an integer or a double as the option is, after the\n"
                       "    command's own; may be repeated\n"
                       "  A switch the command does not use, or an argument past the last it takes, is refused.\n"
                       "  The stand-in host's pools hand out blocks unfilled, as a production host's do.\n");
  return 2;
}

// Prints the value only when the read returned 0. Otherwise the text of the result code takes its
// place, since the value would just be what the caller set before the call.
void print_option(const char* type, int32_t code, int32_t result, const std::string& value) {
  if (result == 0)
    std::printf("  %s %d = %s\n", type, code, value.c_str());
  else
    std::printf("  %s %d: %s\n", type, code, testhost::code_text(result).c_str());
}

// Creates an instance of each kind, sets an option by code and reads it back with its neighbours.
int show_options(GraphExtEntryTable* table) {
  // One row of the demonstration: the kind to create, the option to set on it, and the options to
  // read back through the integer and the double getter.
  struct KindDemo {
    int32_t kind;
    const char* name;
    int32_t set_code;
    int32_t set_value;
    std::vector<int32_t> int_codes;
    std::vector<int32_t> double_codes;
  };
  // Each row's set_code is also among its int_codes, so the read-back shows whether the setting
  // took: summary sets 108 to 4, then reads 100, 108, 161, 162 and 163. Keep that when adding a
  // row. An empty double_codes skips the second loop.
  const KindDemo demos[] = {
      {1, "summary", 108, 4, {100, 108, 161, 162, 163}, {}},
      {2, "reach", 100, 2, {100, 180, 181, 183}, {}},
      {3, "centrality", 204, 1, {200, 201, 204, 207, 209}, {320, 321}},
      {4, "community", 105, 11, {100, 105, 240, 254}, {340}},
  };
  for (const auto& demo : demos) {
    int32_t status = 0;
    GraphExtInstance* instance = table->create_instance(table, demo.kind, &status);
    // Both signs of failure count, a null instance or a nonzero status. The first kind that fails
    // ends the demonstration, and the kinds after it are not tried.
    if (instance == nullptr || status != 0) {
      std::fprintf(stderr, "qvhost: creating a %s instance failed: %s\n", demo.name,
                   testhost::code_text(status).c_str());
      table->destroy_instance(instance);
      return 1;
    }
    // The result of the set is printed but does not stop the loop, so a refused option still has
    // its value read back below.
    std::printf("%s: set %d = %d -> %s\n", demo.name, demo.set_code, demo.set_value,
                testhost::code_text(table->set_int_option(instance, demo.set_code, demo.set_value)).c_str());
    for (int32_t code : demo.int_codes) {
      int32_t value = 0;
      const int32_t result = table->get_int_option(instance, code, &value);
      print_option("int", code, result, std::to_string(value));
    }
    for (int32_t code : demo.double_codes) {
      double value = 0.0;
      const int32_t result = table->get_double_option(instance, code, &value);
      // %g gives at most six significant digits, so 32 bytes hold any double with its sign and
      // exponent.
      char text[32];
      std::snprintf(text, sizeof text, "%g", value);
      print_option("double", code, result, text);
    }
    int32_t run_status = 0;
    table->get_int_result(instance, 500, &run_status);
    std::printf("  status before any run: %s\n", testhost::status_text(run_status).c_str());
    table->destroy_instance(instance);
  }
  return 0;
}

// The version, interface level and stamp of a bound library's entry table.
void print_head(const char* name, const testhost::BoundLibrary& library, int64_t major, int64_t minor,
                HostExtension* head) {
  // Takes only the common head, so that one function serves both libraries: quorvel's entry table
  // and the head member of dranfeld's record. Major and minor come from the caller's bind, the
  // other two triples from calls on the head.
  int64_t v[3] = {}, level[3] = {};
  head->version(head, &v[0], &v[1], &v[2]);
  head->interface_level(head, &level[0], &level[1], &level[2]);
  VersionStamp stamp{};
  // The stamp comes from the library itself and not from the entry table, which is why the
  // BoundLibrary is passed in as well.
  library.version_stamp(&stamp);
  // int64_t may be long or long long depending on the platform, and %lld takes only long long,
  // hence the casts.
  std::printf("%s %lld.%lld (entry version %lld.%lld.%lld, interface level %lld.%lld.%lld)\n", name,
              static_cast<long long>(major), static_cast<long long>(minor), static_cast<long long>(v[0]),
              static_cast<long long>(v[1]), static_cast<long long>(v[2]), static_cast<long long>(level[0]),
              static_cast<long long>(level[1]), static_cast<long long>(level[2]));
  std::printf("release %s, component %s, build %s, platform %s\n", stamp.release, stamp.component, stamp.build_id,
              stamp.platform);
}

// Binds, prints and terminates within one call. The result is 1 when either the bind or the
// termination fails.
int print_version(const testhost::BoundLibrary& library, testhost::FakeHost& host) {
  int64_t major = 0, minor = 0;
  BoundExtension extension;
  if (!bind(library, host, &extension, &major, &minor)) return 1;
  GraphExtEntryTable* table = extension.table;
  // The table is read through a HostExtension pointer, so it has to begin with the same layout as
  // that head. This must come before terminate, while the table can still be called.
  print_head("quorvel", library, major, minor, reinterpret_cast<HostExtension*>(table));
  const int32_t terminated = table->terminate(table);
  std::printf("terminated: %s\n", testhost::code_text(terminated).c_str());
  return terminated == 0 ? 0 : 1;
}

// Loads dranfeld itself but relies on quorvel having been bound earlier, because dranfeld's
// factory reads the kernel stored then. Called first, it would have no kernel to find.
int print_engine_version(testhost::FakeHost& host) {
  testhost::BoundLibrary library(testhost::dranfeld_path());
  int64_t major = 0, minor = 0;
  CommEngineInterface* record = bind_engine(library, host, &major, &minor);
  if (record == nullptr) return 1;
  print_head("dranfeld", library, major, minor, &record->head);
  const int32_t terminated = record->head.terminate(&record->head);
  std::printf("terminated: %s\n", testhost::code_text(terminated).c_str());
  return terminated == 0 ? 0 : 1;
}

// Runs one command on quorvel's bound entry table and terminates it; 2 for a usage error.
int run_command(testhost::FakeHost& host, const std::vector<const char*>& args, const RunSettings& settings) {
  testhost::BoundLibrary library(testhost::quorvel_path());
  if (!library.ok()) {
    std::fprintf(stderr, "qvhost: %s\n", library.error().c_str());
    return 1;
  }
  const std::string command = args[0];
  const size_t n = args.size();
  if (command == "version") {
    // quorvel goes first because its bind stores the kernel that dranfeld needs. dranfeld is tried
    // even when quorvel fails, and the first nonzero result of the two is returned.
    const int quorvel_result = print_version(library, host);
    const int dranfeld_result = print_engine_version(host);
    return quorvel_result != 0 ? quorvel_result : dranfeld_result;
  }
  CommunityRun community;
  std::string error;
  // With n of 1, as for `options`, min gives 1 and the range is empty; a plain begin() + 2 would
  // step past the end. For `community FILE 11 2,1` it holds 11 and 2,1.
  const std::vector<const char*> community_args(args.begin() + std::min<size_t>(n, 2), args.end());
  // main has refused more arguments than a command takes.
  const bool known = command == "options" || (command == "reach" && n >= 4) ||
                     ((command == "summary" || command == "centrality") && n >= 2) ||
                     (command == "community" && n >= 2 && parse_community_run(community_args, &community, &error));
  // Only the community parser fills error. An unknown command or too few arguments leave it empty,
  // so just the usage text follows from main.
  if (!known) {
    if (!error.empty()) std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return 2;
  }
  BoundExtension extension;
  if (!bind(library, host, &extension)) return 1;
  GraphExtEntryTable* table = extension.table;
  // The label file for summary or the measure list for centrality, null when absent. reach and
  // community pass their arguments on their own.
  const char* optional = n >= 3 ? args[2] : nullptr;
  int result = 0;
  if (command == "options")
    result = show_options(table);
  else if (command == "reach")
    result = run_reach(table, host, args[1], args[2], args[3], n == 5 ? args[4] : nullptr, settings);
  else if (command == "summary")
    result = run_summary(table, host, args[1], optional, settings);
  else if (command == "centrality")
    result = run_centrality(table, host, args[1], optional, settings);
  else
    result = run_community(table, host, args[1], community, settings);
  // The table is terminated whatever the command returned. A failed termination turns a result of
  // 0 into 1, but a 2 is kept so that main still prints the usage, as after an unknown measure.
  return terminate_bound(table) || result == 2 ? result : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args(argv + 1, argv + argc);
  RunSettings settings;
  std::string error;
  // Runs before anything looks at the command and gets args by pointer to change it: from here on
  // args[0] is taken as the command and the rest as its arguments.
  if (!take_run_settings(&args, &settings, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return usage();
  }
  if (args.empty()) return usage();
  // The || stops at the first check that fails, so error holds the reason of that one alone.
  if (!check_switches(args[0], settings, &error) || !check_argument_count(args, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return usage();
  }
  testhost::FakeHost host;
  // As a production host's pools do; the tests keep the fill that shows reads of unset memory.
  host.poison_fresh_blocks(false);
  // Kept out of run_command, which would hold quorvel bound for the whole run. The grid client
  // binds quorvel only to make its options record, terminates it, and then binds dranfeld for the
  // run itself.
  if (std::strcmp(args[0], "grid-client") == 0) {
    GridClientRun run;
    if (!parse_grid_client_run(std::vector<const char*>(args.begin() + 1, args.end()), &run, &error)) {
      if (!error.empty()) std::fprintf(stderr, "qvhost: %s\n", error.c_str());
      return usage();
    }
    return run_grid_client(host, run, settings);
  }
  const int result = run_command(host, args, settings);
  // A 2 from run_command means a usage error, so the text is printed here, once, and usage()
  // returns the same 2. Results 0 and 1 pass through unchanged.
  return result == 2 ? usage() : result;
}
