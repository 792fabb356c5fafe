#pragma once
// The file a run's rows go to.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "measure/popups.h"
#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

inline constexpr const char* kLogWriteTitle = "Error";
inline constexpr const char* kLogWriteText = "Unable to write the log file\n";

/// A log file open for rows. Write only queues a line: the file's own writer thread
/// puts everything queued since its last write to the disk at once (one system call,
/// two where the ring wraps), so a slow disk never holds up the thread that reads the
/// instrument. A row that finds the writer asleep wakes it; the writer then lets the
/// rows that follow within kBatchDelay join the same write, and after a write it looks
/// again one delay later before it sleeps: rows at a steady pace cost the caller no
/// wake-up at all, a burst one per batch, and an idle file nothing. Closing, continuing
/// and a full queue write out at once. The queue is a ring with one producer (the caller) and
/// one consumer (the writer), so a row costs the caller a copy and no lock. The first
/// failure to open or write is kept so the run can report it once. Not for use by
/// several callers at once.
class LogFile {
 public:
  /// Bytes the queue holds; past them Write waits for the writer.
  static constexpr std::size_t kPendingLimit = std::size_t{1} << 20;
  /// The longest a queued row waits before it is handed to the kernel.
  static constexpr std::chrono::milliseconds kBatchDelay{2};

  LogFile() = default;
  /// Writes what is queued before it goes.
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Each open first writes out and closes the file open before, so report its failure
  /// (ReportLogFailure) before opening the next. Created anew ("w") or appended to ("a").
  bool Create(const std::string& path);
  bool Append(const std::string& path);
  /// Opens an existing file and returns its first line (line feed included, "" when
  /// empty); later lines go to its end.
  bool OpenAfterHeader(const std::string& path, std::string* header);
  /// Returns once every queued line is written and the file is closed.
  void Close();
  bool is_open() const { return fd_.load(std::memory_order_relaxed) >= 0; }
  const std::string& path() const { return path_; }

  /// Queues one line; false when the file is not open or a write has failed.
  bool Write(std::string_view line);
  /// True once after the first failure of this file's life (open, write or close).
  bool TakeFailure();

 private:
  bool Open(const std::string& path, int flags);
  void Drain();
  void WaitForTail(std::uint64_t seen);
  void WakeWriter();
  /// Asks the writer to write what is queued now, not at the end of its batch delay.
  void Hurry();
  void WriterLoop();
  /// The writer's sleep until rows come (or the stop), then its batch delay.
  void SleepUntilRows(std::uint64_t tail);
  void LetTheBatchFill();
  /// Writes the queued bytes [from, to); false on failure.
  bool WriteOut(std::uint64_t from, std::uint64_t to);

  std::unique_ptr<char[]> ring_;  // kPendingLimit bytes, made by the first open
  // What each side writes often sits on a cache line of its own, so neither side's
  // stores take the line from under the other's loads.
  alignas(64) std::atomic<std::uint64_t> head_{0};  // bytes queued, ever (caller)
  std::uint64_t tail_seen_ = 0;                     // caller's: tail_ when last looked at
  std::atomic<bool> caller_waiting_{false};         // on tail_
  alignas(64) std::atomic<std::uint64_t> tail_{0};  // bytes written out or dropped, ever
  alignas(64) std::atomic<bool> writer_asleep_{false};
  std::atomic<bool> hurry_{false};
  std::mutex sleep_mutex_;  // the writer's sleeps only; rows never take it
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  std::atomic<int> fd_{-1};  // changed by the caller only while nothing is queued
  std::atomic<bool> failed_{false};
  std::size_t torn_ = 0;  // writer's: bytes of the file after its last line feed
  bool reported_ = false;
  std::string path_;
  std::thread writer_;  // last: started after the rest exists
};

/// Tells the operator that a file cannot be written, once per session however many of
/// its files fail, and puts out the main panel's "Saving" lamp: the file no longer holds
/// what the run shows.
void ReportLogFailure(const Popups& popups, state::State& s, LogFile& file);
/// The same from the UI thread.
void ReportLogFailure(ui::Ui& ui, state::State& s, LogFile& file);

}  // namespace measure
