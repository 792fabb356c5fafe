#pragma once
// Result codes of the driver beyond the VISA statuses (negative means failure).

#include "visa/visa.h"

namespace driver {

constexpr ViStatus DriverCode(unsigned value) { return static_cast<ViStatus>(value); }

// An argument outside its range; the number is the argument's position.
inline constexpr ViStatus kErrParameter1 = DriverCode(0xBFFC0001u);
inline constexpr ViStatus kErrParameter2 = DriverCode(0xBFFC0002u);
inline constexpr ViStatus kErrParameter3 = DriverCode(0xBFFC0003u);
inline constexpr ViStatus kErrParameter4 = DriverCode(0xBFFC0004u);
inline constexpr ViStatus kErrIdentity = DriverCode(0xBFFC0011u);
inline constexpr ViStatus kErrEventStatus = DriverCode(0xBFFC0012u);
inline constexpr ViStatus kErrNotANumber = DriverCode(0xBFFC0803u);

/// Reset handshake failed, device clear failed in open or close, wrong completion reply,
/// or nothing became available within a wait limit.
inline constexpr ViStatus kFailed = -1;
/// Device clear failed in the system open.
inline constexpr ViStatus kSysClearFailed = -888;
/// An item of a number list is not a number (a positive code, as the list scan has always given).
inline constexpr ViStatus kNotANumberItem = 336;

// Block readers.
inline constexpr ViStatus kNoReplyYet = -999;
inline constexpr ViStatus kCheckFailed = -2;
inline constexpr ViStatus kSerialTimeout = -3;
inline constexpr ViStatus kBadDigitCount = -4;
inline constexpr ViStatus kShortBlock = -5;
inline constexpr ViStatus kBlockTooLong = -6;
inline constexpr ViStatus kNoBlockStart = -7;
inline constexpr ViStatus kNoByte = -8;
inline constexpr ViStatus kBufferFull = -20;

}  // namespace driver
