// The client side of a grid run against a general played by the test: a
// socket pair whose far end receives a scripted stream (written by a thread,
// so a long script cannot fill the socket) and keeps what the client sent.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testhost/grid/socket_channel.h"
#include "testhost/grid/socket_io.h"
#include "tests/support/engine_fixture.h"

// What the general sends, row by row, in native byte order.
class LinkScript {
 public:
  LinkScript& i32(int32_t v) { return put(&v, 4); }
  LinkScript& i64(int64_t v) { return put(&v, 8); }
  LinkScript& f64(double v) { return put(&v, 8); }
  LinkScript& text(const std::u16string& t) { return put(t.data(), 2 * t.size()); }
  LinkScript& bytes(const void* data, std::size_t size) { return put(data, size); }
  LinkScript& zeros(std::size_t size) {
    bytes_.resize(bytes_.size() + size, 0);
    return *this;
  }
  // Kind 1 with its values.
  LinkScript& note(int32_t level, uint32_t code, std::vector<double> values) {
    i32(1).i32(level).i32(static_cast<int32_t>(code)).i32(static_cast<int32_t>(values.size()));
    for (double v : values) f64(v);
    return *this;
  }
  // Kind 2, status 0, level k: nodes at level 0, the sizes; the run's tail after the last level.
  LinkScript& level(int32_t k, int32_t nodes, std::vector<int32_t> sizes, double modularity) {
    i32(2).i32(0).i32(k);
    if (k == 0) i32(nodes);
    i32(static_cast<int32_t>(sizes.size())).f64(modularity);
    for (int32_t s : sizes) i32(s);
    return *this;
  }
  LinkScript& tail(const std::vector<uint8_t>& table, double first, double second, int64_t links) {
    i32(static_cast<int32_t>(table.size()));
    bytes(table.data(), table.size());
    return f64(first).f64(second).i64(links).zeros(400).zeros(776);
  }
  const std::vector<uint8_t>& data() const { return bytes_; }

 private:
  LinkScript& put(const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

class ClientLinkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    job.words[4] = 1;
    job.words[31] = 32;
  }

  // Runs the client on a stream; the far end closes once the script is out
  // and everything the client sent was read.
  int32_t run_client(const LinkScript& script, void** table_out = nullptr, int64_t fail_receive_at = 0) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    sent.assign(kSentBytes, 0);
    std::thread general([&, fd = fds[1]] {
      testhost::write_all(fd, script.data().data(), static_cast<int64_t>(script.data().size()));
      testhost::read_all(fd, sent.data(), kSentBytes, 10000);
      close(fd);
    });
    int32_t code;
    {
      testhost::SocketClientChannel channel(fds[0], 10000);
      if (fail_receive_at != 0) channel.fail_receive_at(fail_receive_at, kReceiveFault);
      void* table = nullptr;
      code = record->run(record, &channel, 1, nullptr, options, &job, solution, table_out != nullptr ? table_out : &table);
    }
    general.join();
    return code;
  }

  static constexpr int64_t kSentBytes = 2704 + 3600;
  static constexpr int32_t kReceiveFault = 0x5eed;
  JobDescriptor job{};
  std::vector<uint8_t> sent;
};
