#include "driver/date_time.h"

#include <cstdio>

namespace driver {
namespace {

// Decimal value of `digits` packed digits (4 bits each) of `field`.
int FromPacked(std::uint32_t field, int digits) {
  int value = 0;
  for (int i = digits - 1; i >= 0; --i) value = value * 10 + static_cast<int>((field >> (4 * i)) & 0xFu);
  return value;
}

int Order(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareFields(const int (&have)[3], const int (&want)[3]) {
  for (int i = 0; i < 3; ++i)
    if (const int o = Order(have[i], want[i]); o != 0) return o;
  return 0;
}

}  // namespace

// Each packed byte prints as its hexadecimal digits, which are its decimal digits.
void LongVARO2Date(char text[kDateTextSize], std::uint32_t word) {
  std::snprintf(text, kDateTextSize, "%02x-%02x-%04x", word & 0xFFu, (word >> 8) & 0xFFu, (word >> 16) & 0xFFFFu);
}

void LongVARO2Time(char text[kTimeTextSize], std::uint32_t word) {
  std::snprintf(text, kTimeTextSize, "%02x:%02x:%02x", (word >> 24) & 0xFFu, (word >> 16) & 0xFFu,
                (word >> 8) & 0xFFu);
}

std::string LongVARO2Date(std::uint32_t word) {
  char text[kDateTextSize];
  LongVARO2Date(text, word);
  return text;
}

std::string LongVARO2Time(std::uint32_t word) {
  char text[kTimeTextSize];
  LongVARO2Time(text, word);
  return text;
}

int CompareDate(std::uint32_t word, int year, int month, int day) {
  const int have[3] = {FromPacked(word >> 16, 4), FromPacked(word >> 8, 2), FromPacked(word, 2)};
  return CompareFields(have, {year, month, day});
}

int CompareTime(std::uint32_t word, int hours, int minutes, int seconds) {
  const int have[3] = {FromPacked(word >> 24, 2), FromPacked(word >> 16, 2), FromPacked(word >> 8, 2)};
  return CompareFields(have, {hours, minutes, seconds});
}

}  // namespace driver
