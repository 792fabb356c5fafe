#pragma once
// The drive directory the operator chose, and the only way the program touches files
// in it. Names come from the drive itself or from "logconf.cfg", so none is trusted:
// a name that is not plain (separator, "..", drive mark) or a file that is a symbolic
// link is never read, written or deleted here. Such files may still be listed; they
// read as missing and are left alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logger {

/// What a removal found under a name, and did.
enum class Removal {
  kAbsent,     // no file of that name (or a name too long for any file)
  kDeleted,
  kLeftAlone,  // a link, a directory, a name leading elsewhere: not the program's
  kFailed,     // the file is there, yet the system refused to delete it
  kUnchecked,  // whether anything is there could not be found out
};

class Drive {
 public:
  /// `dir` as the popups give it; a separator is added when it has none at its end.
  explicit Drive(std::string dir);

  /// The directory with its final separator; names are appended to it directly.
  const std::string& dir() const { return dir_; }
  std::string PathOf(std::string_view name) const { return dir_ + std::string(name); }

  /// A plain name whose file, if any, is not a symbolic link or anything but a file.
  bool Owns(std::string_view name) const;
  /// A plain regular file of that name exists.
  bool Holds(std::string_view name) const;

  /// Names of the directory's entries other than directories that end with `ext`
  /// (ignoring case), in name order; hidden names (leading ".") are not listed.
  std::vector<std::string> Matching(std::string_view ext) const;

  /// Word `index` (32-bit little-endian) of a held file; nothing when unreadable.
  std::optional<std::int32_t> Word(std::string_view name, int index = 0) const;
  /// The whole held file, at most `limit` bytes; nothing when missing or larger.
  std::optional<std::string> Read(std::string_view name, std::size_t limit) const;

  /// Overwrites the first word of a held file in place. 0, or -1 when refused or failed.
  int WriteWord(std::string_view name, std::int32_t word) const;
  /// Replaces the file whole: written under a hidden temporary name, then renamed, so
  /// that nobody ever reads half of it. 0, or -1 with the reason in *why.
  int Replace(std::string_view name, std::string_view bytes, std::string* why = nullptr) const;
  /// Deletes a held file; what became of the name.
  Removal Remove(std::string_view name) const;

 private:
  std::string dir_;
};

}  // namespace logger
