#pragma once
// Little-endian byte images of the plain records that files carry. Each record lists
// its fields once, in declared order, in a template taking an image writer or reader;
// the writer and the reader walk the same list, so the two directions cannot drift.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace state {

/// The little-endian 32-bit word at `p`, whatever the host's byte order.
inline std::uint32_t LittleWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

/// Writes fields one after the other, little-endian, whatever the host's byte order.
class ImageWriter {
 public:
  explicit ImageWriter(std::span<std::uint8_t> out) : out_(out) {}

  void operator()(const std::int32_t& v) { PutU32(static_cast<std::uint32_t>(v)); }
  void operator()(const float& v) { PutU32(std::bit_cast<std::uint32_t>(v)); }
  template <std::size_t N>
  void operator()(const char (&text)[N]) {
    Bytes(text, N);
  }
  template <std::size_t N>
  void operator()(const std::uint8_t (&raw)[N]) {
    Bytes(raw, N);
  }
  template <std::size_t N>
  void operator()(const std::int32_t (&words)[N]) {
    for (const auto& w : words) (*this)(w);
  }
  template <std::size_t N>
  void operator()(const float (&words)[N]) {
    for (const auto& w : words) (*this)(w);
  }

  std::size_t position() const { return pos_; }

 private:
  void PutU32(std::uint32_t u) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                         static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    Bytes(b, 4);
  }
  void Bytes(const void* p, std::size_t n) {
    if (pos_ + n > out_.size()) return;  // sized by the caller; never overrun
    std::memcpy(out_.data() + pos_, p, n);
    pos_ += n;
  }

  std::span<std::uint8_t> out_;
  std::size_t pos_ = 0;
};

/// Reads fields in the same order as ImageWriter writes them.
class ImageReader {
 public:
  explicit ImageReader(std::span<const std::uint8_t> in) : in_(in) {}

  void operator()(std::int32_t& v) {
    std::uint32_t u;
    if (GetU32(&u)) v = static_cast<std::int32_t>(u);
  }
  void operator()(float& v) {
    std::uint32_t u;
    if (GetU32(&u)) v = std::bit_cast<float>(u);
  }
  template <std::size_t N>
  void operator()(char (&text)[N]) {
    Bytes(text, N);
  }
  template <std::size_t N>
  void operator()(std::uint8_t (&raw)[N]) {
    Bytes(raw, N);
  }
  template <std::size_t N>
  void operator()(std::int32_t (&words)[N]) {
    for (auto& w : words) (*this)(w);
  }
  template <std::size_t N>
  void operator()(float (&words)[N]) {
    for (auto& w : words) (*this)(w);
  }

  std::size_t position() const { return pos_; }

 private:
  bool GetU32(std::uint32_t* u) {
    std::uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *u = LittleWord(b);
    return true;
  }
  // A short image leaves the fields it does not cover untouched.
  bool Bytes(void* p, std::size_t n) {
    if (pos_ + n > in_.size()) return false;
    std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
    return true;
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

/// The N-byte image of `rec`; `fields(io, rec)` lists the record's fields.
template <std::size_t N, class Rec, class Fields>
std::array<std::uint8_t, N> WriteImage(const Rec& rec, Fields fields) {
  std::array<std::uint8_t, N> out{};
  ImageWriter w(out);
  fields(w, rec);
  return out;
}

/// Reads `image` into `rec` field by field; returns the bytes consumed.
template <class Rec, class Fields>
std::size_t ReadImage(std::span<const std::uint8_t> image, Rec* rec, Fields fields) {
  ImageReader r(image);
  fields(r, *rec);
  return r.position();
}

}  // namespace state
