#include "measure/log_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "resources/quenda_uir.h"

namespace measure {
namespace {

constexpr mode_t kFileMode = 0666;  // as fopen, before the umask

}  // namespace

LogFile::~LogFile() {
  Close();
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(sleep_mutex_);
    stop_.store(true);
  }
  wake_.notify_one();
  writer_.join();
}

bool LogFile::Create(const std::string& path) { return Open(path, O_WRONLY | O_CREAT | O_TRUNC); }

bool LogFile::Append(const std::string& path) {
  return Open(path, O_WRONLY | O_CREAT | O_APPEND);
}

bool LogFile::Open(const std::string& path, int flags) {
  Close();
  path_ = path;
  failed_ = false;
  reported_ = false;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    failed_ = true;
    return false;
  }
  // Nothing is queued and the writer is idle: what it knew of the last file goes.
  torn_ = 0;
  fd_.store(fd);
  if (!ring_) ring_ = std::make_unique_for_overwrite<char[]>(kPendingLimit);
  if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  return true;
}

bool LogFile::OpenAfterHeader(const std::string& path, std::string* header) {
  header->clear();
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    path_ = path;
    failed_ = true;
    reported_ = false;
    return false;
  }
  char chunk[512];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const void* end = std::memchr(chunk, '\n', static_cast<std::size_t>(n));
    if (end != nullptr) {
      header->append(chunk, static_cast<std::size_t>(static_cast<const char*>(end) - chunk) + 1);
      break;
    }
    header->append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Open(path, O_WRONLY | O_CREAT | O_APPEND);
}

// The caller's waits: it says it waits before it looks again, and the writer looks
// whether anybody waits after it moved the tail, so one of them sees the other.
void LogFile::WaitForTail(std::uint64_t seen) {
  caller_waiting_.store(true);
  if (tail_.load() == seen) tail_.wait(seen);
  caller_waiting_.store(false);
}

void LogFile::Drain() {
  const std::uint64_t end = head_.load(std::memory_order_relaxed);
  if (tail_.load() == end) return;
  Hurry();
  for (std::uint64_t t; (t = tail_.load()) != end;) WaitForTail(t);
}

void LogFile::Close() {
  Drain();
  const int fd = fd_.load(std::memory_order_relaxed);
  if (fd < 0) return;
  // Some file systems (network shares) report a failed write only here.
  if (::close(fd) != 0 && errno != EINTR) failed_ = true;
  fd_.store(-1);
}

// The same handshake as the caller's: the writer says it sleeps before it looks at the
// head, the caller looks whether it sleeps after it moved the head. The lock is taken
// only to wake a sleeping writer, once per batch.
void LogFile::WakeWriter() {
  if (!writer_asleep_.load()) return;
  { std::lock_guard<std::mutex> lock(sleep_mutex_); }
  wake_.notify_one();
}

void LogFile::Hurry() {
  {
    std::lock_guard<std::mutex> lock(sleep_mutex_);
    hurry_.store(true);
  }
  wake_.notify_one();
}

bool LogFile::Write(std::string_view line) {
  if (fd_.load(std::memory_order_relaxed) < 0) {
    failed_ = true;
    return false;
  }
  if (failed_.load(std::memory_order_relaxed)) return false;
  const char* from = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    std::size_t room = kPendingLimit - static_cast<std::size_t>(head - tail_seen_);
    if (room < left) {
      // The writer's tail is looked at only when the last look leaves too little room.
      tail_seen_ = tail_.load(std::memory_order_acquire);
      room = kPendingLimit - static_cast<std::size_t>(head - tail_seen_);
      if (room == 0) {
        Hurry();
        WaitForTail(tail_seen_);
        continue;
      }
    }
    // A line longer than the ring goes in pieces; the writer keeps them in order.
    const std::size_t n = std::min(left, room);
    const std::size_t at = static_cast<std::size_t>(head % kPendingLimit);
    const std::size_t first = std::min(n, kPendingLimit - at);
    std::memcpy(ring_.get() + at, from, first);
    std::memcpy(ring_.get(), from + first, n - first);
    head_.store(head + n);
    WakeWriter();
    // A fast run fills the queue long before the batch delay is over: a quarter of it
    // is written at once, so the caller never waits for room.
    if (head + n - tail_seen_ > kPendingLimit / 4 && !hurry_.load(std::memory_order_relaxed)) {
      tail_seen_ = tail_.load(std::memory_order_acquire);
      if (head + n - tail_seen_ > kPendingLimit / 4) Hurry();
    }
    from += n;
    left -= n;
  }
  return !failed_.load(std::memory_order_relaxed);
}

bool LogFile::WriteOut(std::uint64_t from, std::uint64_t to) {
  const int fd = fd_.load(std::memory_order_relaxed);
  while (from != to) {
    const std::size_t at = static_cast<std::size_t>(from % kPendingLimit);
    const std::size_t n = std::min(static_cast<std::size_t>(to - from), kPendingLimit - at);
    const char* data = ring_.get() + at;
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A full disk leaves no torn row behind: the file is cut back to its last line.
      if (torn_ != 0) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end >= static_cast<off_t>(torn_)) (void)!::ftruncate(fd, end - static_cast<off_t>(torn_));
        torn_ = 0;
      }
      return false;
    }
    const std::size_t done = static_cast<std::size_t>(put);
    const void* feed = ::memrchr(data, '\n', done);
    torn_ = feed == nullptr ? torn_ + done
                            : done - static_cast<std::size_t>(static_cast<const char*>(feed) - data) - 1;
    from += done;
  }
  return true;
}

void LogFile::SleepUntilRows(std::uint64_t tail) {
  std::unique_lock<std::mutex> lock(sleep_mutex_);
  writer_asleep_.store(true);
  wake_.wait(lock, [&] { return head_.load() != tail || stop_.load(); });
  writer_asleep_.store(false);
}

// Rows of a run come in bursts and at a steady pace; those within the delay share the
// write and the wake-up.
void LogFile::LetTheBatchFill() {
  std::unique_lock<std::mutex> lock(sleep_mutex_);
  wake_.wait_for(lock, kBatchDelay, [&] { return hurry_.load() || stop_.load(); });
  hurry_.store(false);
}

void LogFile::WriterLoop() {
  ::pthread_setname_np(::pthread_self(), "quenda-log");
  bool wrote = false;
  for (;;) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    if (head == tail) {
      if (stop_.load()) return;
      // Rows at a steady pace find the writer awake at its next turn, so the caller
      // does not wake it for each batch; only a whole quiet delay puts it to sleep.
      if (!wrote) SleepUntilRows(tail);
      wrote = false;
      if (!stop_.load()) LetTheBatchFill();
      continue;
    }
    wrote = true;
    // After a failure later rows would leave a gap in the file: they are dropped and
    // the run is told.
    if (!failed_.load(std::memory_order_relaxed) && !WriteOut(tail, head)) failed_ = true;
    tail_.store(head);
    if (caller_waiting_.load()) tail_.notify_all();
  }
}

bool LogFile::TakeFailure() {
  if (!failed_.load() || reported_) return false;
  reported_ = true;
  return true;
}

void ReportLogFailure(const Popups& popups, state::State& s, LogFile& file) {
  if (!file.TakeFailure()) return;
  const int main = s.panels.panelHandle;
  popups.OnUiThread([main](ui::Ui& ui) { ui.SetValue(main, res::main_panel::kSavingLed, 0); });
  // A full disk fails every continuation file after it: one message says it.
  if (!s.log_failure_told.exchange(true)) popups.Message(kLogWriteTitle, kLogWriteText + file.path());
}

void ReportLogFailure(ui::Ui& ui, state::State& s, LogFile& file) {
  ReportLogFailure(Popups(ui, false), s, file);
}

}  // namespace measure
