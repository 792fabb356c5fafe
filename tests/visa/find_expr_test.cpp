#include "visa/find_expr.h"

#include <gtest/gtest.h>

namespace visa {
namespace {

struct MatchCase {
  const char* expr;
  const char* name;
  bool match;
};

TEST(FindExpr, MatchesWholeNamesByVisaRules) {
  const MatchCase cases[] = {
      // The program's search: serial ports whose number holds no 0, and GPIB instruments.
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "ASRL1::INSTR", true},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "ASRL12::INSTR", true},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "ASRL0::INSTR", false},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "ASRL10::INSTR", false},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "ASRL20::INSTR", false},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "GPIB0::7::INSTR", true},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "GPIB1::22::3::INSTR", true},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "GPIB0::INTFC", false},
      {"(ASRL[^0]*::?*INSTR)|(GPIB?*INSTR)", "TCPIP0::h::5025::SOCKET", false},
      {"?*INSTR", "ASRL3::INSTR", true},
      {"?*INSTR", "TCPIP0::h::5025::SOCKET", false},
      {"?*", "", true},
      {"ASRL?*INSTR", "ASRL5::INSTR", true},
      {"ASRL?*INSTR", "GPIB0::5::INSTR", false},
      {"GPIB?*INSTR", "GPIB0::2::INSTR", true},
      {"GPIB?*INSTR", "GPIB0::2::INSTRX", false},  // the whole name must match
      {"GPIB?*INSTR", "XGPIB0::2::INSTR", false},
      // '*' repeats the preceding character, it is not a glob.
      {"ASRL*", "ASRL1::INSTR", false},
      {"ASRL*", "ASR", true},
      {"ASRL*", "ASRLLL", true},
      {"ASRL+", "ASR", false},
      {"ASRL+", "ASRLL", true},
      // Groups repeat as a whole.
      {"(AB)*C", "ABABC", true},
      {"(AB)*C", "ABAC", false},
      {"(AB)+C", "C", false},
      // Lists and ranges.
      {"ASRL[1-4]::INSTR", "ASRL3::INSTR", true},
      {"ASRL[1-4]::INSTR", "ASRL5::INSTR", false},
      {"ASRL[^1-4]::INSTR", "ASRL5::INSTR", true},
      {"ASRL[13]::INSTR", "ASRL3::INSTR", true},
      {"ASRL[13]::INSTR", "ASRL2::INSTR", false},
      // Escapes make special characters plain.
      {"A\\*B", "A*B", true},
      {"A\\*B", "AB", false},
      {"A\\?", "A?", true},
      {"A\\?", "AX", false},
      // Alternation has the lowest precedence.
      {"ASRL1::INSTR|GPIB?*", "GPIB0::1::INSTR", true},
      {"ASRL1::INSTR|GPIB?*", "ASRL1::INSTR", true},
      {"ASRL1::INSTR|GPIB?*", "ASRL1::INSTRGPIB", false},
      // Resource names are case-insensitive, so matching is too.
      {"asrl?*instr", "ASRL1::INSTR", true},
      {"ASRL[a-c]", "ASRLB", true},
  };
  for (const MatchCase& c : cases) {
    const auto fe = FindExpr::Compile(c.expr);
    ASSERT_TRUE(fe) << c.expr;
    EXPECT_EQ(fe->Matches(c.name), c.match) << c.expr << " vs " << c.name;
  }
}

TEST(FindExpr, RejectsMalformedExpressions) {
  for (const char* bad : {"", "*A", "+", "(ASRL", "ASRL)", "[abc", "[]", "A|", "|A", "()", "A\\", "[z-a]"}) {
    EXPECT_FALSE(FindExpr::Compile(bad)) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace visa
