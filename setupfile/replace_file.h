#pragma once
// Whole files replaced without ever losing the previous one, and files read whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace setupfile {

inline constexpr int kFileOpenFailed = -1;
inline constexpr int kFileWriteFailed = -2;
inline constexpr int kFileTooLarge = -3;
inline constexpr int kFileReadFailed = -4;

/// Writes `bytes` to a new file beside `path` under a name of its own, flushes it to the
/// disk and renames it over `path`. Returns 0, or a negative code with `path` as it was
/// and no file left behind. What saves of `path` that were killed left beside it goes
/// first, so that no number of them can stop a save.
int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

/// The file's bytes, if it can be read and holds at most `max` of them. Returns 0 or a
/// negative code.
int ReadWholeFile(const std::string& path, std::size_t max, std::vector<std::uint8_t>* bytes);

}  // namespace setupfile
