// Windows-1252 conversion and the list escape codes.

#include <gtest/gtest.h>

#include "shell/qt/list_box.h"
#include "shell/qt/list_codes.h"
#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

// All 255 non-zero bytes pass through in one string, so two bytes that decoded to the same
// character could not both come back. That covers 0x81 too, which Windows-1252 leaves undefined.
TEST(Codec, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(ToModel(FromModel(all)), all);
}

struct CodePoint {
  unsigned char byte;
  char16_t shown;
};

TEST(Codec, HighBytesShowTheirCharacters) {
  const CodePoint cases[] = {
      {0x80, u'\u20AC'}, {0x85, u'\u2026'}, {0x8A, u'\u0160'}, {0x91, u'\u2018'},
      {0x96, u'\u2013'}, {0x99, u'\u2122'}, {0x9F, u'\u0178'}, {0xB0, u'\u00B0'},
      {0xB5, u'\u00B5'}, {0xE4, u'\u00E4'}, {0x41, u'A'},      {0x81, u'\u0081'},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    const QString shown = FromModel(byte);
    // The size is asserted first because at(0) needs a character to be there. The int cast prints
    // the byte as a number.
    ASSERT_EQ(shown.size(), 1) << int(c.byte);
    EXPECT_EQ(shown.at(0).unicode(), c.shown) << std::hex << int(c.byte);
    EXPECT_EQ(ToModel(QString(QChar(c.shown))), byte) << std::hex << int(c.byte);
  }
}

// U+0080 must not pass as byte 0x80, because that byte is the euro sign and would read back as
// one. The plug character is two UTF-16 units in a QString, so both halves have to be consumed for
// a single mark. In the last case the literal is split after \xB0, since the C would otherwise be
// read as another hex digit.
TEST(Codec, CharactersOutsideThePageBecomeQuestionMarks) {
  const struct {
    QString typed;
    std::string stored;
  } cases[] = {
      {QStringLiteral("\u03A9 10 k"), "? 10 k"},       // Greek capital omega
      {QString::fromUtf8("\xF0\x9F\x94\x8C!"), "?!"},  // outside the BMP: one mark
      {QString(QChar(0x0080)), "?"},                   // C1 control, not in the page
      {QStringLiteral("25 \u00B0C \u20AC"), "25 \xB0" "C \x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToModel(c.typed), c.stored) << c.typed.toStdString();
}

TEST(Codec, MnemonicsAndLiteralAmpersands) {
  EXPECT_EQ(MnemonicText("__OK"), QStringLiteral("&OK"));
  // Qt takes a single ampersand in a caption as the shortcut marker, so a literal one has to be
  // doubled.
  EXPECT_EQ(MnemonicText("R&D"), QStringLiteral("R&&D"));
}

using Align = ListRun::Align;

// A colour of -1 means that no colour code came before the run, and Flow runs carry x 0.
struct Expected {
  Align align;
  int x;
  int colour;
  std::string text;
};

struct SplitCase {
  const char* name;
  std::string label;
  std::vector<Expected> runs;
};

// A colour stays in force across later position codes, so "c" at 50 is still 0x00FF00. A malformed
// code loses its ESC and the rest joins the surrounding text in the same run.
TEST(ListCodes, SplitIntoPlacedRuns) {
  const std::string esc(1, kListEscape);
  const SplitCase cases[] = {
      {"plain", "U1 rms", {{Align::Flow, 0, -1, "U1 rms"}}},
      {"columns",
       "U1" + esc + "p60lV" + esc + "p160lrms",
       {{Align::Flow, 0, -1, "U1"}, {Align::Left, 60, -1, "V"}, {Align::Left, 160, -1, "rms"}}},
      {"plot mark", esc + "p80c3" + esc + "p120lP1",
       {{Align::Centre, 80, -1, "3"}, {Align::Left, 120, -1, "P1"}}},
      {"grey entry keeps its column", esc + "p120l" + esc + "fgA0A0A0" + "THD",
       {{Align::Left, 120, 0xA0A0A0, "THD"}}},
      {"colour change inside a column",
       "a" + esc + "fg00FF00b" + esc + "p50lc",
       {{Align::Flow, 0, -1, "a"}, {Align::Flow, 0, 0x00FF00, "b"}, {Align::Left, 50, 0x00FF00, "c"}}},
      {"unknown code drops only its ESC", "x" + esc + "qy", {{Align::Flow, 0, -1, "xqy"}}},
      {"position without digits is text", esc + "plz", {{Align::Flow, 0, -1, "plz"}}},
      {"short colour is text", esc + "fgA0A0z", {{Align::Flow, 0, -1, "fgA0A0z"}}},
      {"code at the very end", "v" + esc + "p12", {{Align::Flow, 0, -1, "vp12"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto runs = SplitListText(c.label);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].align, c.runs[i].align) << i;
      EXPECT_EQ(runs[i].x, c.runs[i].x) << i;
      EXPECT_EQ(runs[i].colour, c.runs[i].colour) << i;
      EXPECT_EQ(runs[i].text, c.runs[i].text) << i;
    }
  }
}

TEST(ListCodes, PlainTextSeparatesColumns) {
  const std::string esc(1, kListEscape);
  // The position and colour codes before "P sum" give one space between them, and the leading
  // position code gives none.
  EXPECT_EQ(PlainListText(esc + "p80c1" + esc + "p120l" + esc + "fgA0A0A0P sum"), "1 P sum");
}

// Columns keep 6 pixels between them: the name's room is 100 - 6 = 94. A ten-character date at 100
// ends at 170, so a column asked for at 150 moves to 176, while one at 180 stays.
TEST(ListCodes, ANameIsShortenedBeforeTheNextColumnAndColumnsNeverOverlap) {
  // 7 pixels a character.
  const auto width = [](const QString& t) { return 7 * static_cast<int>(t.size()); };
  struct Case {
    const char* name;
    std::string label;
    std::vector<std::pair<int, int>> x_room;  // each piece's place and room (-1: none)
  } const cases[] = {
      {"short name, columns where they were put", "ab\x1bp100l14-01-2026\x1bp180l08:30:00",
       {{0, 94}, {100, -1}, {180, -1}}},
      {"long name, its room ends before the first column", "/tmp/quenda-shots-drive/p_0.hdr\x1bp100lrunning",
       {{0, 94}, {100, -1}}},
      {"a column still covered moves right of the one before", "a\x1bp100l14-01-2026\x1bp150l08:30:00",
       {{0, 94}, {100, -1}, {176, -1}}},
      {"no columns, no limit", "just a name", {{0, -1}}},
  };
  for (const Case& c : cases) {
    const std::vector<PlacedPiece> placed = PlaceListRuns(SplitListText(c.label), {}, 56, width);
    ASSERT_EQ(placed.size(), c.x_room.size()) << c.name;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].x, c.x_room[i].first) << c.name << ", piece " << i;
      EXPECT_EQ(placed[i].room, c.x_room[i].second) << c.name << ", piece " << i;
    }
  }
}

}  // namespace
TEST(ListCodes, TabStopsParseAndTheNextStopIsFound) {
  EXPECT_EQ(ParseTabStops("60 160 260"), (std::vector<int>{60, 160, 260}));
  // The 90 is dropped because it follows 160, which keeps the stops ascending.
  EXPECT_EQ(ParseTabStops(" 60,160  x 90 300"), (std::vector<int>{60, 160, 300}));
  EXPECT_EQ(ParseTabStops("-5 0 abc"), std::vector<int>{});
  struct Case {
    std::vector<int> stops;
    int at, step, expected;
  };
  // The answer is strictly greater than the pen position. Past the last stop it is the next
  // multiple of the step, so 170 with step 50 gives 200 and 100 gives 150.
  const Case cases[] = {
      {{60, 160}, 0, 50, 60},     // first stop
      {{60, 160}, 60, 50, 160},   // a pen on a stop moves on to the next
      {{60, 160}, 159, 50, 160},
      {{60, 160}, 170, 50, 200},  // past the last: the default grid
      {{}, 0, 50, 50},
      {{}, 100, 50, 150},
      {{}, 7, 0, 8},              // a zero step still moves on
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextTabStop(c.stops, c.at, c.step), c.expected) << c.at << " step " << c.step;
}

}  // namespace qtui
