#pragma once
// A whole file read into memory, refused when it is larger than the caller expects (a
// file another program left on a shared drive may be anything).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace base {

/// The file's bytes, or nothing when it cannot be read or holds more than `limit` bytes.
std::optional<std::string> ReadUpTo(const std::filesystem::path& path, std::size_t limit);

}  // namespace base
