/*
 * Encodes words and texts in the drive's byte layout and reads, replaces, patches or appends to
 * files there. Reads, in-place patches and appends go through one check on the file type, made on
 * the name itself rather than on a link's target. The writers report 0 or a negative errno value,
 * and no state is kept between calls.
 */
#include "sim/vedra_files.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "base/bounded_read.h"

namespace fs = std::filesystem;

namespace sim {

void AppendDriveWord(std::string& out, std::uint32_t word) {
  // Low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
}

void AppendDriveText(std::string& out, std::string_view text) {
  AppendDriveWord(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

bool PlainFileOnDrive(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

std::optional<std::string> ReadDriveFile(const fs::path& path, std::size_t limit) {
  if (!PlainFileOnDrive(path)) return std::nullopt;
  return base::ReadUpTo(path, limit);
}

std::optional<std::int32_t> ReadFirstWord(const fs::path& path) {
  if (!PlainFileOnDrive(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return std::nullopt;
  // The top byte is widened first because 0x80 or more, shifted by 24 as an int, would reach the
  // sign bit.
  const std::uint32_t w = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(w);
}

int ReplaceDriveFile(const fs::path& path, std::string_view bytes) {
  // A hidden name that none of the program's file searches on the drive matches.
  const fs::path part = path.parent_path() / ("." + path.filename().string() + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return -EACCES;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state before the
    // rename can publish a short file.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      return -EIO;
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    fs::remove(part, ec);
    return -EIO;
  }
  return 0;
}

int WriteFirstWord(const fs::path& path, std::int32_t word) {
  if (!PlainFileOnDrive(path)) return -ENOENT;
  // Opening with `in` as well as `out` keeps the existing contents; `out` alone would truncate
  // them.
  std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!io) return -EACCES;
  std::string four;
  AppendDriveWord(four, static_cast<std::uint32_t>(word));
  io.seekp(0);
  io.write(four.data(), 4);
  io.close();
  return io ? 0 : -EIO;
}

int AppendDriveFile(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  // A missing path passes, since append mode creates it; a link is refused even when its target is
  // gone.
  if (fs::exists(fs::symlink_status(path, ec)) && !PlainFileOnDrive(path)) return -EEXIST;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return -EACCES;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out ? 0 : -EIO;
}

}  // namespace sim
