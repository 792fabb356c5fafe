/*
 * Carries a subcommand from its argv to its exit code and holds the file and analyzer handling
 * that subcommands share. Dispatch parses the line and hands it to the command's play. A play
 * should resolve its paths and visa.conf first and then go through PlayPrivately, which changes
 * the working directory. File failures are told on standard error here, so a caller only has to
 * pass on kFailed or test for an empty path.
 */
#include "tools/quenda-cli/command.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "setupfile/replace_file.h"
#include "tools/quenda-cli/args.h"
#include "tools/quenda-cli/work_dir.h"
#include "visa/alias_file.h"
#include "visa/visa_config.h"

namespace cli {

namespace fs = std::filesystem;

const char* const kAnalyzerHelp =
    "  --resource NAME      probe only this resource (ASRLn::INSTR, GPIB0::ADDRESS::INSTR)\n"
    "                       instead of searching every serial port and GPIB instrument\n"
    "  --baud RATE          with a serial --resource: the rate to try (115200, 57600,\n"
    "                       38400 or 230400; default 115200)\n";

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else if (c >= 0x80) {
      // Two-byte UTF-8 form: the degree sign 0xB0 gives 0xC0 | 2 = 0xC2, then 0x80 | 0x30 = 0xB0.
      out += static_cast<char>(0xC0 | c >> 6);  // Windows-1252 texts as UTF-8
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int Dispatch(const Command& c, int argc, char** argv) {
  opts::Parsed a;
  const int rc = opts::ParseOrAnswer(c.options, argc, argv, kTool, std::string(kTool) + " " + c.name,
                                     c.help, &a);
  // -1 from the parser means that nothing has been answered yet; 0 and above are final exit codes.
  return rc >= 0 ? rc : c.play(a);
}

int Usage(const char* name, const std::string& problem) {
  return opts::UsageError(std::string(kTool) + " " + name, problem,
                          std::string(kTool) + " " + name);
}

std::vector<opts::Option> WithAnalyzerOptions(std::vector<opts::Option> own) {
  own.push_back({"resource", 0, "NAME"});
  own.push_back({"baud", 0, "RATE"});
  return own;
}

std::string OneConfigAndAnalyzer(const opts::Parsed& a, AnalyzerChoice* choice) {
  if (a.positional.size() != 1) return "give one configuration file";
  return AnalyzerOptions(a, choice);
}

std::string AnalyzerOptions(const opts::Parsed& a, AnalyzerChoice* choice) {
  choice->resource = a.Value("resource");
  // Without --baud the choice keeps the rate it came with. The bounds here only catch non-numbers
  // and absurd rates; CheckChoice then judges the choice as a whole.
  if (a.Has("baud") && !ParseInt(a.Value("baud"), 1, 4000000, &choice->baud))
    return "bad baud rate " + a.Value("baud");
  return CheckChoice(*choice);
}

void KeepAliasFile() {
  const std::string path = visa::FindAliasFilePath();
  if (!path.empty()) visa::LoadAliasFile(fs::absolute(path).string());
}

InputFile::InputFile(const std::string& given, const std::string& stdin_name) {
  std::error_code ec;
  if (given == "-") {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/quenda-cli-in-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
      std::fprintf(stderr, "%s: cannot keep standard input\n", kTool);
      return;
    }
    // Set before the copy is written, so the destructor removes the directory even when writing
    // fails.
    scratch_ = tmpl;
    const std::string bytes(std::istreambuf_iterator<char>(std::cin), {});
    const std::string at = (fs::path(scratch_) / stdin_name).string();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (setupfile::ReplaceFile(at, {data, bytes.size()}) < 0) {
      std::fprintf(stderr, "%s: cannot keep standard input\n", kTool);
      return;
    }
    path_ = at;
    return;
  }
  // With ec passed, a path that cannot be examined counts as no regular file instead of throwing.
  if (!fs::is_regular_file(given, ec)) {
    std::fprintf(stderr, "%s: %s: %s\n", kTool, given.c_str(),
                 fs::exists(given, ec) ? "not a regular file" : "no such file");
    return;
  }
  path_ = fs::absolute(given, ec).string();
}

InputFile::~InputFile() {
  std::error_code ec;
  if (!scratch_.empty()) fs::remove_all(scratch_, ec);
}

std::string EnterDirectory(const std::string& dir) {
  std::error_code ec;
  fs::path at;
  // The first failure is the reason: a directory that could not be made is then also
  // one that cannot be entered, for a reason of less use.
  if (fs::create_directories(dir, ec); !ec) at = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  // Skipped after an earlier error, whose code ec must keep for the message.
  if (!ec) fs::current_path(at, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot work in %s: %s\n", kTool, dir.c_str(), ec.message().c_str());
    return {};
  }
  return at.string();
}

std::string OutputPath(const std::string& path) {
  std::error_code ec;
  return path == "-" ? path : fs::absolute(path, ec).string();
}

int WriteWhole(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? kDone : kFailed;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (setupfile::ReplaceFile(path, {data, bytes.size()}) < 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", kTool, path.c_str());
    return kFailed;
  }
  return kDone;
}

int PlayPrivately(const std::function<int(Program&)>& play) {
  // Destroyed in reverse order: the program first, then the clock it was given, and the directory
  // last, so the program's shutdown still finds both.
  PrivateWorkDir work;
  if (!work.ok()) {
    std::fprintf(stderr, "%s: cannot make a working directory\n", kTool);
    return kFailed;
  }
  base::SystemClock clock;
  visa::SetClock(clock);
  Program p(clock, kTool);
  return play(p);
}

}  // namespace cli
