// Replies gathered into batches on their way out of a served link: the readings of a
// free-running analyzer leave many to a write, yet commands between two writes are
// honoured at once, and paced readings still leave one per cycle. The fake clock drives
// the analyzer; a socket pair stands for the host's connection.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "sim/server_loop.h"
#include "tests/sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::Blocks;
using testing::WordAsFloat;

// Every reading is one block of one word, the cycle counter, and a line feed.
constexpr std::size_t kCountReading = 8;

class BatchRig {
 public:
  /// `tiny`: the smallest send buffer the system allows, so that a batch fills the link.
  BatchRig(double time_scale, bool tiny) : analyzer_(Settings(time_scale), clock_), pipe_(analyzer_, clock_) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    served_ = fds[0];
    host_ = fds[1];
    ::fcntl(served_, F_SETFL, O_NONBLOCK);
    const int least = 1;
    if (tiny) ::setsockopt(served_, SOL_SOCKET, SO_SNDBUF, &least, sizeof least);
    ::fcntl(host_, F_SETFL, O_NONBLOCK);
    analyzer_.Write("SYST:LANG SHORT\nFRMT PACKED\nCYCL 0.5\nACTN;COUNT1?\n");
  }
  ~BatchRig() {
    ::close(served_);
    ::close(host_);
  }

  /// What the served side does when its descriptor is ready: the host's input first,
  /// then the output.
  void Serve(std::string_view input = {}) {
    if (!input.empty()) analyzer_.Write(input);
    ASSERT_TRUE(pipe_.Flush(served_, true));
  }
  /// Everything the host can read now.
  std::string Take() {
    std::string out;
    char buf[65536];
    for (ssize_t n; (n = ::read(host_, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  std::size_t Unread() const {
    int n = 0;
    return ::ioctl(host_, FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
  }

  static Options Settings(double time_scale) {
    Options o;
    o.link = sim::Link::Socket;
    o.time_scale = time_scale;
    return o;
  }

  base::FakeClock clock_;
  Analyzer analyzer_;
  Pipe pipe_;
  int served_ = -1, host_ = -1;
};

/// The cycle counts of a stream of whole readings; empty when one is broken.
std::vector<float> CycleCounts(const std::string& stream) {
  std::vector<float> counts;
  if (stream.size() % kCountReading != 0) return {};
  for (std::size_t at = 0; at < stream.size(); at += kCountReading) {
    const std::vector<std::string> b = Blocks(stream.substr(at, kCountReading));
    if (b.size() != 1 || b[0].size() != 4) return {};
    counts.push_back(WordAsFloat(b[0]));
  }
  return counts;
}

void ExpectConsecutive(const std::vector<float>& counts) {
  for (std::size_t i = 1; i < counts.size(); ++i) ASSERT_EQ(counts[i], counts[i - 1] + 1.0f) << i;
}

TEST(Batching, ReadingsBackToBackLeaveAsOneWriteOfManyWholeOnes) {
  BatchRig link(0.0, false);
  link.Serve("CONT ON\n");
  const std::string batch = link.Take();
  EXPECT_GE(batch.size(), Pipe::kBatch);
  EXPECT_LT(batch.size(), Pipe::kBatch + kCountReading);
  link.Serve();
  const std::string both = batch + link.Take();
  const std::vector<float> counts = CycleCounts(both.substr(0, both.size() / kCountReading * kCountReading));
  ASSERT_GT(counts.size(), 2 * Pipe::kBatch / kCountReading - 2);
  EXPECT_EQ(counts.front(), 1.0f);
  ExpectConsecutive(counts);
}

// A host that does not read holds the readings back: what waits for it is what the
// link holds and one batch, however long it waits.
TEST(Batching, AFullLinkHoldsProductionBack) {
  BatchRig link(0.0, true);
  link.Serve("CONT ON\n");
  for (int i = 0; i < 1000; ++i) {
    link.clock_.Advance(1ms);
    link.Serve();
  }
  ASSERT_TRUE(link.pipe_.WantsWrite());
  const std::size_t held = link.Unread();
  link.Serve("CONT OFF\n");
  std::string stream;
  for (int i = 0; i < 100000 && (link.Unread() > 0 || link.pipe_.WantsWrite()); ++i) {
    stream += link.Take();
    link.Serve();
  }
  EXPECT_LE(stream.size(), held + Pipe::kBatch + kCountReading);
  const std::vector<float> counts = CycleCounts(stream.substr(0, stream.size() / kCountReading * kCountReading));
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), 1.0f);
  ExpectConsecutive(counts);
}

// While the host does not read, the link fills and production waits for it; a command
// that ends the readings lets at most the batch already made go out, then nothing.
TEST(Batching, ACommandBetweenBatchesStopsTheReadingsWithinOneBatch) {
  struct Case {
    const char* name;
    std::function<void(BatchRig&)> stop;
    bool drops_batch;  // a device clear throws away what waits to be written
  };
  const Case cases[] = {
      {"CONT OFF", [](BatchRig& l) { l.Serve("CONT OFF\n"); }, false},
      {"FRZ ON;CONT OFF", [](BatchRig& l) { l.Serve("FRZ ON;CONT OFF\n"); }, false},
      {"device clear",
       [](BatchRig& l) {
         l.pipe_.Drop();
         l.analyzer_.DeviceClear();
         l.Serve();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchRig link(0.0, true);
    link.Serve("CONT ON\n");
    for (int i = 0; i < 1000 && !link.pipe_.WantsWrite(); ++i) {
      link.clock_.Advance(1ms);
      link.Serve();
    }
    ASSERT_TRUE(link.pipe_.WantsWrite());
    const std::size_t before = link.Unread();
    c.stop(link);
    std::string stream;
    for (int i = 0; i < 1000; ++i) {
      link.clock_.Advance(1ms);
      stream += link.Take();
      link.Serve();
    }
    stream += link.Take();
    ASSERT_GE(stream.size(), before);
    const std::size_t after = stream.size() - before;
    if (c.drops_batch) {
      // What was cut off mid-reading is no reading; what was on the link stays whole.
      EXPECT_EQ(after, 0u);
      stream.resize(stream.size() / kCountReading * kCountReading);
    } else {
      EXPECT_LT(after, Pipe::kBatch + kCountReading);
    }
    const std::vector<float> counts = CycleCounts(stream);
    ASSERT_FALSE(counts.empty());
    ExpectConsecutive(counts);
    EXPECT_FALSE(link.analyzer_.Continuous());
  }
}

TEST(Batching, WithACycleDelayEachReadingLeavesWhenItIsDue) {
  BatchRig link(0.01, false);  // the set 0.5 s cycle as 5 ms
  link.Serve("CONT ON\n");
  std::string stream;
  for (int cycle = 1; cycle <= 20; ++cycle) {
    link.clock_.Advance(4900us);
    link.Serve();
    EXPECT_EQ(link.Take(), "") << cycle;
    link.clock_.Advance(100us);
    link.Serve();
    const std::string reading = link.Take();
    EXPECT_EQ(reading.size(), kCountReading) << cycle;
    stream += reading;
  }
  const std::vector<float> counts = CycleCounts(stream);
  ASSERT_EQ(counts.size(), 20u);
  ExpectConsecutive(counts);
}

}  // namespace
}  // namespace sim
