#pragma once
// Names on a VEDRA drive. A project's data path may come from a Windows machine, so
// both "\" and "/" separate directories. Every name the program writes or deletes on
// the drive is a plain file name inside the drive directory.

#include <optional>
#include <string>
#include <string_view>

namespace logger {

/// The home directory the settings script names the active project under.
inline constexpr std::string_view kVedraHome = "/home/operator/";

/// Drive and directory of `path` with its final separator ("E:\" of "E:\run.txt");
/// empty when the path has no separator.
std::string DriveDirectory(std::string_view path);
/// The file name of `path`, after its last separator.
std::string FileNameOf(std::string_view path);

/// Not empty, no path separator, no drive mark, no "..", no NUL byte. Other control
/// bytes are the file's own: the drive may hold such names, and they are acted on as
/// they are.
bool PlainDriveName(std::string_view name);

/// The project named by a data path: its file name cut at the first ".txt" (any case)
/// after the name's first character. The project file and the settings script's third
/// line both take it. Nothing when the name holds no such ".txt" or the result is not
/// a plain drive name or holds a control byte (it would break the script's line).
std::optional<std::string> ProjectName(std::string_view data_path);

/// A name or path as labels and messages show it: control bytes, which a list would take
/// for its codes and a terminal for its own, become "?".
std::string Shown(std::string_view name);

/// `name` less its last four characters (its extension), followed by `suffix`.
std::string ReplaceExtension(std::string_view name, std::string_view suffix);
/// Whether `name` ends with `ext`, ignoring case.
bool EndsWithNoCase(std::string_view name, std::string_view ext);

}  // namespace logger
