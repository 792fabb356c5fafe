#pragma once
// The command lines of the QUENDA programs, parsed one way: getopt_long with GNU
// conventions ("--opt=value" and "--opt value", "-o value" and "-ovalue", unique
// prefixes of long options, options anywhere among the words, "--" ending them, "-" a
// word like any other), "--help"/"-h" and "--version" built in, and usage problems told
// in one line followed by where the help is.

#include <map>
#include <string>
#include <vector>

namespace opts {

struct Option {
  const char* name;          // long name without "--" ("resource"), or nullptr
  char short_name = 0;       // 'o' for "-o", or 0
  const char* value = nullptr;  // the value's name in help ("FILE"); nullptr: a flag
  bool repeatable = false;   // may be given more than once (values kept in order)
};

/// What a command line asked for.
struct Parsed {
  std::vector<std::string> positional;
  /// Keyed by the long name ("resource"), or "-o" for an option with only a short name.
  std::map<std::string, std::vector<std::string>> given;

  bool Has(const std::string& key) const { return given.count(key) > 0; }
  /// The (last) value given, or "".
  std::string Value(const std::string& key) const;
  const std::vector<std::string>& Values(const std::string& key) const;
};

enum class Outcome { kParsed, kHelp, kVersion, kError };

/// Parses argv[1...] against `options`; argv[0] is not read. On kError `*error` says
/// what is wrong in a few words.
Outcome Parse(const std::vector<Option>& options, int argc, char* const* argv, Parsed* out,
              std::string* error);

/// Parse, with --help (`help` on standard output), --version and usage problems
/// answered for `tool` (whose help is asked of `help_command`): -1 when the line is
/// to be played, else the exit code.
int ParseOrAnswer(const std::vector<Option>& options, int argc, char* const* argv,
                  const std::string& tool, const std::string& help_command, const char* help,
                  Parsed* out);

/// "PROGRAM VERSION" with the build's version.
std::string VersionLine(const std::string& program);

/// The usage problem on standard error ("PROGRAM: PROBLEM", then "Try 'HELP_COMMAND
/// --help' for more information."); returns the usage exit code, 2.
int UsageError(const std::string& program, const std::string& problem,
               const std::string& help_command);

inline constexpr int kUsageExit = 2;

}  // namespace opts
