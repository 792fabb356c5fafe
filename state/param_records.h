#pragma once
// The measurement parameter records. Configuration files and logger projects carry
// them as byte images, so each record's field order and widths are fixed; every record
// lists its fields once (the *Fields templates) for the image writer and reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "state/byte_image.h"

namespace state {

using std::int32_t;

/// Normal-mode settings of groups A and B (or, as the VARO8's second pair, C and D).
struct MeasParam0 {
  float cycle = 0;  // s
  int32_t aron = 0;
  int32_t wire = 0;
  int32_t aver = 0;
  int32_t coupl_a = 0, sync_a = 0, filt_a = 0, scpl_a = 0;
  int32_t coupl_b = 0, sync_b = 0, filt_b = 0, scpl_b = 0;
  int32_t trga_a = 0, trga_b = 0;
  int32_t trgp_a = 0, trgp_b = 0;
  int32_t trgt_a = 0, trgt_b = 0;
};
inline constexpr std::size_t kMeasParam0Size = 72;
/// Files of some program versions carry only the first twelve fields.
inline constexpr std::size_t kMeasParam0ShortSize = 48;
static_assert(sizeof(MeasParam0) == kMeasParam0Size);
static_assert(offsetof(MeasParam0, aron) == 4);
static_assert(offsetof(MeasParam0, wire) == 8);
static_assert(offsetof(MeasParam0, aver) == 12);
static_assert(offsetof(MeasParam0, coupl_a) == 16);
static_assert(offsetof(MeasParam0, coupl_b) == 32);
static_assert(offsetof(MeasParam0, trga_a) == 48);
static_assert(offsetof(MeasParam0, trgt_b) == 68);

template <class Io, class Rec>
void MeasParam0Fields(Io& io, Rec& r) {
  io(r.cycle), io(r.aron), io(r.wire), io(r.aver);
  io(r.coupl_a), io(r.sync_a), io(r.filt_a), io(r.scpl_a);
  io(r.coupl_b), io(r.sync_b), io(r.filt_b), io(r.scpl_b);
  io(r.trga_a), io(r.trga_b), io(r.trgp_a), io(r.trgp_b), io(r.trgt_a), io(r.trgt_b);
}

/// CE harmonics: evaluation time and the edit/eval/smoothing settings.
struct MeasParamCE {
  int32_t hours = 0, minutes = 0, seconds = 0;
  int32_t edit = 0, eval = 0, smoo = 0;
};
inline constexpr std::size_t kMeasParamCESize = 24;
static_assert(sizeof(MeasParamCE) == kMeasParamCESize);
static_assert(offsetof(MeasParamCE, edit) == 12);

template <class Io, class Rec>
void MeasParamCEFields(Io& io, Rec& r) {
  io(r.hours), io(r.minutes), io(r.seconds), io(r.edit), io(r.eval), io(r.smoo);
}

/// Flicker.
struct MeasParamCEFL {
  int32_t minutes = 0, seconds = 0;
  int32_t periods = 0;
};
inline constexpr std::size_t kMeasParamCEFLSize = 12;
static_assert(sizeof(MeasParamCEFL) == kMeasParamCEFLSize);

template <class Io, class Rec>
void MeasParamCEFLFields(Io& io, Rec& r) {
  io(r.minutes), io(r.seconds), io(r.periods);
}

/// Harmonics up to order 99 (groups A and B, or C and D for the second pair).
struct MeasParamH100 {
  int32_t coupl_a = 0, sync_a = 0, fdiv_a = 0;
  int32_t coupl_b = 0, sync_b = 0, fdiv_b = 0;
  int32_t wire = 0;
  int32_t reserved[6] = {};
};
inline constexpr std::size_t kMeasParamH100Size = 52;
/// Files of some program versions carry only the seven fields; the oldest only three.
inline constexpr std::size_t kMeasParamH100ShortSize = 28;
inline constexpr std::size_t kMeasParamH100OldSize = 12;
static_assert(sizeof(MeasParamH100) == kMeasParamH100Size);
static_assert(offsetof(MeasParamH100, fdiv_b) == 20);
static_assert(offsetof(MeasParamH100, wire) == 24);

template <class Io, class Rec>
void MeasParamH100Fields(Io& io, Rec& r) {
  io(r.coupl_a), io(r.sync_a), io(r.fdiv_a), io(r.coupl_b), io(r.sync_b), io(r.fdiv_b);
  io(r.wire), io(r.reserved);
}

/// Transients on the VARO1 and VARO4.
struct MeasParamTrans {
  int32_t or_a = 0, and_a = 0, src_a = 0;
  float lia_a = 0, lib_a = 0, du_a = 0, dt_a = 0;
  int32_t dx_a = 0, filt_a = 0, sync_a = 0, coupl_a = 0;
  int32_t or_b = 0, and_b = 0, src_b = 0;
  float lia_b = 0, lib_b = 0, du_b = 0, dt_b = 0;
  int32_t dx_b = 0, filt_b = 0, sync_b = 0, coupl_b = 0;
  float dur = 0, rec = 0;
  int32_t pre = 0;
  int32_t wire = 0;
};
inline constexpr std::size_t kMeasParamTransSize = 104;
static_assert(sizeof(MeasParamTrans) == kMeasParamTransSize);
static_assert(offsetof(MeasParamTrans, lia_a) == 12);
static_assert(offsetof(MeasParamTrans, or_b) == 44);
static_assert(offsetof(MeasParamTrans, dur) == 88);
static_assert(offsetof(MeasParamTrans, wire) == 100);

template <class Io, class Rec>
void MeasParamTransFields(Io& io, Rec& r) {
  io(r.or_a), io(r.and_a), io(r.src_a), io(r.lia_a), io(r.lib_a), io(r.du_a), io(r.dt_a);
  io(r.dx_a), io(r.filt_a), io(r.sync_a), io(r.coupl_a);
  io(r.or_b), io(r.and_b), io(r.src_b), io(r.lia_b), io(r.lib_b), io(r.du_b), io(r.dt_b);
  io(r.dx_b), io(r.filt_b), io(r.sync_b), io(r.coupl_b);
  io(r.dur), io(r.rec), io(r.pre), io(r.wire);
}

/// Transient condition of one VARO8 measuring channel.
struct CondV8 {
  int32_t src = 0, fun = 0;
  float lib = 0, lia = 0, dur = 0;
  int32_t or_ = 0, and_ = 0;
};
inline constexpr std::size_t kCondV8Size = 28;
static_assert(sizeof(CondV8) == kCondV8Size);
static_assert(offsetof(CondV8, lib) == 8);
static_assert(offsetof(CondV8, or_) == 20);

template <class Io, class Rec>
void CondV8Fields(Io& io, Rec& r) {
  io(r.src), io(r.fun), io(r.lib), io(r.lia), io(r.dur), io(r.or_), io(r.and_);
}

/// External trigger of one group.
struct XTrig {
  int32_t de = 0, df = 0;
  float dl = 0, dh = 0;
};
inline constexpr std::size_t kXTrigSize = 16;
static_assert(sizeof(XTrig) == kXTrigSize);

template <class Io, class Rec>
void XTrigFields(Io& io, Rec& r) {
  io(r.de), io(r.df), io(r.dl), io(r.dh);
}

/// Ranges of one measuring channel.
struct ChRange {
  int32_t i_auto = 0, u_auto = 0;
  float i_range = 0, u_range = 0;  // A (sensor units for an unidentified sensor), V
  float i_scale = 0, u_scale = 0;
};
inline constexpr std::size_t kChRangeSize = 24;
static_assert(sizeof(ChRange) == kChRangeSize);
static_assert(offsetof(ChRange, i_range) == 8);
static_assert(offsetof(ChRange, i_scale) == 16);

template <class Io, class Rec>
void ChRangeFields(Io& io, Rec& r) {
  io(r.i_auto), io(r.u_auto), io(r.i_range), io(r.u_range), io(r.i_scale), io(r.u_scale);
}

inline constexpr int kMaxChannels = 8;        // measuring channels of the largest model
inline constexpr int kAnalogPorts = 8;        // analog inputs and outputs each
inline constexpr std::size_t kOValSize = 25;  // 24 characters and the terminator

/// Analog inputs and outputs with their group switches.
struct AnalogIo {
  float zero[kAnalogPorts] = {};
  float fs[kAnalogPorts] = {};
  float o_zero[kAnalogPorts] = {};
  float o_fs[kAnalogPorts] = {};
  char o_val[kAnalogPorts][kOValSize] = {" Utrms:1", " Utrms:2", " Utrms:3", " Utrms:4",
                                         " Utrms:5", " Utrms:6", " Utrms:7", " Utrms:8"};
  int32_t io_flag1 = 0, io_flag2 = 0;
  int32_t o_flag1 = 0, o_flag2 = 0;
};

// Byte images, little-endian whatever the host.
std::array<std::uint8_t, kMeasParam0Size> ByteImage(const MeasParam0& rec);
std::array<std::uint8_t, kMeasParamCESize> ByteImage(const MeasParamCE& rec);
std::array<std::uint8_t, kMeasParamCEFLSize> ByteImage(const MeasParamCEFL& rec);
std::array<std::uint8_t, kMeasParamH100Size> ByteImage(const MeasParamH100& rec);
std::array<std::uint8_t, kMeasParamTransSize> ByteImage(const MeasParamTrans& rec);
std::array<std::uint8_t, kCondV8Size> ByteImage(const CondV8& rec);
std::array<std::uint8_t, kXTrigSize> ByteImage(const XTrig& rec);
std::array<std::uint8_t, kChRangeSize> ByteImage(const ChRange& rec);

/// Reads an image into the record; a shorter image fills only the leading fields it
/// covers and leaves the rest as they were. Returns the bytes consumed.
std::size_t Serialise(std::span<const std::uint8_t> image, MeasParam0* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, MeasParamCE* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, MeasParamCEFL* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, MeasParamH100* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, MeasParamTrans* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, CondV8* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, XTrig* rec);
std::size_t Serialise(std::span<const std::uint8_t> image, ChRange* rec);

}  // namespace state
