#pragma once
// The acquisition parameter record `as_param`. Configuration files and logger projects
// carry it as a 1488-byte image, so every field keeps its byte offset; the bytes after
// the last field travel as they stand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "state/byte_image.h"

namespace state {

struct AsParam {
  std::int32_t options_first = 0;  // first integer of the options page
  float interval = 0;              // logging interval, seconds
  std::int32_t start_day = 0, start_month = 0, start_year = 0;
  std::int32_t stop_day = 0, stop_month = 0, stop_year = 0;
  std::int32_t start_hour = 0, start_min = 0, start_sec = 0;
  std::int32_t stop_hour = 0, stop_min = 0, stop_sec = 0;
  std::int32_t dur_hour = 0, dur_min = 0, dur_sec = 0;
  std::int32_t date_limited = 0;
  std::int32_t duration_limited = 0;
  std::int32_t data_file = 0;
  char file_name[260] = {};
  std::int32_t copy_mode = 0;  // step trigger: 0 "INIM", 1 "COPY"
  std::int32_t header_line = 0;
  std::int32_t date_time_cols = 0;
  std::int32_t separator = 0;  // character code
  std::int32_t decimal_point = 0;
  std::int32_t lines_per_file = 0;
  std::int32_t averaging = 0;
  std::int32_t mode = 0;  // 0 normal, 1 CE harmonics, 2 flicker, 3 order 99, 4 transients
  std::int32_t step_on = 0;
  std::int32_t sampling_on = 0;
  std::int32_t needs_start = 0;
  // Copies of number0, numbytes and hwelle for the logger, which has no signal list.
  std::int32_t project_number0 = 0;
  std::int32_t project_numbytes = 0;
  std::int32_t project_hwelle = 0;
  std::int32_t reserved = 0;
  std::int32_t cond_logging = 0;
  std::int32_t cond_hold = 0;
  // Digital-input gating: inputs 1..4 and the operators joining inputs 2..4.
  std::int32_t start_input[4] = {};
  std::int32_t start_op[3] = {};
  std::int32_t stop_input[4] = {};
  std::int32_t stop_op[3] = {};
  std::int32_t model = 0;          // 0 VARO1, 1 VARO4, 2 VARO8
  float version = 0;               // program version that wrote the image
  std::int32_t options_shown = 0;  // integer shown in the options page
  std::int32_t value_trigger = 0;
  std::int32_t trigger_above = 0;
  float trigger_level = 0;
  std::uint8_t tail[1000] = {};
};

inline constexpr std::size_t kAsParamSize = 1488;
/// The older configuration format carries only the image's head.
inline constexpr std::size_t kAsParamOldSize = 368;

static_assert(sizeof(AsParam) == kAsParamSize);
static_assert(offsetof(AsParam, interval) == 4);
static_assert(offsetof(AsParam, start_day) == 8);
static_assert(offsetof(AsParam, stop_day) == 20);
static_assert(offsetof(AsParam, start_hour) == 32);
static_assert(offsetof(AsParam, stop_hour) == 44);
static_assert(offsetof(AsParam, dur_hour) == 56);
static_assert(offsetof(AsParam, date_limited) == 68);
static_assert(offsetof(AsParam, duration_limited) == 72);
static_assert(offsetof(AsParam, data_file) == 76);
static_assert(offsetof(AsParam, file_name) == 80);
static_assert(offsetof(AsParam, copy_mode) == 340);
static_assert(offsetof(AsParam, header_line) == 344);
static_assert(offsetof(AsParam, date_time_cols) == 348);
static_assert(offsetof(AsParam, separator) == 352);
static_assert(offsetof(AsParam, decimal_point) == 356);
static_assert(offsetof(AsParam, lines_per_file) == 360);
static_assert(offsetof(AsParam, averaging) == 364);
static_assert(offsetof(AsParam, mode) == 368);
static_assert(offsetof(AsParam, step_on) == 372);
static_assert(offsetof(AsParam, sampling_on) == 376);
static_assert(offsetof(AsParam, needs_start) == 380);
static_assert(offsetof(AsParam, project_number0) == 384);
static_assert(offsetof(AsParam, project_numbytes) == 388);
static_assert(offsetof(AsParam, project_hwelle) == 392);
static_assert(offsetof(AsParam, reserved) == 396);
static_assert(offsetof(AsParam, cond_logging) == 400);
static_assert(offsetof(AsParam, cond_hold) == 404);
static_assert(offsetof(AsParam, start_input) == 408);
static_assert(offsetof(AsParam, stop_op) + sizeof(AsParam::stop_op) == 464);
static_assert(offsetof(AsParam, model) == 464);
static_assert(offsetof(AsParam, version) == 468);
static_assert(offsetof(AsParam, options_shown) == 472);
static_assert(offsetof(AsParam, value_trigger) == 476);
static_assert(offsetof(AsParam, trigger_above) == 480);
static_assert(offsetof(AsParam, trigger_level) == 484);
static_assert(offsetof(AsParam, tail) == 488);

/// Every field in declared order; `io` is an ImageWriter or an ImageReader.
template <class Io, class Rec>
void AsParamFields(Io& io, Rec& r) {
  io(r.options_first);
  io(r.interval);
  io(r.start_day), io(r.start_month), io(r.start_year);
  io(r.stop_day), io(r.stop_month), io(r.stop_year);
  io(r.start_hour), io(r.start_min), io(r.start_sec);
  io(r.stop_hour), io(r.stop_min), io(r.stop_sec);
  io(r.dur_hour), io(r.dur_min), io(r.dur_sec);
  io(r.date_limited);
  io(r.duration_limited);
  io(r.data_file);
  io(r.file_name);
  io(r.copy_mode);
  io(r.header_line);
  io(r.date_time_cols);
  io(r.separator);
  io(r.decimal_point);
  io(r.lines_per_file);
  io(r.averaging);
  io(r.mode);
  io(r.step_on);
  io(r.sampling_on);
  io(r.needs_start);
  io(r.project_number0), io(r.project_numbytes), io(r.project_hwelle);
  io(r.reserved);
  io(r.cond_logging), io(r.cond_hold);
  io(r.start_input), io(r.start_op), io(r.stop_input), io(r.stop_op);
  io(r.model);
  io(r.version);
  io(r.options_shown);
  io(r.value_trigger);
  io(r.trigger_above);
  io(r.trigger_level);
  io(r.tail);
}

/// The 1488-byte little-endian image.
std::array<std::uint8_t, kAsParamSize> ByteImage(const AsParam& rec);
/// Reads an image; a shorter one (the older format's 368 bytes) fills only the fields
/// it covers. Returns the bytes consumed.
std::size_t Serialise(std::span<const std::uint8_t> image, AsParam* rec);

/// `file_name` as text (always terminated inside its 260 bytes).
void SetFileName(AsParam* rec, const char* text);
/// The longest path `file_name` holds.
inline constexpr std::size_t kFileNameMost = sizeof(AsParam::file_name) - 1;
/// The refusal of a chosen path longer than that, or "" when it fits: cut, it would name
/// a file nobody chose.
std::string PathTooLong(std::string_view path);

}  // namespace state
