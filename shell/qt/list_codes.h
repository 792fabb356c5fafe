#pragma once
// The escape codes of list item texts, split into runs that a painter places:
//   ESC "p<N>l"       the text that follows starts at pixel N (a left tab stop)
//   ESC "p<N>c"       the text that follows is centred on pixel N (plot marks)
//   ESC "fg<RRGGBB>"  the text that follows is drawn in that colour
// A code that does not parse is dropped as far as its ESC; the rest stays text.

#include <string>
#include <string_view>
#include <vector>

namespace qtui {

inline constexpr char kListEscape = '\x1b';

struct ListRun {
  enum class Align { Flow, Left, Centre };
  Align align = Align::Flow;  // Flow: continues where the previous run ended
  int x = 0;                  // pixel of a Left or Centre run
  int colour = -1;            // 0xRRGGBB, -1 = the list's text colour
  std::string text;           // Windows-1252 bytes
};

std::vector<ListRun> SplitListText(std::string_view label);

/// Pixel tab stops from a list of positions ("60 160 260"); what does not parse, and
/// positions that do not grow, are left out.
std::vector<int> ParseTabStops(std::string_view text);

/// Where text after a tab character starts when the pen is at `at` (pixels from the
/// text's left edge): the first stop beyond it, else the next multiple of `step`.
int NextTabStop(const std::vector<int>& stops, int at, int step);

/// The label with every code removed (what a search or a tooltip shows).
std::string PlainListText(std::string_view label);

}  // namespace qtui
