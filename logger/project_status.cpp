/*
 * Works out which project or recording is active by reading the drive afresh on each call, and
 * words a status for display. The active name comes from the settings script; for a recording, the
 * project's counter file supplies the number that completes it.
 */
#include "logger/project_status.h"

#include "logger/drive_path.h"

namespace logger {
namespace {

// Far above any settings script.
constexpr std::size_t kMaxScript = 1u << 20;

}  // namespace

bool IsRecording(std::string_view name) { return EndsWithNoCase(name, ".hdr"); }

std::string StemOf(std::string_view name) {
  if (EndsWithNoCase(name, ".tml") || EndsWithNoCase(name, ".hdr"))
    return std::string(name.substr(0, name.size() - 4));
  return std::string(name);
}

std::optional<std::string> ActiveProject(const Drive& drive) {
  const std::optional<std::string> text = drive.Read(kLogconfName, kMaxScript);
  if (!text) return std::nullopt;
  std::size_t from = 0;
  for (int line = 0; line < 2; ++line) {
    const std::size_t lf = text->find('\n', from);
    // A script with fewer than two line feeds names no project.
    if (lf == std::string::npos) return std::nullopt;
    from = lf + 1;
  }
  // Without a closing line feed the count is huge, and substr stops at the end of the text.
  std::string third = text->substr(from, text->find('\n', from) - from);
  if (!third.empty() && third.back() == '\r') third.pop_back();
  if (third.size() < kVedraHome.size()) return std::nullopt;
  std::string name = third.substr(kVedraHome.size());
  if (!PlainDriveName(name)) return std::nullopt;
  return name;
}

int CheckRunningStatus(const Drive& drive, std::string_view name) {
  std::optional<std::string> active = ActiveProject(drive);
  if (!active) return 0;
  if (IsRecording(name)) {
    const std::optional<std::int32_t> n = drive.Word(*active + "counter.bin");
    // Active project P with counter 3 gives P_3, which matches P_3.hdr.
    if (!n) return 0;
    *active += "_" + std::to_string(*n);
  }
  return *active == StemOf(name) ? 1 : 0;
}

const char* StatusText(std::optional<std::int32_t> status, bool recording) {
  // An absent status equals neither constant and ends as "stopped".
  if (status == kStatusRunning) return "running";
  if (status == kStatusStale && !recording) return "stopped OK";
  return "stopped";
}

}  // namespace logger
