// Number lists from text replies, and the argument range checks.

#include <charconv>
#include <cstdint>
#include <cstring>

#include "driver/ortellVAROX.h"

namespace driver {
namespace {

constexpr std::int32_t kNoValue = 0x7FFFFFFF;
// The separator after an item is looked for only this far.
constexpr std::size_t kItemSpan = 13;

}  // namespace

// Values converted before a bad item stay in `values`; the rest are left untouched.
ViStatus VAROX_string_to_array(ViConstString text, ViInt32 count, ViReal64* values) {
  const std::size_t length = std::strlen(text);
  std::size_t pos = 0;
  for (ViInt32 i = 0; i < count; ++i) {
    std::int32_t word = 0;
    // Copied bytewise because the item may start at an unaligned address; the length test keeps
    // the copy inside the text.
    if (pos + sizeof word <= length) std::memcpy(&word, text + pos, sizeof word);
    if (pos + sizeof word <= length && word == kNoValue) {
      values[i] = 0.0;
    } else {
      // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
      // here.
      std::size_t at = pos;
      while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
      if (at < length && text[at] == '+') ++at;
      if (at >= length) return kNotANumberItem;
      const auto [end, ec] = std::from_chars(text + at, text + length, values[i]);
      if (ec != std::errc()) return kNotANumberItem;
    }
    // The span starts at the item, blanks included, and stops at the end of the text. In "1.5;2.5"
    // the separator is at 3, so the next item starts at 4.
    const std::size_t span = pos < length ? std::min(kItemSpan, length - pos) : 0;
    const void* sep = span > 0 ? std::memchr(text + pos, ';', span) : nullptr;
    pos = sep != nullptr ? static_cast<std::size_t>(static_cast<const char*>(sep) - text) + 1 : 1;
  }
  return VI_SUCCESS;
}

// ViBoolean is an integer type, so it can hold values other than these two.
ViBoolean VAROX_invalidViBooleanRange(ViBoolean value) { return value != VI_FALSE && value != VI_TRUE; }

template <class T>
static ViBoolean Outside(T value, T min, T max) {
  // Both limits are inside the range. Testing for inside and not for outside makes a NaN count as
  // out of range.
  return (value >= min && value <= max) ? VI_FALSE : VI_TRUE;
}

ViBoolean VAROX_invalidViInt16Range(ViInt16 value, ViInt16 min, ViInt16 max) { return Outside(value, min, max); }
ViBoolean VAROX_invalidViInt32Range(ViInt32 value, ViInt32 min, ViInt32 max) { return Outside(value, min, max); }
ViBoolean VAROX_invalidViUInt16Range(ViUInt16 value, ViUInt16 min, ViUInt16 max) {
  return Outside(value, min, max);
}
ViBoolean VAROX_invalidViUInt32Range(ViUInt32 value, ViUInt32 min, ViUInt32 max) {
  return Outside(value, min, max);
}
ViBoolean VAROX_invalidViReal32Range(ViReal32 value, ViReal32 min, ViReal32 max) {
  return Outside(value, min, max);
}
ViBoolean VAROX_invalidViReal64Range(ViReal64 value, ViReal64 min, ViReal64 max) {
  return Outside(value, min, max);
}

}  // namespace driver
