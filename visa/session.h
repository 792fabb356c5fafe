#pragma once
// Sessions, resource managers and find lists behind the C handles, and the attribute
// values of a session. The session table (session_table.h) hands a session to one
// thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "visa/backend.h"
#include "visa/read_rules.h"
#include "visa/resource_name.h"
#include "visa/visa.h"

namespace visa {

struct Attributes {
  ViUInt32 tmo_ms = 2000;
  bool termchar_en = false;
  ViUInt8 termchar = '\n';
  bool send_end_en = true;
  bool suppress_end_en = false;
  ViUInt16 rd_buf_mode = VI_FLUSH_DISABLE;
  ViUInt16 wr_buf_mode = VI_FLUSH_WHEN_FULL;
  ViUInt16 io_prot = VI_PROT_NORMAL;
  ViUInt32 max_queue = 50;
  ViUInt64 user_data = 0;
  SerialSettings serial;
  ViUInt16 end_in = VI_ASRL_END_TERMCHAR;
  ViUInt16 end_out = VI_ASRL_END_NONE;
  ViInt16 break_len_ms = 250;
};

struct Session {
  enum class Kind { Manager, Instrument, FindList };

  Session() = default;
  ~Session();  // gives up the session's resource locks
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Kind kind = Kind::Manager;
  ViSession id = 0;
  ViSession rm = 0;  // the manager an instrument or find list belongs to

  // Instrument
  base::Clock* clock = nullptr;  // the clock the backend was opened with
  ResourceName name;
  std::unique_ptr<Backend> backend;
  Attributes attr;
  InputBuffer input;
  std::string output;  // formatted-write buffer
  std::size_t output_capacity = 4096;

  // Find list
  std::vector<std::string> found;
  std::size_t next_found = 0;

  /// The deadline of an operation that starts now.
  TimePoint Deadline() const { return DeadlineAfter(*clock, attr.tmo_ms); }

  const ReadRules& Rules() const { return read_plan.rules; }
  /// The read rules of the attributes, asked on every read: kept up to date by
  /// SetAttribute rather than worked out each time.
  ReadPlan read_plan;
  void RulesChanged() {
    ReadRules r;
    r.termchar_en = attr.termchar_en;
    r.termchar = attr.termchar;
    r.suppress_end = attr.suppress_end_en;
    if (name.intf == Interface::Serial) {
      r.termchar_is_end = attr.end_in == VI_ASRL_END_TERMCHAR;
      r.last_bit_is_end = attr.end_in == VI_ASRL_END_LAST_BIT;
    }
    read_plan = ReadPlan(r);
    input.set_plain(read_plan.plain());
  }
};

/// VI_ATTR_INTF_TYPE of an interface.
ViUInt16 IntfType(Interface i);

/// viGetAttribute / viSetAttribute on an object of the table.
ViStatus GetAttribute(Session& s, ViAttr attr, void* value);
ViStatus SetAttribute(Session& s, ViAttr attr, ViAttrState value);

}  // namespace visa
