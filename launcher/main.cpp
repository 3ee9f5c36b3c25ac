// One process of a grid run under mpirun: ranks 0 to n-1 are captains, the
// last rank the general. Each binds the engine library as a host does, on
// the stand-in host's kernel, fills the grid binding over MPI and runs the
// library's grid entry once. The general first connects to the client's
// link.
//
//   grid_launcher --link PATH [--timeout-ms MS] [--threads T]
//                 [--rows PATTERN [--label-width W] [--weights 1] [--rows-per-read N]]
//                 [--keep-tables DIR] [--fail-start RANK] [--fail-allocation RANK:K]
//                 [--fail-read RANK:K] [--fail-table RANK:K] [--allocation-count PATTERN]
//                 [--hold-client-sends MS]
//
// --rows gives each captain its input rows from a text file (%d in the
// pattern becomes the rank; one row per line: from label, to label and a
// weight with --weights 1), and the general the same columns without rows;
// a file that cannot be read is named with the system's reason, or with the
// line and what is wrong with it;
// --rows-per-read sets the grid extension's rows per read (its own default
// otherwise); --keep-tables makes the grid extension keep each output table
// it ends as DIR/tableN.rankR.tsv (a header line, then one line per row);
// --fail-start makes the grid extension refuse the start on that rank;
// --fail-allocation fails the K-th host allocation on that rank; --fail-read
// fails the K-th row read on that rank; --fail-table fails the K-th call
// that selects, defines, writes or requests an output table on that rank;
// --allocation-count writes the number of host allocations the process made
// in the run to a file (%d in the pattern becomes the rank), so that a test
// can aim --fail-allocation at a stretch of the run; --hold-client-sends
// makes the general wait MS milliseconds before each send to the client, so
// that the captains are sure to reach the run's end before it reports.
// Each process prints its run's messages to stderr as they come; a process
// whose run ends with a code or a status other than 0 prints both, the
// code with its catalogue text, and exits 1. --link is required; an unknown
// switch, a switch without its value or a value out of its range stops the
// launcher with the reason before MPI starts (exit 2).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/mpi_grid.h"
#include "testhost/bound_library.h"
#include "testhost/code_text.h"
#include "testhost/engine_library.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"
#include "testhost/grid/general_link.h"
#include "testhost/grid/private_socket.h"
#include "testhost/recording_handler.h"
#include "testhost/report_text.h"
#include "testhost/text_fields.h"

namespace {

struct Settings {
  std::string link;
  int32_t timeout_ms = 60000;
  int32_t threads = 2;
  std::string rows;
  int32_t label_width = 8;
  bool weights = false;
  int32_t rows_per_read = 0;  // 0: the stand-in's default
  std::string keep_tables;
  std::string allocation_count;
  int32_t fail_start_rank = -1;
  int32_t fail_allocation_rank = -1;
  int64_t fail_allocation_at = 0;
  int32_t fail_read_rank = -1;
  int64_t fail_read_at = 0;
  int32_t fail_table_rank = -1;
  int64_t fail_table_at = 0;
  int32_t hold_client_sends_ms = 0;
};

// A failed table call answers what a host's table service gives for a refused call.
constexpr int32_t kTableCallFailed = static_cast<int32_t>(0x803fc003u);

// A whole number from low to high, else false with the reason on stderr.
bool whole_number(const std::string& key, const char* value, long long low, long long high, int32_t* out) {
  long long number = 0;
  if (testhost::read_integer(value, &number) != testhost::NumberText::number || number < low || number > high) {
    std::fprintf(stderr, "grid_launcher: %s %s: a whole number from %lld to %lld expected\n", key.c_str(), value, low,
                 high);
    return false;
  }
  *out = static_cast<int32_t>(number);
  return true;
}

constexpr long long kLargest = 2147483647;
// Wider labels would take a row's width past an int32.
constexpr long long kWidestLabel = 1 << 20;

// "RANK:K", a rank and a count from 1, else false with the reason on stderr.
bool rank_and_count(const std::string& key, const char* value, int32_t* rank, int64_t* k) {
  const std::string_view text = value;
  const size_t colon = text.find(':');
  long long r = -1;
  long long count = 0;
  if (colon == std::string_view::npos ||
      testhost::read_integer(text.substr(0, colon), &r) != testhost::NumberText::number || r < 0 || r > kLargest ||
      testhost::read_integer(text.substr(colon + 1), &count) != testhost::NumberText::number || count < 1) {
    std::fprintf(stderr, "grid_launcher: %s %s: RANK:K expected, a rank from 0 and a count from 1\n", key.c_str(),
                 value);
    return false;
  }
  *rank = static_cast<int32_t>(r);
  *k = count;
  return true;
}

// A switch and what reads its value into the settings (false: refused, the reason printed).
struct Switch {
  const char* name;
  std::function<bool(const std::string& key, const char* value)> read;
};

std::vector<Switch> switches(Settings* s) {
  const auto text = [](std::string* out) {
    return [out](const std::string&, const char* value) {
      *out = value;
      return true;
    };
  };
  const auto number = [](long long low, long long high, int32_t* out) {
    return [=](const std::string& key, const char* value) { return whole_number(key, value, low, high, out); };
  };
  const auto failure = [](int32_t* rank, int64_t* k) {
    return [=](const std::string& key, const char* value) { return rank_and_count(key, value, rank, k); };
  };
  return {
      {"--link",
       [s](const std::string& key, const char* value) {
         s->link = value;
         if (s->link.empty()) std::fprintf(stderr, "grid_launcher: %s: an empty path\n", key.c_str());
         return !s->link.empty();
       }},
      {"--timeout-ms", number(1, kLargest, &s->timeout_ms)},
      {"--threads", number(1, kLargest, &s->threads)},
      {"--rows", text(&s->rows)},
      {"--label-width", number(1, kWidestLabel, &s->label_width)},
      {"--weights",
       [s](const std::string& key, const char* value) {
         int32_t flag = 0;
         if (!whole_number(key, value, 0, 1, &flag)) return false;
         s->weights = flag != 0;
         return true;
       }},
      {"--rows-per-read", number(1, kLargest, &s->rows_per_read)},
      {"--keep-tables", text(&s->keep_tables)},
      {"--allocation-count", text(&s->allocation_count)},
      {"--fail-start", number(0, kLargest, &s->fail_start_rank)},
      {"--hold-client-sends", number(0, kLargest, &s->hold_client_sends_ms)},
      {"--fail-allocation", failure(&s->fail_allocation_rank, &s->fail_allocation_at)},
      {"--fail-read", failure(&s->fail_read_rank, &s->fail_read_at)},
      {"--fail-table", failure(&s->fail_table_rank, &s->fail_table_at)},
  };
}

// False with the reason on stderr for an unknown switch, a switch without
// its value (the next switch is not one), a refused value or no link.
bool parse(int argc, char** argv, Settings* s) {
  const std::vector<Switch> known = switches(s);
  for (int i = 1; i < argc; i += 2) {
    const std::string key = argv[i];
    const auto found = std::find_if(known.begin(), known.end(), [&](const Switch& w) { return key == w.name; });
    if (found == known.end()) {
      std::fprintf(stderr, "grid_launcher: %s: no such switch\n", key.c_str());
      return false;
    }
    if (i + 1 == argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
      std::fprintf(stderr, "grid_launcher: %s: no value\n", key.c_str());
      return false;
    }
    if (!found->read(key, argv[i + 1])) return false;
  }
  if (s->link.empty()) std::fprintf(stderr, "grid_launcher: --link: the client's link is required\n");
  return !s->link.empty();
}

// Each message goes to stderr as it comes, "rank R: " first: an abort takes
// what is only recorded with it. Reports read "message 0x........ level L",
// then the stand-in catalogue's text.
void print_as_they_come(testhost::RecordingHandler* handler, int32_t rank) {
  handler->on_report([rank](const testhost::RecordedReport& report) {
    const std::string text = testhost::report_text(report);
    std::fprintf(stderr, "rank %d: message 0x%08x level %lld%s%s\n", rank, report.code,
                 static_cast<long long>(report.level), text.empty() ? "" : ": ", text.c_str());
  });
  handler->on_text(
      [rank](const testhost::RecordedText& line) { std::fprintf(stderr, "rank %d: %s\n", rank, line.text.c_str()); });
}

std::string of_rank(std::string pattern, int32_t rank) {
  const std::size_t at = pattern.find("%d");
  if (at != std::string::npos) pattern.replace(at, 2, std::to_string(rank));
  return pattern;
}

// 0, 1 when the run ended with a code or a status other than 0 (the others
// were told), 2 when this process could not take part.
int run(const Settings& settings, HostGrid& grid) {
  const int32_t rank = launcher::world_rank();
  const int32_t size = launcher::world_size();
  if (size < 2) {
    std::fprintf(stderr, "grid_launcher: a grid run needs at least one captain and the general\n");
    return 2;
  }
  testhost::FakeHost host;
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  extensions.wenzo.set_default_threads(settings.threads);
  if (settings.fail_start_rank >= 0) extensions.wenzo.fail_start_on_rank(settings.fail_start_rank);

  const bool general = rank == size - 1;
  if (!settings.rows.empty()) {
    const std::string path = of_rank(settings.rows, rank);
    const testhost::WenzoStandIn::InputLayout layout{settings.label_width, settings.label_width, settings.weights, false};
    std::string why;
    if (general ? !extensions.wenzo.set_input(layout, {}) : !extensions.wenzo.load_input(layout, path, &why)) {
      std::fprintf(stderr, "grid_launcher: rank %d cannot read its rows from %s: %s\n", rank, path.c_str(),
                   why.c_str());
      return 2;
    }
  }
  if (settings.rows_per_read > 0) extensions.wenzo.set_rows_per_read(settings.rows_per_read);
  if (rank == settings.fail_read_rank) extensions.wenzo.fail_read_at(settings.fail_read_at);
  if (!settings.keep_tables.empty()) extensions.wenzo.output().keep_files(settings.keep_tables, rank);
  if (rank == settings.fail_table_rank) extensions.wenzo.output().fail_call_at(settings.fail_table_at, kTableCallFailed);
  int fd = -1;
  if (general) {
    fd = testhost::connect_to_listener(settings.link, settings.timeout_ms);
    if (fd < 0) std::fprintf(stderr, "grid_launcher: no client link at %s\n", settings.link.c_str());
  }
  testhost::GeneralLink link(fd, settings.timeout_ms, settings.hold_client_sends_ms);
  if (general) testhost::GeneralLink::install(&link);

  testhost::BoundLibrary library(testhost::dranfeld_path());
  if (!library.ok() || library.grid_entry() == nullptr) {
    std::fprintf(stderr, "grid_launcher: %s\n", library.ok() ? "no grid entry" : library.error().c_str());
    return 2;
  }
  int64_t major = 0;
  int64_t minor = 0;
  library.extver(host.kernel(), &major, &minor);
  testhost::RecordingHandler handler;
  print_as_they_come(&handler, rank);
  if (rank == settings.fail_allocation_rank) host.fail_allocation_at(settings.fail_allocation_at);
  int32_t status = -1;
  const int64_t allocations_before = host.allocations();
  const int32_t code = library.grid_entry()(&grid, &handler, &status);
  testhost::GeneralLink::install(nullptr);
  if (!settings.allocation_count.empty()) {
    if (FILE* out = std::fopen(of_rank(settings.allocation_count, rank).c_str(), "w")) {
      std::fprintf(out, "%lld\n", static_cast<long long>(host.allocations() - allocations_before));
      std::fclose(out);
    }
  }
  if (code == 0 && status == 0) return 0;
  // A run refused on every process ends with code 0 and its status.
  std::fprintf(stderr, "rank %d: the grid run ended with code %s, status %d\n", rank,
               testhost::run_code(code, handler).c_str(), status);
  // The others may still wait for a process whose run failed with a code.
  if (code != 0) grid.abort(grid.comm, -1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, &settings)) {
    std::fprintf(stderr, "usage: grid_launcher --link PATH [--timeout-ms MS] [--threads T]\n"
                         "         [--rows PATTERN [--label-width W] [--weights 1] [--rows-per-read N]]\n"
                         "         [--keep-tables DIR] [--fail-start RANK] [--fail-allocation RANK:K]\n"
                         "         [--fail-read RANK:K] [--fail-table RANK:K] [--allocation-count PATTERN]\n"
                         "         [--hold-client-sends MS]\n");
    return 2;
  }
  if (launcher::start_mpi(&argc, &argv) != 0) return 2;
  HostGrid grid;
  launcher::fill_grid_table(&grid);
  const int result = run(settings, grid);
  // The others wait for a process that could not take part.
  if (result == 2) grid.abort(grid.comm, -1);
  launcher::finish_mpi();
  return result;
}
