#pragma once
// The interface selection `iface` and the identity `VAROX` of the discovered analyzer,
// both carried by files as byte images.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "state/byte_image.h"

namespace state {

inline constexpr int kIfSerial = 0;
inline constexpr int kIfGpib = 1;
inline constexpr int kIfLogger = 2;

/// The configuration file's reserved block, kept as bytes.
inline constexpr std::size_t kLogicSize = 64;

struct Iface {
  std::int32_t if_type = kIfSerial;
  std::int32_t gpib_address = 1;
  std::int32_t com_port = 1;
  std::int32_t baud = 38400;
  std::int32_t flow = 1;
};
inline constexpr std::size_t kIfaceSize = 20;
static_assert(sizeof(Iface) == kIfaceSize);
static_assert(offsetof(Iface, gpib_address) == 4);
static_assert(offsetof(Iface, com_port) == 8);
static_assert(offsetof(Iface, baud) == 12);
static_assert(offsetof(Iface, flow) == 16);

// The assertions check the struct alone, not this list: a field added to the struct has to be
// added here too, in the same place.
template <class Io, class Rec>
void IfaceFields(Io& io, Rec& r) {
  io(r.if_type), io(r.gpib_address), io(r.com_port), io(r.baud), io(r.flow);
}

/// Identity of the analyzer found by a discovery; each text is terminated.
struct VaroxIdentity {
  // Plain char arrays need no padding, so the odd offsets hold: 10 + 7 = 17, 17 + 10 = 27, and 27
  // + 153 gives the 180 bytes.
  char serial_number[10] = {};
  char firmware[7] = {};
  char model[10] = {};
  char maker[153] = {};
};
inline constexpr std::size_t kVaroxSize = 180;
static_assert(sizeof(VaroxIdentity) == kVaroxSize);
static_assert(offsetof(VaroxIdentity, firmware) == 10);
static_assert(offsetof(VaroxIdentity, model) == 17);
static_assert(offsetof(VaroxIdentity, maker) == 27);

template <class Io, class Rec>
void VaroxFields(Io& io, Rec& r) {
  io(r.serial_number), io(r.firmware), io(r.model), io(r.maker);
}

std::array<std::uint8_t, kIfaceSize> ByteImage(const Iface& rec);
std::size_t Serialise(std::span<const std::uint8_t> image, Iface* rec);
std::array<std::uint8_t, kVaroxSize> ByteImage(const VaroxIdentity& rec);
std::size_t Serialise(std::span<const std::uint8_t> image, VaroxIdentity* rec);

}  // namespace state
