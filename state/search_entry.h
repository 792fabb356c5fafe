#pragma once
// What the instrument search found: one entry per resource probed, rebuilt by each
// search, and the device-list index the selection falls back to.

#include <cstdint>
#include <string>
#include <vector>

namespace state {

struct SearchEntry {
  std::uint16_t intf_type = 0;  // VISA interface type (GPIB or serial)
  std::uint16_t intf_num = 0;   // serial: interface number; GPIB: primary address
  std::int32_t unusable = 0;    // 1: no answer, or not an analyzer of ours
  std::int32_t baud = 0;        // serial: rate of the last trial
  std::int32_t flow = 0;        // serial: flow control of the last trial
  char intf_name[256] = {};     // VISA interface instance name
  std::string identity;         // identity reply, or the last trial's error text
  std::string resource;         // the full VISA resource name searched ("GPIB0::7::INSTR")
  std::string device;           // what it reaches: "/dev/ttyUSB0", "tcp:HOST:PORT", an adapter
};

struct SearchState {
  std::vector<SearchEntry> viparam;
  int last_good = 0;  // device-list index the selection returns to
};

}  // namespace state
