#pragma once
// visa.conf: lines "RESOURCE = TARGET", '#' starts a comment. A target is a device or
// pseudo-terminal path, "tcp:HOST:PORT" or "sim:MODEL[?key=value&...]"; a GPIB
// resource may also be a '++' adapter target (gpib_adapter_target.h). A line
// "GPIBn = ADAPTER-TARGET" puts the whole board n behind that adapter. The line
// "default-serial-map = off" leaves only the aliased serial resources: the machine's own
// ports are neither listed nor opened as ASRLn. The line "library = PATH" hands every
// call of a resource manager opened under it to the VISA library at PATH (forward_calls.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "visa/resource_name.h"

namespace visa {

struct Alias {
  ResourceName resource;
  std::string target;
  int line = 0;
};

/// A GPIB board behind one adapter: every address on it goes there.
struct BoardAlias {
  std::uint16_t board = 0;
  std::string target;
  int line = 0;
};

struct AliasFile {
  std::string origin;              // path, or "(text)"
  std::vector<Alias> aliases;      // in file order; a later line for the same resource wins
  std::vector<BoardAlias> gpib_boards;  // likewise
  std::vector<std::string> errors; // "visa.conf:3: ..." for lines that were skipped
  /// Why the file is not used at all (another user may have written it); no resource
  /// manager opens while it is so.
  std::string refused;
  bool default_serial_map = true;  // ASRLn without an alias is the nth serial device
  std::optional<std::string> library;  // as written: checked when it is loaded

  const Alias* Find(const ResourceName& name) const;
  const BoardAlias* FindGpibBoard(std::uint16_t board) const;
};

AliasFile ParseAliasFile(std::string_view text, std::string origin);
/// ParseAliasFile of the whole file at `path`; false when it cannot be opened. A file
/// that is no regular file, belongs to another user than root or this one, or may be
/// changed by other users (writable by all, or by a group other than this user's own)
/// is not parsed: `refused` says why.
bool ReadAliasFile(const std::string& path, AliasFile* out);

/// The first visa.conf of: the working directory, $XDG_CONFIG_HOME/quenda,
/// ~/.config/quenda. Empty when there is none.
std::string FindAliasFilePath();

/// A "tcp:HOST:PORT" target split; false when `target` is no valid tcp target.
bool ParseTcpTarget(std::string_view target, std::string* host, std::uint16_t* port);

}  // namespace visa
