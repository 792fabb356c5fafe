/*
 * Converts text between the model's one-byte encoding and QString, and prepares labels with
 * mnemonics for Qt. FromModel() and ToModel() share one table for the bytes 0x80 to 0x9F, so every
 * byte survives the way there and back; characters without a byte become '?'.
 */
#include "shell/qt/text_codec.h"

#include <array>

namespace qtui {
namespace {

// Code points of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Searches the table from character back to index: U+2013 sits at index 22 and gives 0x96.
char ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

QString FromModel(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (char ch : bytes) {
    // char may be signed, and without the cast bytes from 0x80 up would then compare as negative.
    const auto b = static_cast<unsigned char>(ch);
    out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b}));
  }
  return out;
}

std::string ToModel(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // one character outside the code page, one replacement
      out.push_back('?');
      continue;
    }
    out.push_back(ByteOf(c.unicode()));
  }
  return out;
}

QString MnemonicText(std::string_view label) {
  QString t = FromModel(label);
  // Ampersands are doubled first; the other way round, the marks made from "__" would be doubled
  // too. "R__un & log" becomes "R&un && log".
  t.replace(QLatin1Char('&'), QStringLiteral("&&"));
  t.replace(QStringLiteral("__"), QStringLiteral("&"));
  return t;
}

}  // namespace qtui
