#pragma once
// Packed date and time words: binary-coded decimal fields, as the analyzer and the
// data logger write them. Date: day bits 0-7, month 8-15, year 16-31. Time: hour bits
// 24-31, minute 16-23, second 8-15.

#include <cstddef>
#include <cstdint>
#include <string>

namespace driver {

/// Room for "DD-MM-YYYY" and for "hh:mm:ss", terminator included, whatever the word.
inline constexpr std::size_t kDateTextSize = 11;
inline constexpr std::size_t kTimeTextSize = 9;

void LongVARO2Date(char text[kDateTextSize], std::uint32_t word);
void LongVARO2Time(char text[kTimeTextSize], std::uint32_t word);
std::string LongVARO2Date(std::uint32_t word);
std::string LongVARO2Time(std::uint32_t word);

/// -1 when the word is earlier than the plain date or time, 1 when later, 0 when equal.
int CompareDate(std::uint32_t word, int year, int month, int day);
int CompareTime(std::uint32_t word, int hours, int minutes, int seconds);

}  // namespace driver
