#pragma once
// Names of parameterised cases in words, so that a failing case in a CI log says which
// one it is ("Usage.IsCodeTwo/run_a_qcf_speed_2", not a dump of the parameter's bytes).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// `text` as a test name: its letters and digits, every other run of characters one
/// underscore ("--stop P9" -> "stop_P9"); "empty" when nothing is left.
inline std::string CaseWords(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!word) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += c;
  }
  return out.empty() ? "empty" : out;
}

/// An argument line in words ({"--stop", "P9"} -> "stop_P9").
inline std::string CaseWords(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += a + " ";
  return CaseWords(line);
}

/// For a case with a `name` member.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseWords(info.param.name);
  }
};

}  // namespace test_support
