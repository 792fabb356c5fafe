/*
 * Sorts VISA interface types into status paths; if the attribute read fails, `*bus` keeps the
 * value the caller gave it.
 */
#include "driver/link.h"

namespace driver {

ViStatus Link::GetBus(Bus* bus) {
  ViUInt16 type = 0;
  const ViStatus status = GetAttribute(VI_ATTR_INTF_TYPE, &type);
  if (status < VI_SUCCESS) return status;
  switch (type) {
    case VI_INTF_GPIB: *bus = Bus::Gpib; break;
    case VI_INTF_ASRL:
    case VI_INTF_TCPIP: *bus = Bus::Serial; break;
    default: *bus = Bus::Other; break;
  }
  return status;
}

}  // namespace driver
