#pragma once
// The resource expressions of viFindRsrc: `?` any one character, `*` zero or more and
// `+` one or more of the preceding character, list or group, `[list]` / `[^list]` with
// ranges, `\` escapes, `(...)` groups and `|` (lowest precedence). Not a glob: "ASRL*"
// means "ASR" then any number of "L". The whole name must match; letters match
// regardless of case, as resource names themselves do.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace visa {

class FindExpr {
 public:
  /// nullopt for a malformed expression (VI_ERROR_INV_EXPR).
  static std::optional<FindExpr> Compile(std::string_view expr);
  bool Matches(std::string_view name) const;

  struct State;

 private:
  std::vector<State> states_;
  int start_ = -1;
};

struct FindExpr::State {
  enum Kind { Char, Any, Set, Split, Match } kind = Match;
  char ch = 0;
  bool negate = false;
  std::vector<std::pair<char, char>> ranges;
  int out = -1;
  int out2 = -1;
};

}  // namespace visa
