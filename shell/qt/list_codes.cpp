/*
 * Turns a list item's label into runs of text with a position and a colour, and reads or computes
 * tab stops. SplitListText walks the label once, keeps the state of the run being gathered and
 * lets ParseCode read what follows an ESC. PlainListText joins the same runs, so both agree on
 * what counts as a code.
 */
#include "shell/qt/list_codes.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qtui {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the code after an ESC at s[0]; returns its length (0 = no code there).
std::size_t ParseCode(std::string_view s, ListRun* next) {
  if (s.size() >= 3 && s[0] == 'p') {
    std::size_t i = 1;
    int n = 0;
    // At most six digits are read, so n cannot overflow; a seventh digit fails the letter check
    // and the code is refused. "p60l" gives x = 60 and length 4.
    while (i < s.size() && i < 7 && std::isdigit(static_cast<unsigned char>(s[i]))) {
      n = n * 10 + (s[i] - '0');
      ++i;
    }
    if (i == 1 || i >= s.size() || (s[i] != 'l' && s[i] != 'c')) return 0;
    next->align = s[i] == 'l' ? ListRun::Align::Left : ListRun::Align::Centre;
    next->x = n;
    return i + 1;
  }
  if (s.size() >= 8 && s[0] == 'f' && s[1] == 'g') {
    int colour = 0;
    for (std::size_t i = 2; i < 8; ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0) return 0;
      colour = colour * 16 + d;
    }
    next->colour = colour;
    return 8;
  }
  return 0;
}

}  // namespace

std::vector<ListRun> SplitListText(std::string_view label) {
  std::vector<ListRun> runs;
  ListRun cur;
  auto flush = [&] {
    if (!cur.text.empty()) runs.push_back(cur);
    cur.text.clear();
  };
  for (std::size_t i = 0; i < label.size();) {
    if (label[i] != kListEscape) {
      cur.text.push_back(label[i++]);
      continue;
    }
    ListRun next = cur;
    // Flow marks "no position code seen"; ParseCode changes it only for a position code, which is
    // how the branches below tell the two kinds apart.
    next.align = ListRun::Align::Flow;
    const std::size_t len = ParseCode(label.substr(i + 1), &next);
    if (len == 0) {
      ++i;  // unknown code: drop the ESC only
      continue;
    }
    if (next.align != ListRun::Align::Flow) {
      flush();
      cur.align = next.align;
      cur.x = next.x;
    } else if (next.colour != cur.colour) {
      // With no text pending, a position just set stays in force, so a colour code may follow a
      // position code without losing the tab stop.
      if (!cur.text.empty()) {
        flush();
        cur.align = ListRun::Align::Flow;
      }
      cur.colour = next.colour;
    }
    i += 1 + len;
  }
  flush();
  return runs;
}

std::string PlainListText(std::string_view label) {
  std::string out;
  for (const ListRun& r : SplitListText(label)) {
    if (!out.empty() && r.align != ListRun::Align::Flow) out.push_back(' ');
    out += r.text;
  }
  return out;
}

std::vector<int> ParseTabStops(std::string_view text) {
  std::vector<int> stops;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == ' ' || *p == ',') {
      ++p;
      continue;
    }
    int v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    // An overflowing number also lands here; skipping to the next separator guarantees progress.
    if (ec != std::errc() || next == p) {
      while (p < end && *p != ' ' && *p != ',') ++p;
      continue;
    }
    p = next;
    // Keeps the stops strictly ascending, which NextTabStop relies on: "60 50 100" gives 60, 100.
    if (v > 0 && (stops.empty() || v > stops.back())) stops.push_back(v);
  }
  return stops;
}

int NextTabStop(const std::vector<int>& stops, int at, int step) {
  for (int s : stops)
    if (s > at) return s;
  step = std::max(1, step);
  // With step 48, a pen at 100 goes to 144, and so does one exactly at 96.
  return (std::max(0, at) / step + 1) * step;
}

}  // namespace qtui
