#pragma once
// Reply formatting: text replies and IEEE 488.2 definite-length blocks of
// little-endian 32-bit words, one block per query of a joined query text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

/// How a 32-bit result word is encoded on the wire.
enum class WordKind { Real, Integer, Date, Time };

struct Word {
  WordKind kind = WordKind::Real;
  double real = 0.0;         // Real
  std::int32_t integer = 0;  // Integer
  std::uint32_t packed = 0;  // Date, Time: already in their packed-decimal form

  static Word Real(double v) { return {WordKind::Real, v, 0, 0}; }
  static Word Int(std::int32_t v) { return {WordKind::Integer, 0.0, v, 0}; }
  static Word DateOf(std::uint32_t w) { return {WordKind::Date, 0.0, 0, w}; }
  static Word TimeOf(std::uint32_t w) { return {WordKind::Time, 0.0, 0, w}; }
};

/// The answer to one query of a line: either ASCII (identity, errors, handshakes,
/// which stay ASCII inside a packed block) or result words.
struct QueryResult {
  bool ascii = false;
  std::string text;
  std::vector<Word> words;
  /// Scope samples: the samples of consecutive waveform queries leave in one block.
  bool samples = false;

  static QueryResult Ascii(std::string t) { return {true, std::move(t), {}, false}; }
  static QueryResult Words(std::vector<Word> w) { return {false, {}, std::move(w), false}; }
  static QueryResult Samples(std::vector<Word> w) { return {false, {}, std::move(w), true}; }
};

/// Day, month, year as packed decimal digits: day in bits 0-7, month 8-15, year 16-31.
std::uint32_t DateWord(int year, int month, int day);
/// Hour in bits 24-31, minute 16-23, second 8-15, packed decimal; bits 0-7 zero.
std::uint32_t TimeWord(int hour, int minute, int second);

/// The four little-endian bytes of a word.
std::uint32_t WordBits(const Word& w);

/// "#<d><n><payload>".
std::string DefiniteBlock(std::string_view payload);

/// How packed blocks are damaged by the scripted faults.
struct BlockDamage {
  bool corrupt_header = false;  // the block starts with a byte other than "#"
  bool short_block = false;     // only half of the announced data bytes follow
};

/// Text reply: results joined by ";", words of one result by ",", then a line feed.
std::string FormatText(const std::vector<QueryResult>& results);
/// Packed reply: one block per result (one for each run of sample results), then a
/// line feed.
std::string FormatPacked(const std::vector<QueryResult>& results, const BlockDamage& damage = {});

/// A packed reply kept from one reading to the next: while the results keep their
/// shape (kind and length of every payload) only their bytes are rewritten in place.
class PreparedReply {
 public:
  /// The same bytes as FormatPacked(results).
  const std::string& Format(const std::vector<QueryResult>& results);

 private:
  struct Slot {
    std::size_t offset;  // of the payload in bytes_
    std::size_t length;
    bool ascii;
    bool samples;
  };
  std::string bytes_;
  std::vector<Slot> slots_;
};

/// A real as text, C locale, short enough that a field never exceeds 12 characters.
std::string FormatReal(double v);

}  // namespace sim
