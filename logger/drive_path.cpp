/*
 * Takes paths and drive names apart as plain text, without looking at the disk. DriveDirectory and
 * FileNameOf split at the last separator of either kind, and ProjectName builds on FileNameOf and
 * PlainDriveName to turn a data path into a project name. Case is ignored through Lower.
 */
#include "logger/drive_path.h"

#include <algorithm>
#include <cctype>

namespace logger {
namespace {

// tolower is undefined for negative values, which a signed char above 0x7F would give without the
// cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

std::string DriveDirectory(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string FileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool PlainDriveName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  // A NUL would end the name early where the system takes it.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; });
}

std::optional<std::string> ProjectName(std::string_view data_path) {
  const std::string name = FileNameOf(data_path);
  // Starting at 1 keeps at least one character before the extension: "run.TXT.txt" gives "run",
  // while ".txt" alone gives nothing.
  for (std::size_t at = 1; at + 4 <= name.size(); ++at) {
    if (!EqualNoCase(std::string_view(name).substr(at, 4), ".txt")) continue;
    std::string project = name.substr(0, at);
    const bool control = std::any_of(project.begin(), project.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (!PlainDriveName(project) || control) return std::nullopt;
    return project;
  }
  return std::nullopt;
}

std::string Shown(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string ReplaceExtension(std::string_view name, std::string_view suffix) {
  // A name of four characters or fewer is dropped whole, leaving just the suffix.
  return std::string(name.substr(0, name.size() > 4 ? name.size() - 4 : 0)) + std::string(suffix);
}

bool EndsWithNoCase(std::string_view name, std::string_view ext) {
  // The size test comes first, as the subtraction would wrap around for a name shorter than the
  // extension.
  return name.size() >= ext.size() && EqualNoCase(name.substr(name.size() - ext.size()), ext);
}

}  // namespace logger
