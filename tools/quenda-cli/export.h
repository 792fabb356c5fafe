#pragma once
// quenda-cli export: the program's log, samples and spectrum files as files other
// tools read without options: RFC 4180 CSV (or tab-separated), "." decimals, dates in
// ISO 8601 and one header line with units. The program's files are read by the shape
// of what it writes (fixed dates, times and numbers), which also splits lines whose
// separator is the decimal mark.

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

/// One file's text read into `*table`; "" or why it cannot be read (with the line).
std::string ReadProgramFile(std::string_view text, Table* table);

/// The table as CSV (`sep` ',', lines ending CR LF, fields quoted where needed) or as
/// tab-separated values (`sep` '\t', lines ending LF, no tab or line end in a field).
std::string WriteTable(const Table& table, char sep);

/// A field of tab-separated values: tabs and line ends, which would split it, as spaces.
std::string TsvField(std::string field);

/// The log files of the run whose first file is `first` ("base_N.txt"), in order: the
/// next numbered files of the same base follow while the file before them is as long
/// as the first (a full file, which the run continued) and they have its columns.
std::vector<std::string> RunFiles(const std::string& first);

}  // namespace cli
