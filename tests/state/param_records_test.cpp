/*
 * Checks the byte images of measurement parameter records, which are rows of 32-bit little-endian
 * words in declaration order. `ByteImage` turns a record into bytes, and `Serialise` goes the
 * other way, filling a record from bytes and returning how many it used. An image cut at an older
 * size must fill the leading fields and leave the rest of the target as it was.
 */
#include "state/param_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace config {
namespace {

std::vector<std::uint8_t> Le(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  }
  return out;
}

TEST(Records, MeasParam0ImageIsLittleEndianInDeclaredOrder) {
  state::MeasParam0 p{0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  auto img = state::ByteImage(p);
  // The fields count up from 1 after the float, so two swapped fields show; 0.5f is 0x3F000000.
  EXPECT_EQ(std::vector<std::uint8_t>(img.begin(), img.end()),
            Le({0x3F000000u, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  state::MeasParam0 back;
  EXPECT_EQ(state::Serialise(img, &back), state::kMeasParam0Size);
  EXPECT_EQ(state::ByteImage(back), img);
}

TEST(Records, ShortImagesFillOnlyTheirLeadingFields) {
  state::MeasParam0 p{};
  p.trga_a = 99;
  p.trgt_b = 98;
  // The first twelve fields are 1 and the last six 2, so a trigger field read by mistake would
  // turn from 99 to 2.
  auto full =
      state::ByteImage(state::MeasParam0{1.0f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
  EXPECT_EQ(state::Serialise(std::span(full).first(state::kMeasParam0ShortSize), &p),
            state::kMeasParam0ShortSize);
  EXPECT_EQ(p.scpl_b, 1);
  EXPECT_EQ(p.trga_a, 99);
  EXPECT_EQ(p.trgt_b, 98);

  state::MeasParamH100 h{};
  h.wire = 7;
  auto himg = state::ByteImage(state::MeasParamH100{1, 2, 3, 4, 5, 6, 0, {}});
  // 12 bytes are three words: `fdiv_a` is the last one filled, and `coupl_b` stays 0 instead of
  // becoming 4.
  EXPECT_EQ(state::Serialise(std::span(himg).first(state::kMeasParamH100OldSize), &h), 12u);
  EXPECT_EQ(h.fdiv_a, 3);
  EXPECT_EQ(h.coupl_b, 0);
  EXPECT_EQ(h.wire, 7);
}

TEST(Records, TransientAndConditionRecordsKeepTheirFieldOrder) {
  state::MeasParamTrans t{};
  t.or_a = 1;
  t.lia_a = 2.0f;
  t.or_b = 3;
  t.dur = 4.0f;
  t.pre = 5;
  t.wire = 6;
  auto img = state::ByteImage(t);
  auto word = [&](std::size_t off) {
    // The top byte is made unsigned before its shift, which keeps it out of an int's sign bit.
    return static_cast<std::uint32_t>(img[off]) | img[off + 1] << 8 | img[off + 2] << 16 |
           static_cast<std::uint32_t>(img[off + 3]) << 24;
  };
  EXPECT_EQ(word(0), 1u);
  EXPECT_EQ(word(12), 0x40000000u);
  EXPECT_EQ(word(44), 3u);
  EXPECT_EQ(word(88), 0x40800000u);
  EXPECT_EQ(word(96), 5u);
  EXPECT_EQ(word(100), 6u);

  state::CondV8 c{201, 2, 1.0f, 2.0f, 0.5f, 1, 0};
  auto cimg = state::ByteImage(c);
  EXPECT_EQ(std::vector<std::uint8_t>(cimg.begin(), cimg.end()),
            Le({201, 2, 0x3F800000u, 0x40000000u, 0x3F000000u, 1, 0}));
  state::CondV8 back;
  state::Serialise(cimg, &back);
  EXPECT_EQ(back.src, 201);
  EXPECT_EQ(back.dur, 0.5f);

  state::ChRange r{1, 0, 0.6f, 300.0f, 1.0f, 2.0f};
  state::ChRange rb;
  state::Serialise(state::ByteImage(r), &rb);
  EXPECT_EQ(state::ByteImage(rb), state::ByteImage(r));
  state::XTrig x{1, 2, 3.0f, 4.0f};
  // 3.0f is 0x40400000, so bytes 8 to 11 are 00 00 40 40.
  EXPECT_EQ(state::ByteImage(x)[8], 0x00);
  EXPECT_EQ(state::ByteImage(x)[11], 0x40);
}

}  // namespace
}  // namespace config
