/*
 * Checks the fixed byte layouts of the session records: the long `AsParam`, the interface settings
 * and the identity texts. The tests fill a record, turn it into an image with `ByteImage` and look
 * at chosen offsets, then read it back with `Serialise` and compare images. Integers and reals are
 * 32-bit little-endian, and texts sit in fields of fixed width with a terminator. These offsets
 * are the contract, so moving or resizing a field breaks the tests.
 */
#include "state/session_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "state/as_param.h"

namespace {

using state::AsParam;

// Puts the word together byte by byte, so the result does not depend on the byte order of the
// machine running the test.
std::int32_t I32At(const std::uint8_t* p, std::size_t off) {
  return static_cast<std::int32_t>(p[off] | p[off + 1] << 8 | p[off + 2] << 16 |
                                   static_cast<std::uint32_t>(p[off + 3]) << 24);
}
// Reinterprets the bits of the word as a float; a plain conversion would give the numeric value of
// the integer instead.
float F32At(const std::uint8_t* p, std::size_t off) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(I32At(p, off)));
}

// Distinct values in every field, so that a field written at the wrong place or
// twice shows up in the image.
AsParam Distinct() {
  AsParam r;
  r.options_first = 1001;
  r.interval = 1.25f;
  r.start_day = 8, r.start_month = 12, r.start_year = 16;
  r.stop_day = 20, r.stop_month = 24, r.stop_year = 28;
  r.start_hour = 32, r.start_min = 36, r.start_sec = 40;
  r.stop_hour = 44, r.stop_min = 48, r.stop_sec = 52;
  r.dur_hour = 56, r.dur_min = 60, r.dur_sec = 64;
  r.date_limited = 68, r.duration_limited = 72, r.data_file = 76;
  // The name starts at byte 80 and its field is 260 bytes wide, so the next field, `copy_mode`, is
  // at 340.
  state::SetFileName(&r, "C:\\data\\run1.txt");
  r.copy_mode = 340, r.header_line = 344, r.date_time_cols = 348, r.separator = 352;
  r.decimal_point = 356, r.lines_per_file = 360, r.averaging = 364, r.mode = 368;
  r.step_on = 372, r.sampling_on = 376, r.needs_start = 380;
  r.project_number0 = 384, r.project_numbytes = 388, r.project_hwelle = 392;
  r.reserved = 396, r.cond_logging = 400, r.cond_hold = 404;
  for (int i = 0; i < 4; ++i) r.start_input[i] = 408 + 4 * i;
  for (int i = 0; i < 3; ++i) r.start_op[i] = 424 + 4 * i;
  for (int i = 0; i < 4; ++i) r.stop_input[i] = 436 + 4 * i;
  for (int i = 0; i < 3; ++i) r.stop_op[i] = 452 + 4 * i;
  r.model = 464;
  r.version = 2.21f;
  r.options_shown = 472, r.value_trigger = 476, r.trigger_above = 480;
  r.trigger_level = -3.5f;
  // The pattern repeats only after 256 bytes, so a tail shifted by a few bytes is noticed.
  for (int i = 0; i < 1000; ++i) r.tail[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return r;
}

TEST(AsParamImage, EveryIntegerFieldSitsAtItsOffsetLittleEndian) {
  auto image = state::ByteImage(Distinct());
  const std::uint8_t* p = image.data();
  EXPECT_EQ(I32At(p, 0), 1001);
  // The distinct values above equal their own offsets for the integer fields.
  const std::size_t offsets[] = {
      8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  60,  64,  68,  72,  76,
      340, 344, 348, 352, 356, 360, 364, 368, 372, 376, 380, 384, 388, 392, 396, 400, 404, 408,
      412, 416, 420, 424, 428, 432, 436, 440, 444, 448, 452, 456, 460, 464, 472, 476, 480};
  for (std::size_t off : offsets) EXPECT_EQ(I32At(p, off), static_cast<int>(off)) << off;
  // 368 is 0x170, so its bytes are 70 and 01.
  EXPECT_EQ(p[368], 0x70);  // low byte first
  EXPECT_EQ(p[369], 0x01);
}

TEST(AsParamImage, RealsTextAndTailKeepTheirPlaces) {
  auto image = state::ByteImage(Distinct());
  const std::uint8_t* p = image.data();
  EXPECT_EQ(F32At(p, 4), 1.25f);
  EXPECT_EQ(F32At(p, 468), 2.21f);
  EXPECT_EQ(F32At(p, 484), -3.5f);
  EXPECT_STREQ(reinterpret_cast<const char*>(p + 80), "C:\\data\\run1.txt");
  // The last byte of the name field must be zero, not just the one after the text.
  EXPECT_EQ(p[80 + 259], 0);
  // The tail begins at 488, straight after the trigger level at 484.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[488 + i], static_cast<std::uint8_t>(i * 7 + 1)) << i;
}

TEST(AsParamImage, RoundTripGivesTheSameBytes) {
  auto image = state::ByteImage(Distinct());
  AsParam back;
  EXPECT_EQ(state::Serialise(image, &back), state::kAsParamSize);
  EXPECT_EQ(state::ByteImage(back), image);
}

TEST(AsParamImage, OlderShortImageFillsOnlyItsHead) {
  auto image = state::ByteImage(Distinct());
  AsParam back;
  // These values differ from the 368 and 464 in the image, so reading past the old size would
  // change them.
  back.mode = 3;
  back.model = 2;
  std::span<const std::uint8_t> head(image.data(), state::kAsParamOldSize);
  EXPECT_EQ(state::Serialise(head, &back), state::kAsParamOldSize);
  // `averaging` at 364 is the last field of the old image, which ends at byte 368, where `mode`
  // begins.
  EXPECT_EQ(back.averaging, 364);
  EXPECT_STREQ(back.file_name, "C:\\data\\run1.txt");
  EXPECT_EQ(back.mode, 3);  // first field beyond the head is untouched
  EXPECT_EQ(back.model, 2);
}

TEST(AsParamImage, FileNameIsCutToFitWithTerminator) {
  AsParam r;
  std::string longer(400, 'x');
  state::SetFileName(&r, longer.c_str());
  // 400 characters are cut to 259, which leaves the last of the 260 bytes for the terminator.
  EXPECT_EQ(std::strlen(r.file_name), 259u);
  state::SetFileName(&r, "No file");
  EXPECT_STREQ(r.file_name, "No file");
  // The terminator of the 7-character text is at index 7; a zero at index 8 shows that the rest of
  // the field was cleared too.
  EXPECT_EQ(r.file_name[8], 0);  // the longer text left no remains
}

TEST(IfaceImage, FiveWordsInOrderAndDefaults) {
  state::Iface fresh;
  EXPECT_EQ(fresh.if_type, 0);
  EXPECT_EQ(fresh.gpib_address, 1);
  EXPECT_EQ(fresh.com_port, 1);
  EXPECT_EQ(fresh.baud, 38400);
  EXPECT_EQ(fresh.flow, 1);
  // Each value differs from its default, so a field that was not written or read back would show.
  state::Iface r{2, 7, 3, 115200, 0};
  auto image = state::ByteImage(r);
  const int expected[] = {2, 7, 3, 115200, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(I32At(image.data(), 4 * i), expected[i]);
  state::Iface back;
  state::Serialise(image, &back);
  EXPECT_EQ(state::ByteImage(back), image);
}

TEST(VaroxImage, TextsAtTheirOffsets) {
  state::VaroxIdentity r;
  // Each text and its terminator must fit its field, as `strcpy` does not check. The offsets below
  // give 10 bytes for the serial number, 7 for the firmware and 10 for the model.
  std::strcpy(r.serial_number, "101234");
  std::strcpy(r.firmware, "2.10");
  std::strcpy(r.model, "VARO4");
  std::strcpy(r.maker, "maker");
  auto image = state::ByteImage(r);
  const char* p = reinterpret_cast<const char*>(image.data());
  EXPECT_STREQ(p, "101234");
  EXPECT_STREQ(p + 10, "2.10");
  // The texts are packed without alignment: 10 + 7 = 17, an odd offset.
  EXPECT_STREQ(p + 17, "VARO4");
  EXPECT_STREQ(p + 27, "maker");
  state::VaroxIdentity back;
  EXPECT_EQ(state::Serialise(image, &back), state::kVaroxSize);
  EXPECT_EQ(state::ByteImage(back), image);
}

}  // namespace
