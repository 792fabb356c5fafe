#pragma once
// The file a run's rows go to.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "shell/ui/ui.h"

namespace measure {

inline constexpr const char* kLogWriteTitle = "Error";
inline constexpr const char* kLogWriteText = "Unable to write the log file\n";

/// A log file open for rows. Write only queues a line: the file's own writer thread
/// puts everything queued since its last write to the disk in one system call, so a
/// slow disk never holds up the thread that reads the instrument. The first failure to
/// open or write is kept so the run can report it once. Not for use by several callers
/// at once; the writer thread is its only companion.
class LogFile {
 public:
  /// Past this many queued bytes Write waits for the writer to take them.
  static constexpr std::size_t kPendingLimit = std::size_t{1} << 20;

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
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  /// Queues one line; false when the file is not open or a write has failed.
  bool Write(std::string_view line);
  /// True once after the first failure of this file's life (open, write or close).
  bool TakeFailure();

 private:
  bool Open(const std::string& path, int flags);
  void Drain(std::unique_lock<std::mutex>& lock);
  void WriterLoop();

  std::mutex mutex_;
  std::condition_variable wake_;  // the writer: lines queued, or stop
  std::condition_variable done_;  // callers: lines taken, or written
  std::string pending_;           // guarded; the lines not yet taken
  int fd_ = -1;                   // set by the caller under the lock
  bool writer_idle_ = false;      // guarded; the writer waits on wake_
  bool writing_ = false;          // guarded; the writer holds a batch
  int callers_waiting_ = 0;       // guarded; callers wait on done_
  bool stop_ = false;             // guarded
  std::atomic<bool> failed_{false};
  bool reported_ = false;
  std::string path_;
  std::thread writer_;  // last: started after the rest exists
};

/// Tells the operator once per file that it cannot be written.
void ReportLogFailure(ui::Ui& ui, LogFile& file);

}  // namespace measure
