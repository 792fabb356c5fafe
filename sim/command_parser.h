#pragma once
// Splitting a command line into its units and parsing headers in both languages:
// SCPI ("SENS:CURR:RANG:AUTO1 1", keywords in long or short form) and SHORT
// ("UTRMS3?", one mnemonic with an optional channel suffix).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/value_model.h"

namespace sim {

/// One command or query of a line joined by ";".
struct Unit {
  std::string header;  // without the "?" and the parameters, e.g. ":SYST:ERR:ALL"
  bool query = false;
  std::string params;  // trimmed parameter text, "" when none
};

/// Splits at ";" outside double quotes; empty units are dropped.
std::vector<Unit> SplitLine(std::string_view line);

struct ScpiNode {
  std::string keyword;  // upper case, without suffix
  int suffix = -1;      // -1 when the keyword had no numeric suffix
};

/// ":SENS:CURR:RANG1" -> SENS, CURR, RANG#1; false on an empty or malformed node.
bool ParseScpiHeader(std::string_view header, std::vector<ScpiNode>& nodes);

/// A keyword pattern such as "SENSe" accepts its short form (the upper-case letters)
/// and its long form, case-insensitively.
bool KeywordMatches(std::string_view pattern, std::string_view keyword);

/// "UTRMS12" -> UTRMS, 12 (a root colon is allowed); a header that is not letters
/// then digits gives false.
bool ParseShortHeader(std::string_view header, std::string& mnemonic, int& suffix);

/// "(a:b)" with optional blanks. nullopt and `malformed` false when `params` is empty.
std::optional<Range> ParseRange(std::string_view params, bool& malformed);

/// Comma-separated parameters, each trimmed.
std::vector<std::string> SplitParams(std::string_view params);

bool ParseInt(std::string_view text, long& value);
bool ParseReal(std::string_view text, double& value);
std::string Upper(std::string_view s);
std::string_view Trim(std::string_view s);

}  // namespace sim
