#pragma once
// A quenda-cli command: its name, its line in the main help, its own help, its options
// and what it does with a parsed line. Each command lives in a file of its own; main.cpp
// only lists them.

#include <functional>
#include <string>
#include <vector>

#include "tools/options/options.h"
#include "tools/quenda-cli/program.h"

namespace cli {

inline constexpr const char* kTool = "quenda-cli";

struct Command {
  const char* name;
  const char* summary;  // "run CONFIG.qcf       load a configuration and ..."
  const char* help;     // the whole --help text, starting "Usage: quenda-cli NAME"
  std::vector<opts::Option> options;
  std::function<int(const opts::Parsed&)> play;
};

/// The command on argv (argv[0] its name): --help, --version, a usage problem or its play.
int Dispatch(const Command& c, int argc, char** argv);

/// The usage problem of command `name` on standard error; returns kUsage.
int Usage(const char* name, const std::string& problem);

/// The options of the analyzer choice, added to a command's own.
std::vector<opts::Option> WithAnalyzerOptions(std::vector<opts::Option> own);
extern const char* const kAnalyzerHelp;
/// The analyzer options, or a usage problem ("" when usable).
std::string AnalyzerOptions(const opts::Parsed& a, AnalyzerChoice* choice);

/// The same for a command of one configuration file, which is checked to be given.
std::string OneConfigAndAnalyzer(const opts::Parsed& a, AnalyzerChoice* choice);

/// `text` as a JSON string, quoted and escaped; the program's Windows-1252 texts (the
/// degree sign) as UTF-8.
std::string JsonText(const std::string& text);

/// visa.conf is looked for where the command was started, whatever directory it works in.
void KeepAliasFile();

/// An input file named on the line: an existing regular file's absolute path, or, for
/// "-", standard input kept in a private file (named `stdin_name`) for the object's life.
class InputFile {
 public:
  InputFile(const std::string& given, const std::string& stdin_name = "stdin");
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  /// "" after telling why there is none.
  const std::string& path() const { return path_; }

 private:
  std::string path_, scratch_;
};

/// Enters `dir` (made if missing), without "." or ".." parts, which would cut the
/// notebook's name short. "" after telling why not.
std::string EnterDirectory(const std::string& dir);

/// `path` as given on the line, absolute ("-", standard output, stays "-").
std::string OutputPath(const std::string& path);

/// `bytes` as the file `path` replaced whole, or on standard output for "-"; kDone or
/// kFailed (told).
int WriteWhole(const std::string& path, const std::string& bytes);

/// `play` on a program of its own, in a private working directory (left with the
/// program, whose quit may still write there).
int PlayPrivately(const std::function<int(Program&)>& play);

}  // namespace cli

namespace cli {

// The commands, each defined in its own file.
const Command& RunCommand();
const Command& SettingsCommand();
const Command& CaptureCommand();
const Command& SpectrumCommand();
const Command& FindCommand();
const Command& ProjectsCommand();
const Command& ExportCommand();
const Command& ConfigCommand();

}  // namespace cli
