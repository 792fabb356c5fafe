/*
 * Turns the confirmed parameter records into a text of analyzer commands and stores it on disk.
 * SettingsScript appends lines to one Script in a fixed order: two opening lines, the log path,
 * input and range settings, the mode, analog inputs and outputs, the block of the active mode,
 * then the closing lines. The model decides between two command forms inside the blocks, and the
 * channel count decides how many groups are written. WriteSettings puts the finished text in a
 * temporary file before giving it the final name.
 */
#include "config/settings.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "config/catalogue.h"
#include "config/text_format.h"

namespace config {
namespace {

// Collects the script as one string. Line ends its text with a line feed, while text() gives
// direct access for commands that are already formatted and for moving the result out.
class Script {
 public:
  void Line(std::string_view fmt, std::initializer_list<FormatArg> args = {}) {
    text_ += Format(fmt, args);
    text_ += '\n';
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// In the four group lines the number after each comma is the group: 0 and 1 for the main record's
// first and second group, 2 and 3 for the slave's. The seven placeholders must stay in the order
// of the argument lists in FirstGroup and SecondGroup.
constexpr const char* kGroupLineA =
    "TRGA %i,0;TRGP %i,0;TRGT %i, 0;SYNC %i,0;FILT %i,0;SCPL %i,0;HREF %i,0;*OPC?";
constexpr const char* kGroupLineB =
    "TRGA %i,1;TRGP %i,1;TRGT %i, 1;SYNC %i,1;FILT %i,1;SCPL %i,1;HREF %i,1;*OPC?";
constexpr const char* kGroupLineC =
    "TRGA %i,2;TRGP %i,2;TRGT %i, 2;SYNC %i,2;FILT %i,2;SCPL %i,2;HREF %i,2;*OPC?";
constexpr const char* kGroupLineD =
    "TRGA %i,3;TRGP %i,3;TRGT %i, 3;SYNC %i,3;FILT %i,3;SCPL %i,3;HREF %i,3;*OPC?";

// The VARO8 trigger/sync line of a record's first (A or C) and second (B or D) group.
void FirstGroup(Script& s, const char* fmt, const state::MeasParam0& p, int href) {
  s.Line(fmt, {p.trga_a, p.trgp_a, p.trgt_a, p.sync_a, p.filt_a, p.scpl_a, href});
}
void SecondGroup(Script& s, const char* fmt, const state::MeasParam0& p, int href) {
  s.Line(fmt, {p.trga_b, p.trgp_b, p.trgt_b, p.sync_b, p.filt_b, p.scpl_b, href});
}

// Callers write this line when a group's sync value is 4 and the VARO8 form is not in use; group_b
// switches the group number from 0 to 1.
void ExternalTrigger(Script& s, const state::XTrig& x, bool group_b) {
  s.Line(group_b ? "TRDE %i,1;TRDF %i,1;TRDL %f,1;TRDH %f,1;*OPC?"
                 : "TRDE %i,0;TRDF %i,0;TRDL %f,0;TRDH %f,0;*OPC?",
         {x.de, x.df, x.dl, x.dh});
}

// The first group is written in full, and further groups depend on channel count and wiring. The
// VARO8 form sends TRGA, TRGP and TRGT where the other form sends COUPL.
void NormalBlock(Script& s, const state::ConfigState& c, bool v8) {
  const state::MeasParam0& p = c.meas_param0;
  if (v8) {
    s.Line("CYCL %f;AVER %i;TRGA %i,0;TRGP %i,0;TRGT %i, 0;SYNC %i,0;FILT %i,0;SCPL %i,0;"
           "HREF %i,0;*OPC?",
           {p.cycle, p.aver, p.trga_a, p.trgp_a, p.trgt_a, p.sync_a, p.filt_a, p.scpl_a,
            c.href});
  } else {
    s.Line("CYCL %f;AVER %i;COUPL %i,0;SYNC %i,0;FILT %i,0;SCPL %i,0;HREF %i,0;*OPC?",
           {p.cycle, p.aver, p.coupl_a, p.sync_a, p.filt_a, p.scpl_a, c.href});
  }
  if (p.sync_a == 4 && !v8) ExternalTrigger(s, c.xtrig_A, false);
  if (c.rchan_num > 1) {
    s.Line("WIRE %i;ARON %i;*OPC?", {p.wire, p.aron});
    // A wire value of 0 leaves out the second group's settings; WIRE itself has already been sent.
    if (p.wire != 0) {
      if (v8) {
        SecondGroup(s, kGroupLineB, p, c.href_b);
      } else {
        s.Line("COUPL %i,1;SYNC %i,1;FILT %i,1;SCPL %i,1;HREF %i,1;*OPC?",
               {p.coupl_b, p.sync_b, p.filt_b, p.scpl_b, c.href_b});
      }
    }
    // Above four channels the slave record supplies groups 2 and 3, with its own wire value
    // deciding on the last one. With 6 channels, p.wire 1 and q.wire 0, groups 0, 1 and 2 are
    // written and group 3 is not.
    if (c.rchan_num > 4) {
      const state::MeasParam0& q = c.meas_param0_slave;
      FirstGroup(s, kGroupLineC, q, c.href_s);
      s.Line("WIRE %i,1;ARON %i,1;*OPC?", {q.wire, q.aron});
      if (q.wire != 0) SecondGroup(s, kGroupLineD, q, c.href_s_b);
    }
  }
  if (p.sync_b == 4 && !v8) ExternalTrigger(s, c.xtrig_B, true);
}

void H100Block(Script& s, const state::ConfigState& c, bool v8) {
  const state::MeasParamH100& h = c.meas_paramH100;
  if (v8) {
    // The group values come from the order-99 page (taken into meas_param0 and its
    // slave on confirmation); the HREF values stay those of the normal page.
    const state::MeasParam0& p = c.meas_param0;
    FirstGroup(s, kGroupLineA, p, c.href);
    s.Line("WIRE %i;*OPC?", {h.wire});
    if (h.wire != 0) SecondGroup(s, kGroupLineB, p, c.href_b);
    if (c.rchan_num > 4) {
      const state::MeasParam0& q = c.meas_param0_slave;
      // The slave's wiring comes from its H100 record although its group values come from
      // meas_param0_slave, so both must be current before the script is built.
      const int wire2 = c.meas_paramH100_slave.wire;
      FirstGroup(s, kGroupLineC, q, c.href_s);
      s.Line("WIRE %i,1;*OPC?", {wire2});
      if (wire2 != 0) SecondGroup(s, kGroupLineD, q, c.href_s_b);
    }
    return;
  }
  s.Line("COUPL %i,0;SYNC %i,0;FDIV %i,0;*OPC?", {h.coupl_a, h.sync_a, h.fdiv_a});
  if (c.rchan_num > 1) {
    s.Line("WIRE %i;*OPC?", {h.wire});
    if (h.wire != 0) {
      s.Line("COUPL %i,1;SYNC %i,1;FDIV %i,1;*OPC?", {h.coupl_b, h.sync_b, h.fdiv_b});
    }
    if (h.sync_a == 4) ExternalTrigger(s, c.xtrig_A, false);
    if (h.sync_b == 4) ExternalTrigger(s, c.xtrig_B, true);
  }
}

void TransientBlock(Script& s, const state::ConfigState& c) {
  const state::MeasParamTrans& t = c.meas_paramTrans;
  // The transient commands come without a line feed, so it is added here. Group B needs exactly
  // four channels and a nonzero wire value.
  s.text() += TransientCommandA(t) + "\n";
  if (c.rchan_num == 4 && t.wire != 0) s.text() += TransientCommandB(t) + "\n";
}

void AnalogGroup(Script& s, const state::AnalogIo& io, int first) {
  // Command numbers count from 1 and the arrays from 0: first = 5 writes AIHI5 to AIHI8 from fs[4]
  // to fs[7].
  for (int i = first; i < first + 4; ++i) {
    s.Line("AIHI%i %f;*OPC?", {i, io.fs[i - 1]});
    s.Line("AILO%i %f;*OPC?", {i, io.zero[i - 1]});
  }
}

void OutputGroup(Script& s, const state::AnalogIo& io, int first) {
  for (int i = first; i < first + 4; ++i) {
    const char* name = io.o_val[i - 1];
    s.Line("AOHI%i %f;*OPC?", {i, io.o_fs[i - 1]});
    s.Line("AOLO%i %f;*OPC?", {i, io.o_zero[i - 1]});
    // The length is capped at kOValSize, so a name that fills its array without a terminating zero
    // is not read past the end.
    s.Line("AOIX%i %s;*OPC?", {i, std::string_view(name, strnlen(name, state::kOValSize))});
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// The values dur, rec, pre and wire belong to both groups and are sent in this command alone; the
// group B command repeats just the fields that have a _b counterpart.
std::string TransientCommandA(const state::MeasParamTrans& t) {
  return Format(
      "TACR %i;TOCR %i;TSRC %i;TLIA %f;TLIB %f;TDT %f;TDU %f;TDX %i;TDUR %f;TREC %f; "
      "TPRE %i;FILT %i;SYNC %i;COUPL %i;WIRE %i;*OPC?",
      {t.and_a, t.or_a, t.src_a, t.lia_a, t.lib_a, t.dt_a, t.du_a, t.dx_a, t.dur, t.rec, t.pre,
       t.filt_a, t.sync_a, t.coupl_a, t.wire});
}

std::string TransientCommandB(const state::MeasParamTrans& t) {
  return Format(
      "TACR %i,1;TOCR %i,1;TSRC %i,1;TLIA %f,1;TLIB %f,1;TDT %f,1;TDU %f,1;TDX %i,1;"
      "FILT %i,1;SYNC %i,1;COUPL %i,1;*OPC?",
      {t.and_b, t.or_b, t.src_b, t.lia_b, t.lib_b, t.dt_b, t.du_b, t.dx_b, t.filt_b, t.sync_b,
       t.coupl_b});
}

std::string LogBaseName(const char* file_name, bool* ok) {
  // The search for the end stops at the size of AsParam::file_name, so a shorter buffer passed in
  // must be zero-terminated.
  std::string_view path(file_name, strnlen(file_name, sizeof(state::AsParam::file_name)));
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  *ok = name.size() >= 4;
  if (!*ok) return {};
  // Four characters are cut by count, without looking for a dot: "run1.jpeg" gives "run1.". A name
  // of exactly four characters gives an empty string with *ok still true.
  return std::string(name.substr(0, name.size() - 4));
}

std::string SettingsScript(const state::ConfigState& c, const state::AsParam& a, int* status) {
  Script s;
  s.Line("2");
  s.Line("");
  bool ok = false;
  std::string base = LogBaseName(a.file_name, &ok);
  if (!ok) {
    *status = kSettingsShortName;
    // text() returns a reference, so without the move the string would be copied. The Script is
    // local and not used again.
    return std::move(s.text());
  }
  *status = 0;
  s.Line("/home/operator/%s", {base});
  s.Line("");

  const bool v8 = a.model == state::kModelVaro8;
  // Caps the per-channel loops at kMaxChannels, so index k - 1 stays below that limit. The mode
  // blocks test rchan_num itself, not n.
  const int n = c.rchan_num < state::kMaxChannels ? c.rchan_num : state::kMaxChannels;
  for (int k = 1; k <= n; ++k) {
    s.Line("SENS:CURR:DET%i %i;*OPC?", {k, c.shunt[k - 1]});
    s.Line("SENS:VOLT:DET%i %i;*OPC?", {k, c.u_shunt[k - 1]});
  }
  for (int k = 1; k <= n; ++k) {
    const state::ChRange& r = c.ch_range[k - 1];
    s.Line("SENS:CURR:RANG:AUTO%i %i;*OPC?", {k, r.i_auto});
    s.Line("SENS:VOLT:RANG:AUTO%i %i;*OPC?", {k, r.u_auto});
    // A fixed range is sent only when automatic ranging is off for that quantity, while the scale
    // is sent in both cases.
    if (r.i_auto == 0) s.Line("SENS:CURR:RANG%i %f;*OPC?", {k, r.i_range});
    s.Line("SENS:CURR:SCAL%i %f;*OPC?", {k, r.i_scale});
    if (r.u_auto == 0) s.Line("SENS:VOLT:RANG%i %f;*OPC?", {k, r.u_range});
    s.Line("SENS:VOLT:SCAL%i %f;*OPC?", {k, r.u_scale});
  }
  s.Line("SYST:LANG SHORT;*OPC?");
  // On VARO8 the transient conditions are per channel and are written here after MODE 0, which is
  // why the transient case of the switch below writes nothing for that model.
  if (a.mode == kModeTransient && v8) {
    s.Line("MODE 0;*OPC?");
    for (int k = 1; k <= n; ++k) {
      const state::CondV8& t = c.condV8[k - 1];
      s.Line("TSRC%i %i;*OPC?", {k, t.src});
      s.Line("TFUN%i %i;*OPC?", {k, t.fun});
      s.Line("TLIB%i %f;*OPC?", {k, t.lib});
      s.Line("TLIA%i %f;*OPC?", {k, t.lia});
      s.Line("TDUR%i %f;*OPC?", {k, t.dur});
      s.Line("TOCR%i %i;*OPC?", {k, t.or_});
      s.Line("TACR%i %i;*OPC?", {k, t.and_});
    }
  } else {
    s.Line("MODE %i;*OPC?", {a.mode});
  }
  // io_flag1 covers numbers 1 to 4 and io_flag2 numbers 5 to 8, for inputs and outputs alike. All
  // enabled inputs precede the outputs.
  if (c.io.io_flag1) AnalogGroup(s, c.io, 1);
  if (c.io.io_flag2) AnalogGroup(s, c.io, 5);
  if (c.io.io_flag1) OutputGroup(s, c.io, 1);
  if (c.io.io_flag2) OutputGroup(s, c.io, 5);

  switch (a.mode) {
    case kModeNormal: NormalBlock(s, c, v8); break;
    case kModeCE: {
      const state::MeasParamCE& ce = c.meas_paramCE;
      s.Line("FLPS %i;*OPC?", {1});
      // The duration is sent in seconds: 1 hour, 2 minutes and 3 seconds give 3600 + 120 + 3 =
      // 3723.
      s.Line("HTIM %i;*OPC?", {ce.hours * 3600 + ce.minutes * 60 + ce.seconds});
      s.Line("EDIT %i;EVAL %i;SMOO %i;*OPC?", {ce.edit, ce.eval, ce.smoo});
      break;
    }
    case kModeFlicker: {
      const state::MeasParamCEFL& fl = c.meas_paramCE_FL;
      s.Line("FLPS %i;FTIM %i;*OPC?", {fl.periods, fl.minutes * 60 + fl.seconds});
      break;
    }
    case kModeH100: H100Block(s, c, v8); break;
    case kModeTransient:
      if (!v8) TransientBlock(s, c);
      break;
    default: break;
  }
  s.Line("ZSUP %i;*OPC?", {c.zsup});
  s.Line("FRMT PACKED;*OPC?");
  return std::move(s.text());
}

int WriteSettings(const state::ConfigState& cfg, const state::AsParam& as_param,
                  const std::string& path) {
  int status = 0;
  const std::string text = SettingsScript(cfg, as_param, &status);
  // Appending to the path keeps the temporary file in the target's directory, so the rename does
  // not have to cross file systems.
  const std::string tmp = path + ".tmp";
  bool written = false;
  {
    // Binary mode keeps the line feeds as they are on platforms that translate line ends in text
    // files.
    File f(std::fopen(tmp.c_str(), "wb"));
    if (f) {
      written = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size() &&
                std::fflush(f.get()) == 0;
      // fclose stands first so that it runs even after a failed write, and its own result counts
      // because buffered data may fail at that point. Releasing the pointer keeps FileCloser from
      // closing the file twice.
      written = (std::fclose(f.release()) == 0) && written;
    }
  }
  // A short-name script is renamed into place like a full one, and its nonzero status is passed on
  // to the caller.
  if (written && std::rename(tmp.c_str(), path.c_str()) == 0) return status;
  std::remove(tmp.c_str());
  std::remove(path.c_str());
  return kSettingsWriteFailed;
}

}  // namespace config
