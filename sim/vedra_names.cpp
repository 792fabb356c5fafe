/*
 * Takes the active project out of a settings script and builds the file names derived from it.
 * ActiveProjectName gets its line from ThirdLine, strips the home prefix and passes on only what
 * PlainDriveName accepts. The name builders only join text and do not check what they are given.
 */
#include "sim/vedra_names.h"

namespace sim {
namespace {

// Room for the name and every suffix the logger adds, within any file system's limit.
constexpr std::size_t kMaxName = 200;

}  // namespace

bool PlainDriveName(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // A plain char may be signed; bytes from 0x80 up would then count as below 0x20 and be
    // refused.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::optional<std::string_view> ThirdLine(std::string_view logconf) {
  std::size_t from = 0;
  for (int line = 0; line < 2; ++line) {
    const std::size_t lf = logconf.find('\n', from);
    if (lf == std::string_view::npos) return std::nullopt;
    from = lf + 1;
  }
  const std::size_t lf = logconf.find('\n', from);
  // The closing line feed proves the line is whole: "a\nb\nc" gives nothing, "a\nb\nc\n" gives
  // "c".
  if (lf == std::string_view::npos) return std::nullopt;
  return logconf.substr(from, lf - from);
}

std::optional<std::string> ActiveProjectName(std::string_view logconf) {
  const std::optional<std::string_view> third = ThirdLine(logconf);
  if (!third) return std::nullopt;
  std::string_view line = *third;
  // A script saved on Windows keeps its carriage returns.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.starts_with(kVedraHome)) return std::nullopt;
  line.remove_prefix(kVedraHome.size());
  if (!PlainDriveName(line)) return std::nullopt;
  return std::string(line);
}

std::string RecordingName(std::string_view project, int n) {
  return std::string(project) + "_" + std::to_string(n);
}

std::string CounterName(std::string_view project) { return std::string(project) + "counter.bin"; }

std::string FirstDataName(std::string_view recording) { return std::string(recording) + "_0.pqr"; }

std::string AcknowledgementName(std::string_view name) {
  // "run_0.pqr" keeps 5 characters and becomes "run_0.stp"; a name of four characters or fewer
  // becomes just ".stp".
  const std::size_t keep = name.size() > 4 ? name.size() - 4 : 0;
  return std::string(name.substr(0, keep)) + ".stp";
}

}  // namespace sim
