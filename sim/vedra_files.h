#pragma once
// The VEDRA's file handling on its drive: little-endian words and length-prefixed
// texts, whole files replaced through a temporary name, status words changed in place.
// Links are never followed: a file on the drive that is a symbolic link counts as
// missing, so no name can lead the logger outside its directory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

/// Appends a 32-bit little-endian word.
void AppendDriveWord(std::string& out, std::uint32_t word);
/// Appends a text as the drive's files carry one: a 32-bit length, then its bytes.
void AppendDriveText(std::string& out, std::string_view text);

/// A regular file that is not a link.
bool PlainFileOnDrive(const std::filesystem::path& path);

/// The whole file when it is a plain file of at most `limit` bytes.
std::optional<std::string> ReadDriveFile(const std::filesystem::path& path, std::size_t limit);
/// The first word of a plain file; nothing when it is missing or shorter than a word.
std::optional<std::int32_t> ReadFirstWord(const std::filesystem::path& path);

/// Replaces the file with `bytes`, written under a temporary name first so that a reader
/// sees the old or the new file, never a part. Returns 0, or a negative errno.
int ReplaceDriveFile(const std::filesystem::path& path, std::string_view bytes);
/// Overwrites the first word of an existing plain file, leaving the rest. 0 or negative.
int WriteFirstWord(const std::filesystem::path& path, std::int32_t word);
/// Appends to a plain file, creating it when missing. 0 or negative.
int AppendDriveFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace sim
