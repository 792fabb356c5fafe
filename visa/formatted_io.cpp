// viPrintf / viScanf. The subset: flags - + space # 0, width and precision (also *),
// length hh h l ll L z; viPrintf: %d %i %u %o %x %X %c %s %f %F %e %E %g %G %%;
// viScanf: %d %i %u %o %x %f %e %g (with h, l, ll, L), %s %c %[set] %t (to the end of
// the message: END or termination character, included) %T (to END), %n, %%, %* to
// skip, literal text, and white space that skips white space. Binary and array
// directives answer VI_ERROR_NSUP_FMT. A conversion that finds no matching input ends
// the scan with VI_ERROR_INV_FMT; what was assigned before stays assigned.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "visa/session_io.h"
#include "visa/status_desc.h"

namespace visa {
namespace {

// One parsed directive, shared by printing and scanning. A width or precision of -1 means that
// none was given.
struct Conversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  std::string length;
  char letter = 0;
  bool suppress = false;  // scanf '*'
};

// Reads flags, width, precision and length after a '%'; `p` ends on the conversion.
bool ParseConversion(const char*& p, Conversion* conv, va_list* args, bool scanning) {
  if (scanning && *p == '*') {
    conv->suppress = true;
    ++p;
  }
  while (!scanning && std::strchr("-+ #0", *p) && *p) conv->flags.push_back(*p++);
  if (*p == '*' && !scanning) {
    // `args` is a pointer so that values taken here advance the list the caller goes on reading.
    // Width comes before precision and both before the value, the order in which printf arguments
    // are passed.
    conv->width = va_arg(*args, int);
    ++p;
  } else {
    if (std::isdigit(static_cast<unsigned char>(*p))) conv->width = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) conv->width = conv->width * 10 + (*p++ - '0');
  }
  if (*p == '.' && !scanning) {
    ++p;
    // A '.' without digits means precision 0, as in C.
    conv->precision = 0;
    if (*p == '*') {
      // A negative precision passed this way counts as none, since PrintfPiece leaves out negative
      // values.
      conv->precision = va_arg(*args, int);
      ++p;
    } else {
      while (std::isdigit(static_cast<unsigned char>(*p))) conv->precision = conv->precision * 10 + (*p++ - '0');
    }
  }
  while (*p && std::strchr("hlLz", *p)) conv->length.push_back(*p++);
  // The format ended inside a directive, for instance in a lone '%' as its last character.
  if (!*p) return false;
  conv->letter = *p;
  return true;
}

// The printf conversion for `conv` with the length modifier the argument is passed with.
std::string PrintfPiece(const Conversion& conv, const char* length) {
  // Rebuilds the directive for snprintf with any '*' already replaced by its number. Flags "-",
  // width 8, precision 3, length "l" and letter 'd' give "%-8.3ld".
  std::string f = "%" + conv.flags;
  if (conv.width >= 0) f += std::to_string(conv.width);
  if (conv.precision >= 0) f += "." + std::to_string(conv.precision);
  return f + length + conv.letter;
}

// T must be the very type that `piece` names, because snprintf cannot check it.
template <typename T>
void AppendFormatted(std::string& out, const std::string& piece, T value) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, piece.c_str(), value);
  if (n < 0) return;
  // snprintf reports the length without its terminator, so 127 characters still fit and 128 need
  // the second pass with a string of 129. Appending by count keeps a zero byte printed by %c.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), piece.c_str(), value);
  out.append(big.data(), static_cast<std::size_t>(n));
}

// Appends to `out` as it goes, so after an error it holds the text produced up to the bad
// directive. `ends_line` reacts to a newline in the format text only; the caller looks at newlines
// that came from arguments.
ViStatus Format(const char* fmt, va_list* args, std::string& out, bool* ends_line) {
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      if (*p == '\n') *ends_line = true;
      continue;
    }
    ++p;
    if (*p == '%') {
      out.push_back('%');
      continue;
    }
    Conversion conv;
    // Leaves `p` on the conversion letter, which the loop's own increment then passes.
    if (!ParseConversion(p, &conv, args, false)) return VI_ERROR_INV_FMT;
    const std::string& len = conv.length;
    switch (conv.letter) {
      case 'd':
      case 'i':
        // Arguments narrower than int arrive promoted, so they are fetched as int and cut back
        // before printing: %hhd with 300 prints 44.
        if (len == "ll") AppendFormatted(out, PrintfPiece(conv, "ll"), va_arg(*args, long long));
        else if (len == "l") AppendFormatted(out, PrintfPiece(conv, "l"), va_arg(*args, long));
        else if (len == "z") AppendFormatted(out, PrintfPiece(conv, "z"), va_arg(*args, long));
        else if (len == "h") AppendFormatted(out, PrintfPiece(conv, ""), static_cast<short>(va_arg(*args, int)));
        else if (len == "hh") AppendFormatted(out, PrintfPiece(conv, ""), static_cast<signed char>(va_arg(*args, int)));
        else if (len.empty()) AppendFormatted(out, PrintfPiece(conv, ""), va_arg(*args, int));
        else return VI_ERROR_INV_FMT;
        break;
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (len == "ll") AppendFormatted(out, PrintfPiece(conv, "ll"), va_arg(*args, unsigned long long));
        else if (len == "l" || len == "z") AppendFormatted(out, PrintfPiece(conv, "l"), va_arg(*args, unsigned long));
        else if (len == "h") AppendFormatted(out, PrintfPiece(conv, ""), static_cast<unsigned short>(va_arg(*args, unsigned)));
        else if (len == "hh") AppendFormatted(out, PrintfPiece(conv, ""), static_cast<unsigned char>(va_arg(*args, unsigned)));
        else if (len.empty()) AppendFormatted(out, PrintfPiece(conv, ""), va_arg(*args, unsigned));
        else return VI_ERROR_INV_FMT;
        break;
      case 'c':
        if (!len.empty()) return VI_ERROR_INV_FMT;
        AppendFormatted(out, PrintfPiece(conv, ""), va_arg(*args, int));
        break;
      case 's': {
        if (!len.empty()) return VI_ERROR_INV_FMT;
        const char* s = va_arg(*args, const char*);
        // A null string prints as empty instead of reaching snprintf.
        AppendFormatted(out, PrintfPiece(conv, ""), s ? s : "");
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        // A float argument arrives as double, so %f and %lf read the same type; only L differs.
        if (len == "L") AppendFormatted(out, PrintfPiece(conv, "L"), va_arg(*args, long double));
        else if (len.empty() || len == "l") AppendFormatted(out, PrintfPiece(conv, ""), va_arg(*args, double));
        else return VI_ERROR_INV_FMT;
        break;
      case 'b':
      case 'B':
      case 'y':
      case ',':
        // These letters are known directives that are not supported, which callers can tell apart
        // from a malformed format.
        return VI_ERROR_NSUP_FMT;
      default:
        return VI_ERROR_INV_FMT;
    }
  }
  return VI_SUCCESS;
}

// Pulls bytes of one message through the session's read rules, one at a time, with a
// one-byte look-ahead that goes back into the session buffer when the scan ends.
class Scanner {
 public:
  // Rules and deadline are taken once, so all items of one scan share a single deadline, and
  // changes to the rules stay in this copy.
  explicit Scanner(Session& s) : s_(s), rules_(s.Rules()), deadline_(s.Deadline()) {}

  // Gives the next byte without consuming it, or -1 at the end of the message or after an error;
  // error() tells the two apart.
  int Peek() {
    if (!held_) Fetch();
    return held_ ? held_byte_ : -1;
  }
  int Next() {
    const int c = Peek();
    if (c >= 0) {
      held_ = false;
      // Once the last byte of a message is taken, Peek answers -1 until NewItem or SkipSpace(true)
      // opens the next message.
      if (held_ends_) done_ = true;
      ++consumed_;
    }
    return c;
  }
  /// White space of the format stays within the message; the white space a conversion
  /// skips before its field may run into the next message, as the field is still due.
  void SkipSpace(bool across_messages) {
    for (;;) {
      // Cleared in each round, because the space just skipped may itself have been the end of a
      // message, such as a bare line ending left before the number.
      if (across_messages) done_ = false;
      const int c = Peek();
      if (c < 0 || !std::isspace(c)) return;
      Next();
    }
  }
  /// A format item that needs input may take it from the next message.
  void NewItem() { done_ = false; }
  /// %T reads on past termination characters, up to END only.
  void IgnoreTermchar() {
    // The held byte was judged with the termination character enabled. It goes back first, so that
    // it is fetched again under the changed rules.
    Return();
    rules_.termchar_en = false;
  }
  ViStatus error() const { return error_; }
  int consumed() const { return consumed_; }

  // Has to run after every scan, or the looked-ahead byte would be missing from the next read.
  void Finish() {
    Return();
    if (s_.attr.rd_buf_mode != VI_FLUSH_ON_ACCESS || done_) return;
    // Flush on access: the rest of this message, as far as it is here, goes.
    while (!s_.input.empty()) {
      std::uint8_t b = 0;
      // A deadline in the distant past keeps this from waiting for bytes that have not arrived.
      const ReadResult r = ReadWithRules(s_.input, *s_.backend, rules_, &b, 1, TimePoint::min());
      // VI_SUCCESS_MAX_CNT means the one byte asked for came and the message goes on; any other
      // status ends the discarding.
      if (r.status != VI_SUCCESS_MAX_CNT) break;
    }
  }

 private:
  void Fetch() {
    // An error sticks: after a timeout, later items fail at once instead of waiting again.
    if (done_ || error_ < 0) return;
    std::uint8_t b = 0;
    const ReadResult r = ReadWithRules(s_.input, *s_.backend, rules_, &b, 1, deadline_);
    if (r.status < 0) {
      error_ = r.status;
      return;
    }
    held_ = true;
    held_byte_ = b;
    held_ends_ = r.status == VI_SUCCESS || r.status == VI_SUCCESS_TERM_CHAR;
    // Both statuses end the message, but VI_SUCCESS alone stands for END. The mark is kept so that
    // Return can restore it along with the byte.
    held_end_mark_ = r.status == VI_SUCCESS;
  }
  void Return() {
    if (!held_) return;
    s_.input.Unpop(static_cast<std::uint8_t>(held_byte_), held_end_mark_);
    held_ = false;
  }

  Session& s_;
  ReadRules rules_;
  TimePoint deadline_;
  bool held_ = false;
  int held_byte_ = 0;
  bool held_ends_ = false;
  bool held_end_mark_ = false;
  bool done_ = false;
  ViStatus error_ = VI_SUCCESS;
  int consumed_ = 0;
};

// `set` is the raw text between the brackets. A '-' is a range only with a character on each side:
// in "0-9-" the first three characters are a range and the last '-' stands for itself. Unlike in
// resource expressions, case matters here.
bool InList(const std::string& set, bool negate, int c) {
  bool hit = false;
  for (std::size_t i = 0; i < set.size() && !hit; ++i) {
    if (i + 2 < set.size() && set[i + 1] == '-') {
      hit = c >= static_cast<unsigned char>(set[i]) && c <= static_cast<unsigned char>(set[i + 2]);
      i += 2;
    } else {
      hit = c == static_cast<unsigned char>(set[i]);
    }
  }
  return hit != negate;
}

// Characters that can continue a number of this conversion.
bool NumberChar(char conv, const std::string& so_far, int c) {
  // True while the token has no digits yet, with or without a sign.
  const bool first = so_far.empty() || ((so_far == "+" || so_far == "-"));
  if ((c == '+' || c == '-') && so_far.empty()) return true;
  switch (conv) {
    case 'd':
    case 'u': return std::isdigit(c) != 0;
    case 'o': return c >= '0' && c <= '7';
    // An 'x' is taken only right after a single leading 0, so "0x1F" is one token while "1x" stops
    // before the 'x'.
    case 'x': return std::isxdigit(c) || ((c == 'x' || c == 'X') && (so_far == "0" || so_far == "+0" || so_far == "-0"));
    case 'i': return std::isxdigit(c) || ((c == 'x' || c == 'X') && !first);
    default: {  // floating point
      if (std::isdigit(c)) return true;
      // In "-12.5e+3V" the point is allowed once and before the exponent, 'e' needs a digit before
      // it, the second sign must follow 'e' directly, and 'V' ends the token.
      const bool has_exp = so_far.find_first_of("eE") != std::string::npos;
      if (c == '.') return !has_exp && so_far.find('.') == std::string::npos;
      if (c == 'e' || c == 'E') return !has_exp && so_far.find_first_of("0123456789") != std::string::npos;
      if (c == '+' || c == '-') return !so_far.empty() && (so_far.back() == 'e' || so_far.back() == 'E');
      return false;
    }
  }
}

// Converts a complete token and fails on an empty one, on leftover characters and on overflow of
// unsigned long long. Base 0 means the prefix decides: "-0x1F" loses its sign and its "0x", gives
// 31 in base 16 and is stored as -31.
template <typename T>
bool ParseInteger(std::string_view token, int base, T* out) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  bool negative = false;
  if (!token.empty() && token.front() == '-') {
    negative = true;
    token.remove_prefix(1);
  }
  if (base == 0) {
    base = 10;
    if (token.size() > 1 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
      base = 16;
      token.remove_prefix(2);
    } else if (token.size() > 1 && token[0] == '0') {
      // The leading 0 can stay, since it is a valid octal digit: "017" gives 15. A single "0"
      // remains decimal.
      base = 8;
    }
  } else if (base == 16 && token.size() > 1 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
  }
  unsigned long long v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v, base);
  if (token.empty() || ec != std::errc() || end != token.data() + token.size()) return false;
  *out = static_cast<T>(negative ? 0 - v : v);
  return true;
}

// The length modifier alone decides which pointer type is read, so it must agree with what the
// caller passed. Larger values are cut to fit: 70000 stored through %hd becomes 4464.
template <typename T>
void AssignInteger(const std::string& len, va_list* args, T v) {
  if (len == "hh") *va_arg(*args, signed char*) = static_cast<signed char>(v);
  else if (len == "h") *va_arg(*args, short*) = static_cast<short>(v);
  else if (len == "l" || len == "z") *va_arg(*args, long*) = static_cast<long>(v);
  else if (len == "ll") *va_arg(*args, long long*) = static_cast<long long>(v);
  else *va_arg(*args, int*) = static_cast<int>(v);
}

// Records a message naming the directive, then yields the status as the value of the comma
// expression.
ViStatus Mismatch(const char* directive_start, std::size_t n) {
  return (SetFailureDetail(VI_ERROR_INV_FMT,
                           "the input does not match '" + std::string(directive_start, n) + "'"),
          VI_ERROR_INV_FMT);
}

ViStatus Scan(Scanner& in, const char* fmt, va_list* args) {
  for (const char* p = fmt; *p; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p))) {
      // White space is matched against input, so a read that fails fails the scan: a
      // caller waiting with " " for the next message learns that none came.
      in.SkipSpace(false);
      if (in.error() < 0) return in.error();
      continue;
    }
    in.NewItem();
    if (*p != '%' || p[1] == '%') {
      if (*p == '%') ++p;
      if (in.Peek() != static_cast<unsigned char>(*p)) return in.error() < 0 ? in.error() : Mismatch(p, 1);
      in.Next();
      continue;
    }
    const char* start = p++;
    Conversion conv;
    if (!ParseConversion(p, &conv, args, true)) return VI_ERROR_INV_FMT;
    const std::size_t directive_len = static_cast<std::size_t>(p - start + 1);
    const std::size_t max = conv.width > 0 ? static_cast<std::size_t>(conv.width) : static_cast<std::size_t>(-1);
    switch (conv.letter) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'f':
      case 'e':
      case 'g':
      case 'E':
      case 'G': {
        in.SkipSpace(true);
        std::string token;
        while (token.size() < max && in.Peek() >= 0 && NumberChar(conv.letter, token, in.Peek()))
          token.push_back(static_cast<char>(in.Next()));
        if (in.error() < 0 && token.empty()) return in.error();
        const bool floating = std::strchr("feEgG", conv.letter) != nullptr;
        if (floating) {
          double v = 0;
          const char* b = token.data() + (!token.empty() && token[0] == '+' ? 1 : 0);
          const auto [end, ec] = std::from_chars(b, token.data() + token.size(), v);
          if (token.empty() || ec != std::errc() || end != token.data() + token.size())
            return Mismatch(start, directive_len);
          if (conv.suppress) break;
          if (conv.length == "L") *va_arg(*args, long double*) = v;
          else if (conv.length == "l") *va_arg(*args, double*) = v;
          else *va_arg(*args, float*) = static_cast<float>(v);
        } else {
          const int base = conv.letter == 'i' ? 0 : conv.letter == 'o' ? 8 : conv.letter == 'x' ? 16 : 10;
          long long v = 0;
          if (!ParseInteger(token, base, &v)) return Mismatch(start, directive_len);
          if (!conv.suppress) AssignInteger(conv.length, args, v);
        }
        break;
      }
      case 's':
      case '[': {
        std::string set;
        bool negate = false;
        if (conv.letter == '[') {
          ++p;
          if (*p == '^') {
            negate = true;
            ++p;
          }
          if (*p == ']') set.push_back(*p++);
          while (*p && *p != ']') set.push_back(*p++);
          if (!*p) return VI_ERROR_INV_FMT;
        } else {
          in.SkipSpace(true);
        }
        std::string token;
        while (token.size() < max && in.Peek() >= 0 &&
               (conv.letter == 's' ? !std::isspace(in.Peek()) : InList(set, negate, in.Peek())))
          token.push_back(static_cast<char>(in.Next()));
        if (token.empty()) return in.error() < 0 ? in.error() : Mismatch(start, directive_len);
        if (!conv.suppress) {
          char* dst = va_arg(*args, char*);
          std::memcpy(dst, token.data(), token.size());
          dst[token.size()] = '\0';
        }
        break;
      }
      case 'c': {
        const std::size_t n = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 1;
        char* dst = conv.suppress ? nullptr : va_arg(*args, char*);
        for (std::size_t i = 0; i < n; ++i) {
          const int c = in.Next();
          if (c < 0) return in.error() < 0 ? in.error() : Mismatch(start, directive_len);
          if (dst) dst[i] = static_cast<char>(c);
        }
        break;
      }
      case 't':
      case 'T': {
        if (conv.letter == 'T') in.IgnoreTermchar();
        std::string token;
        for (int c; (c = in.Next()) >= 0;) {
          if (token.size() < max) token.push_back(static_cast<char>(c));
        }
        if (in.error() < 0) return in.error();
        if (!conv.suppress) {
          char* dst = va_arg(*args, char*);
          std::memcpy(dst, token.data(), token.size());
          dst[token.size()] = '\0';
        }
        break;
      }
      case 'n':
        if (!conv.suppress) *va_arg(*args, int*) = in.consumed();
        break;
      case 'b':
      case 'B':
      case 'y':
      case ',':
      case '#':
        return VI_ERROR_NSUP_FMT;
      default:
        return VI_ERROR_INV_FMT;
    }
  }
  return VI_SUCCESS;
}

}  // namespace

// Formats into a local string first, so a bad directive leaves the session's output buffer
// untouched. Advances the caller's argument list.
ViStatus FormattedWriteConsuming(Session& s, const char* fmt, va_list* args) {
  std::string text;
  bool ends_line = false;
  if (const ViStatus st = Format(fmt, args, text, &ends_line); st < 0) return st;
  // A line ending that came in through an argument ends the line just as well.
  ends_line = ends_line || (!text.empty() && text.back() == '\n');
  return BufferOutput(s, text, ends_line);
}

ViStatus FormattedReadConsuming(Session& s, const char* fmt, va_list* args) {
  // Buffered output goes first, since the instrument may need that query before it has anything to
  // answer.
  if (const ViStatus st = FlushOutput(s); st < 0) return st;
  Scanner in(s);
  const ViStatus st = Scan(in, fmt, args);
  // Runs after a failed scan as well, so the looked-ahead byte returns to the session either way.
  in.Finish();
  return st;
}

namespace {
// Where va_list is an array type, a parameter of that type is really a pointer, and its address
// would not be a va_list*. The local copy has the right type and leaves the caller's list where it
// was.
ViStatus WithCopy(ViStatus (*consuming)(Session&, const char*, va_list*), Session& s, const char* fmt,
                  va_list args) {
  va_list ap;
  va_copy(ap, args);
  const ViStatus st = consuming(s, fmt, &ap);
  va_end(ap);
  return st;
}
}  // namespace

ViStatus FormattedWrite(Session& s, const char* fmt, va_list args) {
  return WithCopy(FormattedWriteConsuming, s, fmt, args);
}

ViStatus FormattedRead(Session& s, const char* fmt, va_list args) {
  return WithCopy(FormattedReadConsuming, s, fmt, args);
}

}  // namespace visa
