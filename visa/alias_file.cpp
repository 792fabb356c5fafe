/*
 * Reads the alias file that maps resource names and whole GPIB boards to targets such as a device
 * path, tcp:HOST:PORT or sim:MODEL. FindAliasFilePath picks the file; ReadAliasFile checks its
 * owner and mode and hands the text to ParseAliasFile, which sorts each line into a setting, a
 * board or a resource. A line that fits none of these becomes an entry in errors and the rest is
 * still parsed. Of several lines for the same name, the last one counts.
 */
#include "visa/alias_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "visa/gpib_adapter_target.h"

namespace visa {
namespace {

std::string_view Trim(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Empty when the target is well formed, else the reason. The target must not be empty, as front()
// is read when no prefix matches. For a device path only the leading slash is checked, not that
// the device exists.
std::string ValidateTarget(std::string_view target) {
  if (StartsWith(target, "tcp:")) {
    std::string host;
    std::uint16_t port = 0;
    return ParseTcpTarget(target, &host, &port) ? "" : "expected tcp:HOST:PORT";
  }
  if (StartsWith(target, "sim:")) return target.size() > 4 ? "" : "expected sim:MODEL";
  if (IsAdapterTarget(target)) {
    AdapterTarget t;
    std::string why;
    return ParseAdapterTarget(target, &t, &why) ? "" : why;
  }
  if (target.front() != '/') return "a device target must be an absolute path, tcp:HOST:PORT or sim:MODEL";
  return "";
}

constexpr std::string_view kDefaultSerialMap = "default-serial-map";
constexpr std::string_view kLibrary = "library";

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace

// Searched from the back, so of two lines for one resource the later wins. The pointer is into
// aliases and lasts only until that vector changes.
const Alias* AliasFile::Find(const ResourceName& name) const {
  for (auto it = aliases.rbegin(); it != aliases.rend(); ++it) {
    if (it->resource == name) return &*it;
  }
  return nullptr;
}

const BoardAlias* AliasFile::FindGpibBoard(std::uint16_t board) const {
  for (auto it = gpib_boards.rbegin(); it != gpib_boards.rend(); ++it) {
    if (it->board == board) return &*it;
  }
  return nullptr;
}

// Splits at the last colon, so an IPv6 host keeps its own: tcp:[::1]:5025 gives host ::1 and port
// 5025. Host and port are written only on success.
bool ParseTcpTarget(std::string_view target, std::string* host, std::uint16_t* port) {
  if (!StartsWith(target, "tcp:")) return false;
  const std::string_view rest = target.substr(4);
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = rest.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  const std::string_view p = rest.substr(colon + 1);
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
  // The whole port text must be a number from 1 to 65535: 5025x stops short of the end and 70000
  // is too large, so both fail.
  if (p.empty() || ec != std::errc() || end != p.data() + p.size() || v == 0 || v > 65535) return false;
  *host = std::string(h);
  *port = static_cast<std::uint16_t>(v);
  return true;
}

AliasFile ParseAliasFile(std::string_view text, std::string origin) {
  AliasFile file;
  file.origin = std::move(origin);
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Counted before blank and comment lines are skipped, so the numbers in errors match the file.
    ++line_no;
    // A hash cuts the line wherever it stands, so a target cannot contain one.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    auto fail = [&](const std::string& why) {
      file.errors.push_back(file.origin + ":" + std::to_string(line_no) + ": " + why);
    };
    // The first equals sign splits, so any further one belongs to the target.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      fail("expected RESOURCE = TARGET");
      continue;
    }
    const std::string_view lhs = Trim(line.substr(0, eq));
    const std::string_view rhs = Trim(line.substr(eq + 1));
    if (lhs == kDefaultSerialMap) {
      if (rhs == "on" || rhs == "off")
        file.default_serial_map = rhs == "on";
      else
        fail(std::string(kDefaultSerialMap) + " is on or off");
      continue;
    }
    if (lhs == kLibrary) {
      // Kept even when malformed: a library that was asked for must not be replaced
      // silently by our own backends, which may reach a different instrument.
      file.library = std::string(rhs);
      continue;
    }
    if (const auto board = ParseGpibBoardName(lhs)) {
      if (!IsAdapterTarget(rhs)) {
        fail("a whole GPIB board maps to a GPIB adapter (gpib-adapter:PATH or gpib-adapter-tcp:HOST[:PORT])");
      } else if (const std::string why = ValidateTarget(rhs); !why.empty()) {
        fail(why);
      } else {
        file.gpib_boards.push_back(BoardAlias{*board, std::string(rhs), line_no});
      }
      continue;
    }
    const auto name = ParseResourceName(lhs);
    if (!name) {
      fail("'" + std::string(lhs) + "' is no resource name");
      continue;
    }
    if (rhs.empty()) {
      fail("no target for " + name->Canonical());
      continue;
    }
    if (const std::string why = ValidateTarget(rhs); !why.empty()) {
      fail(why);
      continue;
    }
    if (IsAdapterTarget(rhs) && name->intf != Interface::Gpib) {
      fail("a GPIB adapter serves GPIB resources only, not " + name->Canonical());
      continue;
    }
    file.aliases.push_back(Alias{*name, std::string(rhs), line_no});
  }
  return file;
}

namespace {

// The file decides which device or library the program talks to, so it is trusted as
// the library it may name is: only what this user or root wrote. A group-writable file
// is taken when the group is the user's own (the usual umask 002 of private groups).
std::string Untrusted(int fd, const std::string& path) {
  struct stat st {};
  // The open descriptor is checked, not the path, so the file judged is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return path + " cannot be looked at";
  if (!S_ISREG(st.st_mode)) return path + " is no regular file";
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  // Mode 0664 passes with the user's own group and fails with another; 0666 fails either way.
  if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()))
    return path + " may be changed by other users (chmod go-w " + path + ")";
  return {};
}

}  // namespace

// False means only that the file could not be opened. A refused one gives true: its text is never
// read, so out holds no aliases, and refused says why.
bool ReadAliasFile(const std::string& path, AliasFile* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  const std::string untrusted = Untrusted(fd, path);
  if (untrusted.empty()) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  *out = ParseAliasFile(text, path);
  if (!untrusted.empty()) {
    out->refused = untrusted + "; it is not used";
    out->default_serial_map = false;
  }
  return true;
}

// The first readable file is used alone, with no merging. An XDG_CONFIG_HOME that is empty or
// leads to no readable file falls through to HOME; an empty result means none was found.
std::string FindAliasFilePath() {
  if (Readable("visa.conf")) return "visa.conf";
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    const std::string p = std::string(xdg) + "/quenda/visa.conf";
    if (Readable(p)) return p;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::string p = std::string(home) + "/.config/quenda/visa.conf";
    if (Readable(p)) return p;
  }
  return {};
}

}  // namespace visa
