#include "driver/date_time.h"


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

/// The `digits` lowest hexadecimal digits of `field`, lower case, as "%0*x" prints them;
/// returns the end. Every run row prints a date and a time, so no printf here.
char* PutHex(char* p, std::uint32_t field, int digits) {
  for (int i = digits - 1; i >= 0; --i) *p++ = "0123456789abcdef"[(field >> (4 * i)) & 0xFu];
  return p;
}

}  // namespace

// Each packed byte prints as its hexadecimal digits, which are its decimal digits.
void LongVARO2Date(char text[kDateTextSize], std::uint32_t word) {
  char* p = PutHex(text, word, 2);
  *p++ = '-';
  p = PutHex(p, word >> 8, 2);
  *p++ = '-';
  *PutHex(p, word >> 16, 4) = '\0';
}

void LongVARO2Time(char text[kTimeTextSize], std::uint32_t word) {
  char* p = PutHex(text, word >> 24, 2);
  *p++ = ':';
  p = PutHex(p, word >> 16, 2);
  *p++ = ':';
  *PutHex(p, word >> 8, 2) = '\0';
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
