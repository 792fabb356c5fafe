#pragma once
// The file a run's rows go to.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "shell/ui/ui.h"

namespace measure {

inline constexpr const char* kLogWriteTitle = "Error";
inline constexpr const char* kLogWriteText = "Unable to write the log file\n";

/// A log file open for rows. Every line reaches the disk when written; the first
/// failure to open or write is kept so the run can report it once.
class LogFile {
 public:
  /// Created anew ("w") or appended to ("a").
  bool Create(const std::string& path) { return Open(path, "wb"); }
  bool Append(const std::string& path) { return Open(path, "ab"); }
  /// Opens an existing file and returns its first line (line feed included, "" when
  /// empty); later lines go to its end.
  bool OpenAfterHeader(const std::string& path, std::string* header);
  void Close() { file_.reset(); }
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  /// Writes and flushes one line; false on failure.
  bool Write(std::string_view line);
  /// True once after the first failure of this file's life (open or write).
  bool TakeFailure();

 private:
  bool Open(const std::string& path, const char* mode);
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  bool failed_ = false;
  bool reported_ = false;
};

/// Tells the operator once per file that it cannot be written.
void ReportLogFailure(ui::Ui& ui, LogFile& file);

}  // namespace measure
