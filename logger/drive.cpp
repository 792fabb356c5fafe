/*
 * Works on the files of one directory by plain name, checking each name before it opens or deletes
 * anything. Look sorts what lies under a path into four cases. Holds asks for a regular file, so
 * Word, Read and WriteWord need one that exists; Owns also accepts an absent one, so Replace can
 * create it. Remove handles the four cases one by one. The object keeps only the directory string,
 * so each call looks at the disk afresh.
 */
#include "logger/drive.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/bounded_read.h"
#include "logger/drive_path.h"
#include "state/byte_image.h"

namespace fs = std::filesystem;

namespace logger {
namespace {

/// What lies under `path`, the link itself rather than what it points at.
enum class Found { kNothing, kFile, kOther, kUnknown };

// symlink_status does not follow a final link, so a link comes back as kOther even when its target
// is a regular file.
Found Look(const std::string& path) {
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(path, ec).type();
  if (type == fs::file_type::regular) return Found::kFile;
  if (type == fs::file_type::not_found) return Found::kNothing;
  if (!ec) return Found::kOther;
  // A path short enough to look up whose name is too long names no file at all; a path
  // too long to look up may still lead to one.
  if (ec == std::errc::filename_too_long && path.size() < PATH_MAX) return Found::kNothing;
  return Found::kUnknown;
}

}  // namespace

Drive::Drive(std::string dir) : dir_(std::move(dir)) {
  // An empty directory stays empty, so that names are then relative to the current directory
  // instead of the root "/".
  if (!dir_.empty() && dir_.back() != '/' && dir_.back() != '\\') dir_ += '/';
}

bool Drive::Owns(std::string_view name) const {
  if (!PlainDriveName(name)) return false;
  // kUnknown counts as not owned: a name that could not be looked at is refused.
  const Found f = Look(PathOf(name));
  return f == Found::kNothing || f == Found::kFile;
}

bool Drive::Holds(std::string_view name) const {
  return PlainDriveName(name) && Look(PathOf(name)) == Found::kFile;
}

std::vector<std::string> Drive::Matching(std::string_view ext) const {
  std::vector<std::string> names;
  std::error_code ec;
  // An error while opening or advancing ends the loop, and the names gathered so far are returned.
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    // is_directory follows links: a link to a directory is skipped, while a link to a file is
    // listed and later fails Holds.
    if (name.empty() || name.front() == '.' || it->is_directory(type_ec)) continue;
    if (EndsWithNoCase(name, ext)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::int32_t> Drive::Word(std::string_view name, int index) const {
  if (!Holds(name) || index < 0) return std::nullopt;
  std::ifstream in(PathOf(name), std::ios::binary);
  // Index 1 reads bytes 4 to 7. An index past the end shows up as a failed read below, and so
  // gives nothing.
  in.seekg(4 * static_cast<std::streamoff>(index));
  std::uint8_t b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return std::nullopt;
  return static_cast<std::int32_t>(state::LittleWord(b));
}

std::optional<std::string> Drive::Read(std::string_view name, std::size_t limit) const {
  if (!Holds(name)) return std::nullopt;
  return base::ReadUpTo(PathOf(name), limit);
}

int Drive::WriteWord(std::string_view name, std::int32_t word) const {
  if (!Holds(name)) return -1;
  // Opening with both in and out keeps the contents; out alone would truncate the file and lose
  // everything after the first word.
  std::fstream io(PathOf(name), std::ios::binary | std::ios::in | std::ios::out);
  if (!io) return -1;
  const auto u = static_cast<std::uint32_t>(word);
  const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
  io.seekp(0);
  io.write(b, 4);
  // Closing flushes the buffer, so the stream state is tested only afterwards; a late write error
  // would otherwise go unnoticed.
  io.close();
  return io ? 0 : -1;
}

int Drive::Replace(std::string_view name, std::string_view bytes, std::string* why) const {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return -1;
  };
  if (!Owns(name)) return fail("not a plain file of the drive directory");
  // Hidden: none of the drive's file searches (".tml", ".hdr", ".stp") matches it.
  const std::string part = PathOf("." + std::string(name) + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return fail(std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      return fail("write error");
    }
  }
  std::error_code ec;
  fs::rename(part, PathOf(name), ec);
  if (ec) {
    // A second error code keeps the rename's own reason in ec for the message.
    std::error_code ignored;
    fs::remove(part, ignored);
    return fail(ec.message());
  }
  return 0;
}

Removal Drive::Remove(std::string_view name) const {
  if (!PlainDriveName(name)) return Removal::kLeftAlone;
  switch (Look(PathOf(name))) {
    case Found::kNothing: return Removal::kAbsent;
    case Found::kOther: return Removal::kLeftAlone;
    case Found::kUnknown: return Removal::kUnchecked;
    case Found::kFile: break;
  }
  std::error_code ec;
  if (fs::remove(PathOf(name), ec)) return Removal::kDeleted;
  // No deletion and no error means that the file vanished after Look saw it, which counts as
  // absent.
  return ec ? Removal::kFailed : Removal::kAbsent;
}

}  // namespace logger
