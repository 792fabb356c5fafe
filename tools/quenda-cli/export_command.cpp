/*
 * Implements the export command: it picks the input files, reads and parses them one after the
 * other, joins their rows under one header and writes the result in one go. Parsing, the search
 * for continuation files and the output format come from export.h; this code handles the options,
 * the error messages and the check that joined files have the same columns. The first file that
 * fails ends the command.
 */
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/export.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli export FILE.txt... [--format csv|tsv] [-o OUT]\n"
    "The log, samples or spectrum file FILE.txt as a table any program reads without\n"
    "options: RFC 4180 CSV (or tab-separated values), \".\" as the decimal mark, the date\n"
    "and time of a log row as one ISO 8601 column (2027-01-04T23:27:28, the analyzer's\n"
    "local time), one header line naming each column with its unit, and no message line.\n"
    "Given the first log file of a run (NAME_0.txt), its continuation files follow in\n"
    "order: the next numbered files of the same name, for as long as the file before\n"
    "them holds as many rows as the first. Several files given are joined in the order\n"
    "given. FILE.txt may be - for standard input.\n"
    "\n"
    "  --format FORMAT      csv (default; lines end in CR LF) or tsv (lines end in LF)\n"
    "  -o OUT               write to OUT instead of standard output\n";

// "-" reads standard input to its end. False means that the file could not be opened. Files are
// opened in binary mode, so line ends arrive as stored and the parser strips the CR.
bool ReadWhole(const std::string& path, std::string* bytes) {
  if (path == "-") {
    bytes->assign(std::istreambuf_iterator<char>(std::cin), {});
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  *bytes = ss.str();
  return true;
}

int Play(const opts::Parsed& a) {
  if (a.positional.empty()) return Usage("export", "give the file to export");
  const std::string format = a.Has("format") ? a.Value("format") : "csv";
  if (format != "csv" && format != "tsv") return Usage("export", "unknown format " + format + " (csv or tsv)");
  // Continuation files are looked up only for a single named file. Two or more names, or "-", are
  // taken exactly as given, so naming files explicitly also turns the lookup off.
  const std::vector<std::string> files =
      a.positional.size() == 1 && a.positional[0] != "-" ? RunFiles(a.positional[0]) : a.positional;
  Table all;
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::string bytes;
    Table t;
    if (!ReadWhole(files[k], &bytes)) {
      std::fprintf(stderr, "%s: %s: cannot be read\n", kTool, files[k].c_str());
      return kFailed;
    }
    if (const std::string why = ReadProgramFile(bytes, &t); !why.empty()) {
      std::fprintf(stderr, "%s: %s: %s\n", kTool, files[k].c_str(), why.c_str());
      return kFailed;
    }
    // Names, units and order must all match the first file, or joined rows would stand under the
    // wrong headings.
    if (k > 0 && t.columns != all.columns) {
      std::fprintf(stderr, "%s: %s has other columns than %s\n", kTool, files[k].c_str(), files[0].c_str());
      return kFailed;
    }
    if (k == 0) all.columns = t.columns;
    // The rows are moved, not copied; `t` is not used again.
    all.rows.insert(all.rows.end(), std::make_move_iterator(t.rows.begin()),
                    std::make_move_iterator(t.rows.end()));
  }
  // Reached only after every file was read and matched, so an error in a later file returns before
  // any output is written. The format was checked above, so whatever is not csv is tsv here.
  return WriteWhole(OutputPath(a.Has("-o") ? a.Value("-o") : "-"), WriteTable(all, format == "csv" ? ',' : '\t'));
}

}  // namespace

const Command& ExportCommand() {
  // Built on the first call and shared afterwards. The output option has no long name, so Play
  // asks for it as "-o", while "format" goes by its bare name.
  static const Command c{"export", "export FILE.txt       a log, samples or spectrum file as CSV or TSV for other programs",
                         kHelp, {{"format", 0, "FORMAT"}, {nullptr, 'o', "OUT"}}, Play};
  return c;
}

}  // namespace cli
