/*
 * Turns query results into reply bytes, either as readable text or as length-prefixed blocks of
 * 32-bit words. Both forms start from the same Word values: WordText renders them for FormatText,
 * and WordBits gives the bits for packed replies. Pack does the packed layout for FormatPacked and
 * for PreparedReply, which also has it note the payload offsets so that later readings can
 * overwrite just the data.
 */
#include "sim/reply_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

// Puts one decimal digit in each group of four bits, lowest first: 2024 with 4 digits becomes
// 0x2024. Digits beyond the requested number are dropped.
std::uint32_t Bcd(int value, int digits) {
  std::uint32_t out = 0;
  for (int i = 0; i < digits; ++i) {
    out |= static_cast<std::uint32_t>(value % 10) << (4 * i);
    value /= 10;
  }
  return out;
}

void AppendLittleEndian(std::string& out, std::uint32_t bits) {
  // Shifting the bytes out one by one gives the same order on the wire whatever the byte order of
  // the machine.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void AppendPayload(std::string& out, const QueryResult& r) {
  if (r.ascii) {
    out += r.text;
    return;
  }
  out.reserve(out.size() + r.words.size() * 4);
  for (const Word& w : r.words) AppendLittleEndian(out, WordBits(w));
}

std::string WordText(const Word& w) {
  char buf[32];
  switch (w.kind) {
    case WordKind::Real:
      return FormatReal(w.real);
    case WordKind::Integer: {
      auto res = std::to_chars(buf, buf + sizeof buf, w.integer);
      return std::string(buf, res.ptr);
    }
    case WordKind::Date:
      // Packed decimal digits read correctly when printed as hex, so no conversion is needed:
      // 0x20240315 gives "15-03-2024".
      std::snprintf(buf, sizeof buf, "%02x-%02x-%04x", w.packed & 0xFF, (w.packed >> 8) & 0xFF,
                    w.packed >> 16);
      return buf;
    case WordKind::Time:
      std::snprintf(buf, sizeof buf, "%02x:%02x:%02x", w.packed >> 24, (w.packed >> 16) & 0xFF,
                    (w.packed >> 8) & 0xFF);
      return buf;
  }
  return {};
}

}  // namespace

std::uint32_t DateWord(int year, int month, int day) {
  return Bcd(day, 2) | (Bcd(month, 2) << 8) | (Bcd(year, 4) << 16);
}

std::uint32_t TimeWord(int hour, int minute, int second) {
  return (Bcd(hour, 2) << 24) | (Bcd(minute, 2) << 16) | (Bcd(second, 2) << 8);
}

std::uint32_t WordBits(const Word& w) {
  switch (w.kind) {
    case WordKind::Real:
      // Packed reals carry single precision, whereas text replies are formatted from the double.
      return std::bit_cast<std::uint32_t>(static_cast<float>(w.real));
    case WordKind::Integer:
      return static_cast<std::uint32_t>(w.integer);
    case WordKind::Date:
    case WordKind::Time:
      return w.packed;
  }
  return 0;
}

std::string DefiniteBlock(std::string_view payload) {
  const std::string length = std::to_string(payload.size());
  std::string out;
  out.reserve(2 + length.size() + payload.size());
  out.push_back('#');
  // The digit count is a single character, so the length may have at most nine digits. A 12-byte
  // payload starts with "#212".
  out.push_back(static_cast<char>('0' + length.size()));
  out += length;
  out.append(payload);
  return out;
}

std::string FormatText(const std::vector<QueryResult>& results) {
  std::string out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i) out.push_back(';');
    const QueryResult& r = results[i];
    if (r.ascii) {
      out += r.text;
      continue;
    }
    for (std::size_t k = 0; k < r.words.size(); ++k) {
      if (k) out.push_back(',');
      out += WordText(r.words[k]);
    }
  }
  // The line feed is sent even when there are no results.
  out.push_back('\n');
  return out;
}

namespace {

std::size_t PayloadLength(const QueryResult& r) { return r.ascii ? r.text.size() : 4 * r.words.size(); }

/// FormatPacked, noting where each result's payload starts when `offsets` is given.
std::string Pack(const std::vector<QueryResult>& results, const BlockDamage& damage,
                 std::vector<std::size_t>* offsets) {
  std::string out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Remembers where a run begins, since the merging loop below moves i to the last sample result
    // of the run.
    const std::size_t first = i;
    std::string payload;
    AppendPayload(payload, results[i]);
    while (results[i].samples && i + 1 < results.size() && results[i + 1].samples)
      AppendPayload(payload, results[++i]);
    if (offsets) {
      // The header takes 2 + the length's digits; the payloads follow in order.
      std::size_t at = out.size() + 2 + std::to_string(payload.size()).size();
      // Each merged result gets its own offset. For two one-word sample results at the start of a
      // reply the payload is 8 bytes and the header "#18", so they start at 3 and 7.
      for (std::size_t k = first; k <= i; ++k) {
        offsets->push_back(at);
        at += PayloadLength(results[k]);
      }
    }
    std::string block = DefiniteBlock(payload);
    // The header, then only half of the data it announces.
    if (damage.short_block) block.resize(block.size() - payload.size() + payload.size() / 2);
    // Only the first byte changes, so the length of the block stays as it was.
    if (damage.corrupt_header) block[0] = '$';
    out += block;
  }
  out.push_back('\n');
  return out;
}

}  // namespace

std::string FormatPacked(const std::vector<QueryResult>& results, const BlockDamage& damage) {
  return Pack(results, damage, nullptr);
}

const std::string& PreparedReply::Format(const std::vector<QueryResult>& results) {
  // Equal lengths are what make rewriting in place possible: the block headers and the offsets
  // then still hold. The two flags are compared too, because samples decides which results share a
  // block.
  bool same = slots_.size() == results.size();
  for (std::size_t i = 0; same && i < results.size(); ++i) {
    const QueryResult& r = results[i];
    same = slots_[i].ascii == r.ascii && slots_[i].samples == r.samples &&
           slots_[i].length == PayloadLength(r);
  }
  if (!same) {
    std::vector<std::size_t> offsets;
    // A change of shape, or the first call, builds the whole reply anew and records its layout for
    // the next call.
    bytes_ = Pack(results, {}, &offsets);
    slots_.clear();
    for (std::size_t i = 0; i < results.size(); ++i)
      slots_.push_back({offsets[i], PayloadLength(results[i]), results[i].ascii, results[i].samples});
    return bytes_;
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    const QueryResult& r = results[i];
    // Headers and the final line feed are left untouched; just the payload bytes are replaced.
    char* at = bytes_.data() + slots_[i].offset;
    if (r.ascii) {
      std::memcpy(at, r.text.data(), r.text.size());
      continue;
    }
    for (const Word& w : r.words) {
      const std::uint32_t bits = WordBits(w);
      // Must write the same byte order as AppendLittleEndian, or a rewritten reply would differ
      // from a newly built one.
      for (int k = 0; k < 4; ++k) *at++ = static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
  }
  return bytes_;
}

std::string FormatReal(double v) {
  if (!std::isfinite(v)) return "9.9E+37";  // the SCPI "not a number" stand-in
  char buf[32];
  // Five digits after the point: -123.4567 becomes "-1.23457E+02", which is 12 characters. Unlike
  // printf, to_chars ignores the locale, so the decimal separator stays a point.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 5);
  std::string out(buf, res.ptr);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

}  // namespace sim
