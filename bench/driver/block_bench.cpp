// Packed-reply read rates over TCP loopback.
//
//   driver_block_bench serve WORDS [PER_BLOCK]
//                                           stream replies of WORDS words as fast as the
//                                           socket takes them, to every peer that sends a
//                                           line; prints "tcp 127.0.0.1:PORT" first
//   driver_block_bench read READER PORT WORDS SECONDS
//                                           READER = driver (the polled block reader over
//                                           a serial alias to the port) or socket (a plain
//                                           read loop); prints one RESULT line: reader,
//                                           words, replies, wall seconds, processor
//                                           seconds of the whole process, replies per
//                                           processor second
//
// A reply is blocks of at most PER_BLOCK words (default 4: one query of a channel's
// values, as the analyzer sends them in continuous mode; 0: one block), then a line feed. The first word of every reply
// is its sequence number, so a reader that loses or tears a reply is caught.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "driver/codes.h"
#include "driver/ortellVAROX.h"
#include "visa/visa.h"
#include "visa/visa_config.h"

namespace {

// Words per block: 4 by default, one query of a channel's values; 0 puts the whole reply
// in one block, as a sample transfer comes.
int g_words_per_block = 4;
// A send of many replies at once keeps the source far faster than any reader.
constexpr std::size_t kSendChunk = 256 * 1024;
// The driver's read buffer (the plain open's viSetBuf), and so the plain loop's read size.
constexpr std::size_t kReadSize = 100000;

std::string BuildReply(int words) {
  std::string out;
  const int per_block = g_words_per_block > 0 ? g_words_per_block : words;
  for (int first = 0; first < words; first += per_block) {
    const int n = std::min(per_block, words - first);
    const std::string length = std::to_string(4 * n);
    out += '#';
    out += static_cast<char>('0' + length.size());
    out += length;
    for (int i = 0; i < n; ++i) {
      const float value = static_cast<float>(first + i) * 0.25f + 230.0f;
      char bytes[4];
      std::memcpy(bytes, &value, 4);
      out.append(bytes, 4);
    }
  }
  out += '\n';
  return out;
}

// The sequence word sits right after the first header.
std::size_t SequenceOffset(int words) {
  const int per_block = g_words_per_block > 0 ? g_words_per_block : words;
  const std::string length = std::to_string(4 * std::min(per_block, words));
  return 2 + length.size();
}

void PutWord(char* at, std::uint32_t word) {
  const unsigned char b[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                              static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
  std::memcpy(at, b, 4);
}

std::uint32_t GetWord(const unsigned char* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void Stream(int fd, int words) {
  // Wait for the reader's start line (its "CONT ON").
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') {
  }
  const std::string reply = BuildReply(words);
  const std::size_t per_chunk = std::max<std::size_t>(1, kSendChunk / reply.size());
  std::string chunk;
  for (std::size_t i = 0; i < per_chunk; ++i) chunk += reply;
  const std::size_t at = SequenceOffset(words);
  std::uint32_t sequence = 0;
  for (;;) {
    for (std::size_t i = 0; i < per_chunk; ++i) PutWord(chunk.data() + i * reply.size() + at, sequence++);
    std::size_t sent = 0;
    while (sent < chunk.size()) {
      const ssize_t n = ::send(fd, chunk.data() + sent, chunk.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        ::close(fd);
        return;
      }
      sent += static_cast<std::size_t>(n);
    }
  }
}

int Serve(int words) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::perror("serve");
    return 1;
  }
  std::printf("tcp 127.0.0.1:%u\n", ntohs(addr.sin_port));
  std::fflush(stdout);
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    std::thread(Stream, fd, words).detach();
  }
}

// Counts replies and checks each one: its size and its sequence number.
class Checker {
 public:
  explicit Checker(int words) : bytes_(static_cast<std::size_t>(4 * words)) {}
  bool Take(const unsigned char* data, std::size_t size) {
    if (size != bytes_) return Fail("reply of %zu data bytes", size);
    const std::uint32_t sequence = GetWord(data);
    if (replies_ > 0 && sequence != last_ + 1) return Fail("sequence %u after %u", sequence, last_);
    last_ = sequence;
    ++replies_;
    return true;
  }
  long replies() const { return replies_; }

 private:
  template <class... A>
  bool Fail(const char* format, A... args) {
    std::fprintf(stderr, "bad reply %ld: ", replies_);
    std::fprintf(stderr, format, args...);
    std::fputc('\n', stderr);
    return false;
  }
  std::size_t bytes_;
  std::uint32_t last_ = 0;
  long replies_ = 0;
};

using Steady = std::chrono::steady_clock;

int ReadWithDriver(int port, int words, double seconds, Checker& checker) {
  visa::LoadAliasText("ASRL9::INSTR = tcp:127.0.0.1:" + std::to_string(port) + "\n");
  ViSession rm = VI_NULL;
  ViSession vi = VI_NULL;
  if (viOpenDefaultRM(&rm) < VI_SUCCESS || viOpen(rm, "ASRL9::INSTR", VI_NO_LOCK, 0, &vi) < VI_SUCCESS) {
    std::fprintf(stderr, "cannot open ASRL9::INSTR\n");
    return 1;
  }
  // The plain open's buffers and modes, without the reset the stream source does not answer.
  viSetBuf(vi, VI_IO_IN_BUF, kReadSize);
  viSetBuf(vi, VI_READ_BUF, kReadSize);
  viSetAttribute(vi, VI_ATTR_TERMCHAR, '\n');
  viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE);
  viSetAttribute(vi, VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_DISABLE);
  driver::ortellVAROX varo(base::SystemClockInstance());
  if (varo.VAROX_writeInstrData(vi, "CONT ON\n") < VI_SUCCESS) return 1;
  std::vector<ViByte> buf(static_cast<std::size_t>(4 * words) + 64);
  const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
  // The clock is read once per batch of replies, as the plain loop reads it once per
  // receive: at small replies a reading per reply would weigh like the reply itself.
  constexpr long kRepliesPerClockReading = 64;
  for (long replies = 0; replies % kRepliesPerClockReading != 0 || Steady::now() < end; ++replies) {
    ViInt32 count = 0;
    ViStatus status;
    // Repeated without a pause while nothing waits, as the acquisition does.
    do {
      status = varo.VAROX_CreadInstrDataBinary(vi, static_cast<ViInt32>(buf.size()), buf.data(), &count);
    } while (status == driver::kNoReplyYet);
    if (status < VI_SUCCESS) {
      std::fprintf(stderr, "polled reader: %d\n", static_cast<int>(status));
      return 1;
    }
    if (!checker.Take(buf.data(), static_cast<std::size_t>(count))) return 1;
  }
  viClose(vi);
  viClose(rm);
  return 0;
}

int ReadWithSocket(int port, int words, double seconds, Checker& checker) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("connect");
    return 1;
  }
  const char start[] = "CONT ON\n";
  if (::send(fd, start, sizeof start - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof start - 1)) return 1;
  // Reads of the driver's buffer size into a window; blocks are parsed where they lie
  // and their data copied out into one reply buffer, as any reader must to hand the
  // caller contiguous words. The window also holds an incomplete reply.
  std::vector<unsigned char> window(kReadSize + 8 * static_cast<std::size_t>(words) + 64);
  std::vector<unsigned char> reply(static_cast<std::size_t>(4 * words));
  std::size_t have = 0;
  std::size_t pos = 0;
  std::size_t stored = 0;
  const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
  while (Steady::now() < end) {
    if (pos > 0) {
      std::memmove(window.data(), window.data() + pos, have - pos);
      have -= pos;
      pos = 0;
    }
    const ssize_t n = ::recv(fd, window.data() + have, std::min(kReadSize, window.size() - have), 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return 1;
    }
    have += static_cast<std::size_t>(n);
    for (;;) {
      if (pos >= have) break;
      if (window[pos] == '\n') {
        if (!checker.Take(reply.data(), stored)) return 1;
        stored = 0;
        ++pos;
        continue;
      }
      if (window[pos] != '#') {
        std::fprintf(stderr, "no block start\n");
        return 1;
      }
      if (have - pos < 2) break;
      const std::size_t digits = window[pos + 1] - '0';
      if (digits < 1 || digits > 9) return 1;
      if (have - pos < 2 + digits) break;
      std::size_t length = 0;
      for (std::size_t i = 0; i < digits; ++i) length = length * 10 + (window[pos + 2 + i] - '0');
      if (have - pos < 2 + digits + length) break;
      if (stored + length > reply.size()) return 1;
      std::memcpy(reply.data() + stored, window.data() + pos + 2 + digits, length);
      stored += length;
      pos += 2 + digits + length;
    }
  }
  ::close(fd);
  return 0;
}

// Processor time of the whole process, every thread included.
double ProcessorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int Usage() {
  std::fputs("usage: driver_block_bench serve WORDS [PER_BLOCK]\n"
             "       driver_block_bench read driver|socket PORT WORDS SECONDS\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "serve") {
    const int words = std::atoi(argv[2]);
    if (argc == 4) g_words_per_block = std::atoi(argv[3]);
    return words > 0 ? Serve(words) : Usage();
  }
  if (argc != 6 || std::string_view(argv[1]) != "read") return Usage();
  const std::string_view reader = argv[2];
  const int port = std::atoi(argv[3]);
  const int words = std::atoi(argv[4]);
  const double seconds = std::atof(argv[5]);
  if (port <= 0 || words <= 0 || !(seconds > 0)) return Usage();
  Checker checker(words);
  const auto start = Steady::now();
  const double cpu_start = ProcessorSeconds();
  int result = 1;
  if (reader == "driver")
    result = ReadWithDriver(port, words, seconds, checker);
  else if (reader == "socket")
    result = ReadWithSocket(port, words, seconds, checker);
  else
    return Usage();
  const double took = std::chrono::duration<double>(Steady::now() - start).count();
  const double cpu = ProcessorSeconds() - cpu_start;
  if (result != 0) return result;
  std::printf("RESULT %.*s %d %ld %.3f %.3f %.1f\n", static_cast<int>(reader.size()), reader.data(), words,
              checker.replies(), took, cpu, checker.replies() / cpu);
  return 0;
}
