/*
 * Compiles a resource expression into a small state machine and runs names through it. The parser
 * descends from alternation to sequence to repeated item to atom, appending states to one vector
 * and joining fragments by patching their open exits. Compile closes the last exits with a Match
 * state; Matches then follows all possible states at once, one character at a time, so it needs no
 * backtracking. States refer to each other by index, because the vector may move while it grows.
 */
#include "visa/find_expr.h"

#include <algorithm>

namespace visa {
namespace {

// Folds ASCII letters only and does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Thompson construction: every fragment has a start state and a list of dangling
// exits (state index, which of its two outs) that the next fragment patches.
struct Exit {
  int state;
  bool second;
};
struct Fragment {
  int start;
  std::vector<Exit> exits;
};

class Parser {
 public:
  Parser(std::string_view text, std::vector<FindExpr::State>& states) : s_(text), states_(states) {}

  // Text left over after the top-level alternation, such as an unmatched ')', makes the whole
  // expression malformed.
  std::optional<Fragment> Parse() {
    auto f = Alternation();
    if (!f || pos_ != s_.size()) return std::nullopt;
    return f;
  }

  int Add(FindExpr::State st) {
    states_.push_back(std::move(st));
    return static_cast<int>(states_.size()) - 1;
  }
  void Patch(const std::vector<Exit>& exits, int target) {
    for (const Exit& e : exits) (e.second ? states_[e.state].out2 : states_[e.state].out) = target;
  }

 private:

  std::optional<Fragment> Alternation() {
    auto left = Sequence();
    if (!left) return std::nullopt;
    while (pos_ < s_.size() && s_[pos_] == '|') {
      ++pos_;
      auto right = Sequence();
      if (!right) return std::nullopt;
      // For "A|B" the characters become states 0 and 1, and state 2 is a Split to both. The
      // fragment starts at 2 and keeps the open exits of 0 and 1.
      FindExpr::State split;
      split.kind = FindExpr::State::Split;
      split.out = left->start;
      split.out2 = right->start;
      Fragment f{Add(split), left->exits};
      f.exits.insert(f.exits.end(), right->exits.begin(), right->exits.end());
      left = f;
    }
    return left;
  }

  // An empty sequence (e.g. "A|" or "()") is malformed: it would match nothing useful.
  std::optional<Fragment> Sequence() {
    std::optional<Fragment> seq;
    while (pos_ < s_.size() && s_[pos_] != '|' && s_[pos_] != ')') {
      auto item = Item();
      if (!item) return std::nullopt;
      if (!seq) {
        seq = item;
      } else {
        Patch(seq->exits, item->start);
        seq->exits = item->exits;
      }
    }
    return seq;
  }

  std::optional<Fragment> Item() {
    auto atom = Atom();
    if (!atom) return std::nullopt;
    // One repeat per atom is taken here. In "A**" the second '*' reaches Atom as the start of a
    // new item and is rejected.
    if (pos_ < s_.size() && (s_[pos_] == '*' || s_[pos_] == '+')) {
      const bool star = s_[pos_] == '*';
      ++pos_;
      // For "L*" the character is state 0 and the Split is state 1: 1 leads to 0, 0 leads back to
      // 1, and the second way out of 1 stays open. '*' starts at 1, so it may skip the atom; '+'
      // starts at 0, so it must pass it once.
      FindExpr::State split;
      split.kind = FindExpr::State::Split;
      split.out = atom->start;
      const int loop = Add(split);
      Patch(atom->exits, loop);
      return Fragment{star ? loop : atom->start, {Exit{loop, true}}};
    }
    return atom;
  }

  std::optional<Fragment> Single(FindExpr::State st) {
    const int i = Add(std::move(st));
    return Fragment{i, {Exit{i, false}}};
  }

  std::optional<Fragment> Atom() {
    // Sequence calls this with pos_ inside the text, so the read needs no check.
    const char c = s_[pos_];
    FindExpr::State st;
    switch (c) {
      case '*':
      case '+':
        return std::nullopt;  // nothing to repeat
      case '?':
        ++pos_;
        st.kind = FindExpr::State::Any;
        return Single(std::move(st));
      case '(': {
        ++pos_;
        auto inner = Alternation();
        if (!inner || pos_ >= s_.size() || s_[pos_] != ')') return std::nullopt;
        ++pos_;
        return inner;
      }
      case '[':
        return List();
      case ']':
        return std::nullopt;
      case '\\':
        if (pos_ + 1 >= s_.size()) return std::nullopt;
        pos_ += 2;
        st.kind = FindExpr::State::Char;
        st.ch = Lower(s_[pos_ - 1]);
        return Single(std::move(st));
      default:
        ++pos_;
        st.kind = FindExpr::State::Char;
        st.ch = Lower(c);
        return Single(std::move(st));
    }
  }

  std::optional<Fragment> List() {
    ++pos_;  // '['
    FindExpr::State st;
    st.kind = FindExpr::State::Set;
    if (pos_ < s_.size() && s_[pos_] == '^') {
      st.negate = true;
      ++pos_;
    }
    bool first = true;
    // A ']' directly after '[' or '[^' is an ordinary member, so "[]A]" holds ']' and 'A'.
    while (pos_ < s_.size() && (s_[pos_] != ']' || first)) {
      char lo = s_[pos_];
      if (lo == '\\') {
        if (++pos_ >= s_.size()) return std::nullopt;
        lo = s_[pos_];
      }
      ++pos_;
      char hi = lo;
      // A '-' just before the closing ']' is literal: "[A-]" yields the ranges A to A and - to -.
      if (pos_ + 1 < s_.size() && s_[pos_] == '-' && s_[pos_ + 1] != ']') {
        hi = s_[pos_ + 1];
        if (hi == '\\') {
          if (pos_ + 2 >= s_.size()) return std::nullopt;
          hi = s_[pos_ + 2];
          // An escaped upper end takes one character more, so together with the step below '-',
          // '\' and the character are passed.
          ++pos_;
        }
        pos_ += 2;
        if (hi < lo) return std::nullopt;
      }
      st.ranges.emplace_back(lo, hi);
      first = false;
    }
    if (pos_ >= s_.size() || st.ranges.empty()) return std::nullopt;
    ++pos_;  // ']'
    return Single(std::move(st));
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::vector<FindExpr::State>& states_;
};

// Ranges are stored as written, so both cases of `c` are tried. Negation comes after both, so
// "[^A]" rejects 'a' as well.
bool InSet(const FindExpr::State& st, char c) {
  auto in = [&](char x) {
    return std::any_of(st.ranges.begin(), st.ranges.end(),
                       [x](const auto& r) { return x >= r.first && x <= r.second; });
  };
  // Letters in lists match either case, as everywhere else in the expression.
  const char lower = Lower(c);
  const char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 'a' + 'A') : lower;
  const bool hit = in(lower) || in(upper);
  return st.negate ? !hit : hit;
}

// Follows Split states until it reaches states that consume a character or are the Match. `seen`
// keeps duplicates out and ends the recursion on loops without input, such as those in "(A*)*".
void AddState(const std::vector<FindExpr::State>& states, int i, std::vector<int>& set,
              std::vector<char>& seen) {
  if (i < 0 || seen[i]) return;
  seen[i] = 1;
  if (states[i].kind == FindExpr::State::Split) {
    AddState(states, states[i].out, set, seen);
    AddState(states, states[i].out2, set, seen);
    return;
  }
  set.push_back(i);
}

}  // namespace

std::optional<FindExpr> FindExpr::Compile(std::string_view expr) {
  if (expr.empty()) return std::nullopt;
  FindExpr fe;
  Parser parser(expr, fe.states_);
  const auto f = parser.Parse();
  if (!f) return std::nullopt;
  State match;
  match.kind = State::Match;
  parser.Patch(f->exits, parser.Add(match));
  fe.start_ = f->start;
  return fe;
}

bool FindExpr::Matches(std::string_view name) const {
  std::vector<int> current, next;
  std::vector<char> seen(states_.size(), 0);
  AddState(states_, start_, current, seen);
  for (const char raw : name) {
    const char c = Lower(raw);
    next.clear();
    std::fill(seen.begin(), seen.end(), 0);
    for (const int i : current) {
      const State& st = states_[i];
      // A Char state holds a lowered letter and is compared with the lowered `c`; InSet does its
      // own folding and gets the raw character.
      const bool ok = (st.kind == State::Any) || (st.kind == State::Char && st.ch == c) ||
                      (st.kind == State::Set && InSet(st, raw));
      if (ok) AddState(states_, st.out, next, seen);
    }
    current.swap(next);
    if (current.empty()) return false;
  }
  // Match consumes nothing, so it drops out when another character follows. With the expression
  // "A" and the name "AB", the set is empty after 'B' and the answer is false.
  return std::any_of(current.begin(), current.end(),
                     [this](int i) { return states_[i].kind == State::Match; });
}

}  // namespace visa
