// Example host: binds libquorvel.so through the stand-in host exactly as a
// host runtime would and drives it from the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/version_stamp.h"
#include "testhost/bound_library.h"
#include "testhost/fake_host.h"
#include "testhost/recording_handler.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qvhost version\n");
  return 2;
}

int print_version(const testhost::BoundLibrary& library, testhost::FakeHost& host) {
  testhost::RecordingOwner owner;
  int64_t major = 0, minor = 0;
  library.extver(host.kernel(), &major, &minor);
  GraphExtEntryTable* table = library.create(host.kernel(), &owner);
  if (table == nullptr) {
    std::fprintf(stderr, "qvhost: the factory failed\n");
    return 1;
  }
  int64_t v[3] = {}, level[3] = {};
  auto* head = reinterpret_cast<HostExtension*>(table);
  table->get_version(head, &v[0], &v[1], &v[2]);
  table->get_interface_level(head, &level[0], &level[1], &level[2]);
  VersionStamp stamp{};
  library.version_stamp(&stamp);
  std::printf("quorvel %lld.%lld (entry version %lld.%lld.%lld, interface level %lld.%lld.%lld)\n",
              static_cast<long long>(major), static_cast<long long>(minor), static_cast<long long>(v[0]),
              static_cast<long long>(v[1]), static_cast<long long>(v[2]), static_cast<long long>(level[0]),
              static_cast<long long>(level[1]), static_cast<long long>(level[2]));
  std::printf("release %s, component %s, build %s, platform %s\n", stamp.release, stamp.component, stamp.build_id,
              stamp.platform);
  const int32_t terminated = table->terminate(table);
  std::printf("terminated: %d\n", terminated);
  return terminated == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  testhost::FakeHost host;
  testhost::BoundLibrary library(testhost::quorvel_path());
  if (!library.ok()) {
    std::fprintf(stderr, "qvhost: %s\n", library.error().c_str());
    return 1;
  }
  if (std::strcmp(argv[1], "version") == 0) return print_version(library, host);
  return usage();
}
