/*
 * Converts the parameter records to fixed-size byte images and back. One field-listing function
 * per record drives both directions, so writing and reading follow the same field order.
 */
#include "config/records.h"

namespace config {

// ByteImage returns an array whose length is fixed at compile time by Size, while Serialise fills
// *rec from an image and hands back the result of ReadImage.
#define QUENDA_CONFIG_IMAGE(Type, Size, Fields)                                         \
  std::array<std::uint8_t, Size> ByteImage(const Type& rec) {                           \
    return measure::WriteImage<Size>(rec, [](auto& io, auto& r) { Fields(io, r); });    \
  }                                                                                     \
  std::size_t Serialise(std::span<const std::uint8_t> image, Type* rec) {               \
    return measure::ReadImage(image, rec, [](auto& io, auto& r) { Fields(io, r); });    \
  }

QUENDA_CONFIG_IMAGE(MeasParam0, kMeasParam0Size, MeasParam0Fields)
QUENDA_CONFIG_IMAGE(MeasParamCE, kMeasParamCESize, MeasParamCEFields)
QUENDA_CONFIG_IMAGE(MeasParamCEFL, kMeasParamCEFLSize, MeasParamCEFLFields)
QUENDA_CONFIG_IMAGE(MeasParamH100, kMeasParamH100Size, MeasParamH100Fields)
QUENDA_CONFIG_IMAGE(MeasParamTrans, kMeasParamTransSize, MeasParamTransFields)
QUENDA_CONFIG_IMAGE(CondV8, kCondV8Size, CondV8Fields)
QUENDA_CONFIG_IMAGE(XTrig, kXTrigSize, XTrigFields)
QUENDA_CONFIG_IMAGE(ChRange, kChRangeSize, ChRangeFields)

#undef QUENDA_CONFIG_IMAGE

}  // namespace config
