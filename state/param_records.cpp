/*
 * Generates the ByteImage and Serialise pair of each record listed below from one macro, which
 * ties the record's size and field list to the generic image writer and reader.
 */
#include "state/param_records.h"

namespace state {

// The generic lambda is needed because a function template such as MeasParam0Fields cannot be
// passed as an argument by itself; its auto& also takes a const record for writing.
#define QUENDA_PARAM_IMAGE(Type, Size, Fields)                              \
  std::array<std::uint8_t, Size> ByteImage(const Type& rec) {               \
    return WriteImage<Size>(rec, [](auto& io, auto& r) { Fields(io, r); }); \
  }                                                                         \
  std::size_t Serialise(std::span<const std::uint8_t> image, Type* rec) {   \
    return ReadImage(image, rec, [](auto& io, auto& r) { Fields(io, r); }); \
  }

QUENDA_PARAM_IMAGE(MeasParam0, kMeasParam0Size, MeasParam0Fields)
QUENDA_PARAM_IMAGE(MeasParamCE, kMeasParamCESize, MeasParamCEFields)
QUENDA_PARAM_IMAGE(MeasParamCEFL, kMeasParamCEFLSize, MeasParamCEFLFields)
QUENDA_PARAM_IMAGE(MeasParamH100, kMeasParamH100Size, MeasParamH100Fields)
QUENDA_PARAM_IMAGE(MeasParamTrans, kMeasParamTransSize, MeasParamTransFields)
QUENDA_PARAM_IMAGE(CondV8, kCondV8Size, CondV8Fields)
QUENDA_PARAM_IMAGE(XTrig, kXTrigSize, XTrigFields)
QUENDA_PARAM_IMAGE(ChRange, kChRangeSize, ChRangeFields)

#undef QUENDA_PARAM_IMAGE

}  // namespace state
