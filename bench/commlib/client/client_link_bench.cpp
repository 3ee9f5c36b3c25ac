// A level message of 10^7 community sizes from the general to the client
// over a Unix-domain socket pair, through the engine's sends and the
// client's typed receives, against the same bytes written and read raw.
// Prints the median times and raw / ours (1.0 means no cost).
//
//   client_link_bench [REPEATS]
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/support/median_time.h"
#include "commlib/base/grid_binding.h"
#include "commlib/client/client_level.h"
#include "commlib/results/grid_level_store.h"
#include "community/solution_memory.h"
#include "host/host_kernel.h"
#include "testhost/extensions/engine/community_extensions.h"
#include "testhost/fake_host.h"
#include "testhost/grid/general_link.h"
#include "testhost/grid/socket_channel.h"
#include "testhost/grid/socket_io.h"

namespace {

constexpr int32_t kSizes = 10000000;

// One level message, general to client; the client's receive time.
double through_the_engine(CommOptions* options, std::vector<int32_t>& sizes) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  testhost::GeneralLink link(fds[1], -1);
  testhost::GeneralLink::install(&link);
  HostGrid grid{};
  grid.client_send = testhost::GeneralLink::client_send_slot;
  GridBinding_Store(&grid);
  CommApp app{};
  // The nodes the sizes add up to: the client takes no other level.
  app.nodes = 0;
  for (int32_t size : sizes) app.nodes += size;
  app.community_count = kSizes;
  app.community_sizes = sizes.data();
  CommSolution general{};
  CommSolution client{};
  double seconds = 0.0;
  {
    testhost::SocketClientChannel channel(fds[0], -1);
    std::thread sender([&] { saveGeneralLevel(nullptr, &app, options, &general, nullptr); });
    seconds = seconds_of([&] {
      ClientLink reader(&channel);
      int32_t kind = 0;
      reader.receive_int32(&kind);
      ClientLevels levels;
      receiveClientLevel(reader, options, &client, nullptr, &levels);
    });
    sender.join();
  }
  freeSolutionMemory(&general);
  freeSolutionMemory(&client);
  GridBinding_Store(nullptr);
  testhost::GeneralLink::install(nullptr);
  return seconds;
}

// The same bytes in one write and one read into a fresh block, as the client's.
double raw(std::vector<int32_t>& sizes) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  std::thread sender([&] { testhost::write_all(fds[1], sizes.data(), int64_t{4} * kSizes); });
  void* into = nullptr;
  const double seconds = seconds_of([&] {
    into = std::malloc(sizeof(int32_t) * kSizes);
    testhost::read_all(fds[0], into, int64_t{4} * kSizes, -1);
  });
  sender.join();
  std::free(into);
  close(fds[0]);
  close(fds[1]);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 9;
  testhost::FakeHost host;
  host.poison_fresh_blocks(false);  // a host's pool hands out memory untouched
  HostKernel_Store(host.kernel());
  testhost::CommunityExtensions extensions(host.kernel());
  extensions.register_with(host);
  CommOptions options{};
  options.resolution_count = 2;  // level 0 of two: the message without the run's tail
  std::vector<int32_t> sizes(kSizes);
  for (int32_t i = 0; i < kSizes; ++i) sizes[i] = i % 97 + 1;
  std::vector<double> ours, reference;
  for (int r = 0; r < repeats; ++r) {
    ours.push_back(through_the_engine(&options, sizes));
    reference.push_back(raw(sizes));
  }
  const double o = median_of(ours);
  const double ref = median_of(reference);
  std::printf("level message of 10^7 sizes: raw %.4f s  client link %.4f s  raw/ours %.3f\n", ref, o, ref / o);
  HostKernel_Store(nullptr);
  return 0;
}
