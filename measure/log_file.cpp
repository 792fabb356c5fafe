#include "measure/log_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace measure {
namespace {

constexpr mode_t kFileMode = 0666;  // as fopen, before the umask

/// Writes all of `data`; on failure cuts the file back to the last complete line it
/// got, so a full disk leaves no torn row behind.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const std::size_t last = done == 0 ? std::string::npos : data.rfind('\n', done - 1);
    const std::size_t torn = done - (last == std::string::npos ? 0 : last + 1);
    if (torn != 0) {
      const off_t end = ::lseek(fd, 0, SEEK_CUR);
      if (end >= static_cast<off_t>(torn)) (void)!::ftruncate(fd, end - static_cast<off_t>(torn));
    }
    return false;
  }
  return true;
}

}  // namespace

LogFile::~LogFile() {
  Close();
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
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
  std::lock_guard<std::mutex> lock(mutex_);
  fd_ = fd;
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

void LogFile::Drain(std::unique_lock<std::mutex>& lock) {
  ++callers_waiting_;
  done_.wait(lock, [this] { return pending_.empty() && !writing_; });
  --callers_waiting_;
}

void LogFile::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  Drain(lock);
  if (fd_ < 0) return;
  // Some file systems (network shares) report a failed write only here.
  if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
  fd_ = -1;
}

bool LogFile::Write(std::string_view line) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  if (failed_.load(std::memory_order_relaxed)) return false;
  pending_.append(line);
  // A busy writer comes back for the lines by itself; only an idle one needs waking.
  const bool wake = writer_idle_;
  writer_idle_ = false;
  if (pending_.size() > kPendingLimit) {
    if (wake) wake_.notify_one();
    ++callers_waiting_;
    done_.wait(lock, [this] { return pending_.size() <= kPendingLimit; });
    --callers_waiting_;
    return !failed_.load(std::memory_order_relaxed);
  }
  lock.unlock();
  if (wake) wake_.notify_one();
  return true;
}

void LogFile::WriterLoop() {
  std::string batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (pending_.empty() && !stop_) {
      writer_idle_ = true;
      wake_.wait(lock);
    }
    writer_idle_ = false;
    if (pending_.empty()) return;  // stopped with nothing left
    batch.swap(pending_);
    writing_ = true;
    const int fd = fd_;
    const bool notify = callers_waiting_ != 0;
    lock.unlock();
    if (notify) done_.notify_all();
    const bool ok = WriteAll(fd, batch);
    batch.clear();
    lock.lock();
    writing_ = false;
    if (!ok) {
      // Later rows would leave a gap in the file; they are dropped and the run told.
      failed_ = true;
      pending_.clear();
    }
    if (callers_waiting_ != 0) done_.notify_all();
  }
}

bool LogFile::TakeFailure() {
  if (!failed_.load() || reported_) return false;
  reported_ = true;
  return true;
}

void ReportLogFailure(ui::Ui& ui, LogFile& file) {
  if (file.TakeFailure()) ui.MessagePopup(kLogWriteTitle, kLogWriteText + file.path());
}

}  // namespace measure
