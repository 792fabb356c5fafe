/*
 * Counts the rows of a growing log and formats the progress line. RowCounter reads just the bytes
 * added since its last look and carries its total over when the log moves to another file.
 * SecondsLeft and ClockText supply the times ProgressText shows, with -1 meaning no known end.
 */
#include "tools/quenda-cli/progress.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace cli {
namespace {

std::atomic<bool> g_line_pending{false};

}  // namespace

void SetLinePending(bool pending) { g_line_pending = pending; }

// The exchange clears the flag in one step, so two threads reporting at once write a single line
// break.
void EndPendingLine() {
  if (g_line_pending.exchange(false)) std::fputc('\n', stderr);
}

void RowCounter::Follow(const std::string& path) {
  if (path == path_) {
    Read();
    return;
  }
  // Reads the old file's last lines before switching, then keeps the total as the base for the new
  // one.
  if (!path_.empty()) {
    Read();
    before_ = rows_;
  }
  path_ = path;
  offset_ = 0;
  lines_ = 0;
  Read();
}

void RowCounter::Read() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  in.seekg(offset_);
  char buf[8192];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    const std::streamsize n = in.gcount();
    // Counting line breaks leaves out a half-written last line until it is finished.
    for (std::streamsize i = 0; i < n; ++i) lines_ += buf[i] == '\n';
    offset_ += n;
  }
  rows_ = before_ + std::max<std::int64_t>(0, lines_ - header_);
}

// Hours are not wrapped at 24: 3725 gives 01:02:05 and 90000 gives 25:00:00.
std::string ClockText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::int64_t SecondsLeft(const state::AsParam& a, base::Clock::TimePoint start,
                         base::Clock::TimePoint now, base::Clock::WallTime wall_now) {
  // A duration takes precedence over a stop date when both are set.
  if (a.duration_limited == 1) {
    const std::int64_t limit = a.dur_hour * 3600LL + a.dur_min * 60LL + a.dur_sec;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
    return std::max<std::int64_t>(0, limit - elapsed);
  }
  if (a.date_limited == 1) {
    // The stop date and time are the analyzer's local time, as the operator gave them.
    std::tm stop{};
    stop.tm_year = a.stop_year - 1900;
    stop.tm_mon = a.stop_month - 1;
    stop.tm_mday = a.stop_day;
    stop.tm_hour = a.stop_hour;
    stop.tm_min = a.stop_min;
    stop.tm_sec = a.stop_sec;
    // Lets mktime work out whether daylight saving time applies on that date.
    stop.tm_isdst = -1;
    const std::time_t at = std::mktime(&stop);
    const auto wall = std::chrono::duration_cast<std::chrono::seconds>(wall_now.time_since_epoch());
    return at == static_cast<std::time_t>(-1) ? -1
                                             : std::max<std::int64_t>(0, at - wall.count());
  }
  return -1;
}

std::string ProgressText(std::int64_t rows, std::int64_t elapsed_s, std::int64_t left_s) {
  char text[160];
  // 600 rows in 60 s give 10.0; the test avoids dividing by zero in the first second.
  const double rate = elapsed_s > 0 ? static_cast<double>(rows) / static_cast<double>(elapsed_s) : 0.0;
  std::snprintf(text, sizeof text, "%lld rows  %.1f rows/s  elapsed %s  left %s",
                static_cast<long long>(rows), rate, ClockText(elapsed_s).c_str(),
                left_s < 0 ? "--:--:--" : ClockText(left_s).c_str());
  return text;
}

}  // namespace cli
