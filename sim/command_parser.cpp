/*
 * Turns the text of a command line into units and typed parts, without knowing which commands
 * exist. SplitLine cuts the line and separates header, question mark and parameters; the header
 * then goes to ParseScpiHeader or ParseShortHeader, which both rest on SplitSuffix for the keyword
 * and its number. ParseRange and SplitParams take the parameter text apart. Nothing here keeps
 * state or pushes errors; a false or empty result leaves that to the caller.
 */
#include "sim/command_parser.h"

#include <cctype>
#include <charconv>

namespace sim {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// The cast matters: std::isalpha is undefined for a negative char, which a byte above 0x7F can be.
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Splits "LETTERSdigits"; false unless the keyword is at least one letter (with "_"
/// allowed) followed only by digits ("*" commands are looked up before any split).
bool SplitSuffix(std::string_view node, std::string& keyword, int& suffix) {
  std::size_t i = 0;
  while (i < node.size() && (IsAlpha(node[i]) || node[i] == '_')) ++i;
  if (i == 0) return false;
  keyword = Upper(node.substr(0, i));
  suffix = -1;
  if (i == node.size()) return true;
  // At most four digits, so the suffix fits an int: "UTRMS9999" passes, "UTRMS10000" does not.
  if (node.size() - i > 4) return false;
  long v = 0;
  if (!ParseInt(node.substr(i), v)) return false;
  // ParseInt would also take a sign, as in "UTRMS+3"; only plain digits may form a suffix.
  for (std::size_t k = i; k < node.size(); ++k)
    if (!IsDigit(node[k])) return false;
  suffix = static_cast<int>(v);
  return true;
}

}  // namespace

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<Unit> SplitLine(std::string_view line) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  // Runs one step past the end so that the last unit, which no ";" closes, is stored too. MODE
  // 1;FORM "a;b" gives two pieces, as the second ";" is quoted.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '"') quoted = !quoted;
    if (i == line.size() || (line[i] == ';' && !quoted)) {
      pieces.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<Unit> units;
  for (std::string_view p : pieces) {
    p = Trim(p);
    if (p.empty()) continue;
    // The header ends at a blank or a "(", so "UTRMS3?(0:5)" splits without a blank. A "?" counts
    // only as the header's last character.
    std::size_t h = 0;
    while (h < p.size() && !IsBlank(p[h]) && p[h] != '(') ++h;
    Unit u;
    std::string_view header = p.substr(0, h);
    if (!header.empty() && header.back() == '?') {
      u.query = true;
      header.remove_suffix(1);
    }
    u.header = std::string(header);
    u.params = std::string(Trim(p.substr(h)));
    units.push_back(std::move(u));
  }
  return units;
}

bool ParseScpiHeader(std::string_view header, std::vector<ScpiNode>& nodes) {
  nodes.clear();
  if (!header.empty() && header.front() == ':') header.remove_prefix(1);
  if (header.empty()) return false;
  // The first bad node ends the parse, an empty one included, as in "SENS::CURR" or "SENS:".
  // `nodes` may then still hold the good ones before it.
  while (true) {
    const std::size_t colon = header.find(':');
    ScpiNode node;
    if (!SplitSuffix(header.substr(0, colon), node.keyword, node.suffix)) return false;
    nodes.push_back(std::move(node));
    if (colon == std::string_view::npos) return true;
    header.remove_prefix(colon + 1);
  }
}

// `keyword` must already be upper case, as SplitSuffix leaves it. "SENSe" takes "SENS" and
// "SENSE", but not "SEN".
bool KeywordMatches(std::string_view pattern, std::string_view keyword) {
  std::string short_form;
  for (char c : pattern)
    if (std::isupper(static_cast<unsigned char>(c))) short_form.push_back(c);
  return keyword == short_form || keyword == Upper(pattern);
}

bool ParseShortHeader(std::string_view header, std::string& mnemonic, int& suffix) {
  // A root colon is harmless in SHORT too: the host's closing ":GTL" must take effect.
  if (!header.empty() && header.front() == ':') header.remove_prefix(1);
  if (header.find(':') != std::string_view::npos) return false;
  return SplitSuffix(header, mnemonic, suffix);
}

std::optional<Range> ParseRange(std::string_view params, bool& malformed) {
  malformed = false;
  params = Trim(params);
  if (params.empty()) return std::nullopt;
  // Set ahead of the checks so that each early return below reports a bad range; cleared only once
  // both numbers are read.
  malformed = true;
  if (params.front() != '(' || params.back() != ')') return std::nullopt;
  params = params.substr(1, params.size() - 2);
  const std::size_t colon = params.find(':');
  long from = 0, to = 0;
  // One number stands for both ends: "(5)" gives 5 to 5. The order of the ends is not checked
  // here.
  if (colon == std::string_view::npos) {
    if (!ParseInt(Trim(params), from)) return std::nullopt;
    to = from;
  } else if (!ParseInt(Trim(params.substr(0, colon)), from) ||
             !ParseInt(Trim(params.substr(colon + 1)), to)) {
    return std::nullopt;
  }
  malformed = false;
  return Range{static_cast<int>(from), static_cast<int>(to)};
}

// Quotes do not protect a comma here. An empty piece is kept: "1,,2" gives three, the middle one
// empty.
std::vector<std::string> SplitParams(std::string_view params) {
  std::vector<std::string> out;
  params = Trim(params);
  if (params.empty()) return out;
  while (true) {
    const std::size_t comma = params.find(',');
    out.emplace_back(Trim(params.substr(0, comma)));
    if (comma == std::string_view::npos) return out;
    params.remove_prefix(comma + 1);
  }
}

// The whole text is the number; a leading "+" is allowed.
template <class T>
static bool ParseWhole(std::string_view text, T& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1.5" read as an integer stops at the dot and fails, and so does a number too large for the
  // type.
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ParseInt(std::string_view text, long& value) { return ParseWhole(text, value); }
bool ParseReal(std::string_view text, double& value) { return ParseWhole(text, value); }

}  // namespace sim
