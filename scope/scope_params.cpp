/*
 * Keeps three copies of the scope set-up in step: the dialog's fields, the record s.extended and
 * the analyzer's own settings. PrepareScope sends the stored set-up, reads back what the analyzer
 * reports and shows it. While the operator edits, Recompute derives rate and time in a scratch
 * record, so s.extended changes only when cbRecOK runs SetExtendedScope, which stores the fields
 * and then sends them. Both routes derive through DeriveScope, which calls change_parameter and
 * then adjusts the rate for transient mode.
 */
#include "scope/scope_params.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "config/catalogue.h"
#include "resources/quenda_uir.h"
#include "scope/analyzer_io.h"
#include "scope/retrieval.h"
#include "shell/ui/control_values.h"

namespace scope {
namespace {

namespace sc = res::scope;

bool Varo8(const state::State& s) { return s.as_param.model == state::kModelVaro8; }
bool Transient(const state::State& s) { return s.as_param.mode == config::kModeTransient; }

// Uses the same bits as ShowRecord, so a mask survives the trip through the dialog: current and
// power ticked give 8 + 32 = 40.
std::int32_t MaskOfBoxes(ui::Ui& ui, int panel) {
  return (ui::GetI(ui, panel, sc::kCurrent) ? 8 : 0) | (ui::GetI(ui, panel, sc::kVoltage) ? 16 : 0) |
         (ui::GetI(ui, panel, sc::kPower) ? 32 : 0);
}

void LabelMultiplier(ui::Ui& ui, const state::State& s) {
  ui.SetAttr(s.panels.panelScope, sc::kMultiplier, ui::Attr::Label,
             std::string(Transient(s) ? "Minimum division" : "Recorded cycles"));
}

void ShowRecord(ui::Ui& ui, const state::State& s, const state::Extended& e) {
  const int p = s.panels.panelScope;
  ui.SetValue(p, sc::kMultiplier, e.multiplier);
  ui.SetValue(p, sc::kScopeRate, static_cast<double>(e.scope_rate));
  ui.SetValue(p, sc::kRecordTime, static_cast<double>(e.record_time));
  ui.SetValue(p, sc::kCurrent, (e.signal_mask & 8) ? 1 : 0);
  ui.SetValue(p, sc::kVoltage, (e.signal_mask & 16) ? 1 : 0);
  ui.SetValue(p, sc::kPower, (e.signal_mask & 32) ? 1 : 0);
  ui.SetValue(p, sc::kMemorySize, e.memory_size);
}

/// The temporary record of the live recomputation: the dialog's fields, the base rate.
state::Extended FromDialog(ui::Ui& ui, const state::State& s) {
  const int p = s.panels.panelScope;
  state::Extended e;
  // The dialog has no field for the base rate, so it comes from the stored record.
  e.base_rate = s.extended.base_rate;
  e.multiplier = ui::GetI(ui, p, sc::kMultiplier);
  e.scope_rate = ui::GetF(ui, p, sc::kScopeRate);
  e.record_time = ui::GetF(ui, p, sc::kRecordTime);
  e.memory_size = ui::GetI(ui, p, sc::kMemorySize);
  e.signal_mask = MaskOfBoxes(ui, p);
  return e;
}

// Writes back just the two derived fields, leaving the operator's multiplier, memory size and
// boxes as entered.
void ShowDerived(ui::Ui& ui, const state::State& s, const state::Extended& e) {
  ui.SetValue(s.panels.panelScope, sc::kScopeRate, static_cast<double>(e.scope_rate));
  ui.SetValue(s.panels.panelScope, sc::kRecordTime, static_cast<double>(e.record_time));
}

int Recompute(ui::Ui& ui, state::State& s) {
  state::Extended e = FromDialog(ui, s);
  DeriveScope(s, &e);
  ShowDerived(ui, s, e);
  return 0;
}

}  // namespace

void change_parameter(int setRate, int setTime, int fixedCycles, int channels, float cycle,
                      state::Extended* record) {
  state::Extended& r = *record;
  // Here the time follows from the multiplier alone: setRate and setTime are not consulted, and
  // scope_rate keeps its value.
  if (fixedCycles == 1) {
    r.record_time = cycle * static_cast<float>(r.multiplier);
    return;
  }
  // k is the number of recorded traces sharing the memory: two signals give 2 with one channel,
  // otherwise 6. With no signal, k is 0 and the early return avoids dividing by it.
  int k = std::popcount(static_cast<std::uint32_t>(r.signal_mask & state::kScopeAllSignals));
  if (channels != 1) k *= 3;
  if (k == 0) {
    r.record_time = 0;
    r.scope_rate = 0;
    return;
  }
  const std::int32_t samples = r.memory_size / k;
  // Finds the whole divider of the base rate at which the memory spans more than multiplier + 2
  // cycles. With base rate 100000, 10000 samples per trace, a 0.02 s cycle and multiplier 10, the
  // span is 0.24 s, the quotient 2.4 and the divider 3. The rate becomes about 33333 Hz and the
  // time 0.3 − 0.04 = 0.26 s, which covers the 0.2 s asked for. Adding 1 after truncation keeps
  // the divider at 1 or more.
  const double divider =
      std::trunc(r.base_rate / (samples / (static_cast<double>(cycle) * (r.multiplier + 2)))) + 1;
  const auto d = static_cast<std::int64_t>(divider);
  // The product is formed in 64 bits because samples × divider can exceed 32. Two cycles are held
  // back from the span.
  if (setTime)
    r.record_time = static_cast<float>(static_cast<double>(std::int64_t{samples} * d) / r.base_rate -
                                       2.0 * cycle);
  if (setRate) r.scope_rate = static_cast<float>(r.base_rate / divider);
}

float ScopeCycle(const state::State& s) {
  return Transient(s) ? 1.0f : s.config.meas_param0.cycle;
}

void DeriveScope(const state::State& s, state::Extended* record) {
  change_parameter(1, 1, Varo8(s) ? 1 : 0, s.config.rchan_num, s.config.meas_param0.cycle, record);
  // Replaces the rate from change_parameter, since the multiplier acts as a division here: 100000
  // with multiplier 4 gives 25000. A multiplier of 0 or less keeps the earlier rate.
  if (Transient(s) && !Varo8(s) && record->multiplier > 0)
    record->scope_rate = record->base_rate / static_cast<float>(record->multiplier);
}

void ScopeParameters(ui::Ui& ui, state::State& s) {
  LabelMultiplier(ui, s);
  DeriveScope(s, &s.extended);
  ShowRecord(ui, s, s.extended);
  ui.DisplayPanel(s.panels.panelScope);
}

void cbScopePar(ui::Ui& ui, state::State& s) { ScopeParameters(ui, s); }

// With apply 0 nothing is read or sent. Otherwise the dialog is stored first, so s.extended holds
// the new values even when a command then fails.
int SetExtendedScope(ui::Ui& ui, state::State& s, ViSession session, int apply) {
  if (apply == 0) return 0;
  const int p = s.panels.panelScope;
  state::Extended& e = s.extended;
  e.multiplier = ui::GetI(ui, p, sc::kMultiplier);
  e.scope_rate = ui::GetF(ui, p, sc::kScopeRate);
  e.record_time = ui::GetF(ui, p, sc::kRecordTime);
  e.signal_mask = MaskOfBoxes(ui, p);
  e.memory_size = ui::GetI(ui, p, sc::kMemorySize);
  if (s.iface.if_type == state::kIfLogger) return 0;
  if (!s.varox) {
    CommandFailed(ui, s, "Unable to set command: GMUL");
    return -1;
  }
  char command[64];
  std::snprintf(command, sizeof command, "GMUL %i;SSAM %i;*OPC?\n", e.multiplier,
                e.signal_mask & state::kScopeAllSignals);
  if (s.varox->VAROX_writeCmdwithOPCwaitB(session, command) < 0) {
    CommandFailed(ui, s, "Unable to set command: GMUL");
    return -1;
  }
  if (s.varox->VAROX_writeInstrData(session, "GTL\n") < 0) {
    CommandFailed(ui, s, "Unable to set command: GTL");
    return -1;
  }
  return 0;
}

// s.varox must be set before the call.
int PrepareScope(ui::Ui& ui, state::State& s, int sampling) {
  driver::ortellVAROX& d = *s.varox;
  if (sampling && !Transient(s) && d.VAROX_writeCmdwithOPCwaitB(s.id, "MODE 0;*OPC?\n") < 0) {
    CommandFailed(ui, s, "Unable to set command: START");
    return -1;
  }
  char command[64];
  std::snprintf(command, sizeof command, "GMUL %i;SSAM %i;*OPC?\n", s.extended.multiplier,
                s.extended.signal_mask & state::kScopeAllSignals);
  if (d.VAROX_writeCmdwithOPCwaitB(s.id, command) < 0) {
    CommandFailed(ui, s, "Unable to set command: START");
    return -1;
  }
  if (Send(s, "SMPL?;GFRQ?;SSAM?;GMEM?\n") < 0) {
    CommandFailed(ui, s, "Unable to set command: SMPL");
    return -1;
  }
  // Room for four values of four bytes, in the order of the queries just sent; the indexes below
  // depend on that order.
  std::uint8_t reply[16];
  if (ReadReply(ui, s, reply, sizeof reply) < 0) {
    ui.MessagePopup("Error", "Unable to set command: READ RESULT DATA");
    return 0;
  }
  state::Extended& e = s.extended;
  e.base_rate = RealAt(reply, 0);
  e.scope_rate = RealAt(reply, 1);
  e.signal_mask = IntAt(reply, 2);
  e.memory_size = IntAt(reply, 3);
  // Outside the VARO8 this overwrites the reported rate with the derived one; for a VARO8 the
  // reported rate stands.
  DeriveScope(s, &e);
  ShowRecord(ui, s, e);
  LabelMultiplier(ui, s);
  return 0;
}

int cbRecOK(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  ui::Value step = 0;
  ui.GetMenuAttr(s.panels.menuHandle, res::menu::kStep, ui::MenuAttr::Checked, &step);
  SetExtendedScope(ui, s, s.id, 1);
  ui.HidePanel(s.panels.panelScope);
  // In step operation the plot window is left alone and the data panel stays unopened.
  if (std::get_if<int>(&step) && std::get<int>(step)) return 0;
  const state::Extended& e = s.extended;
  const int chan = s.config.chan_num > 0 ? s.config.chan_num : 1;
  s.wbuf.signal_mask = e.signal_mask;
  // Integer division truncates toward zero, so w is exactly −v: a memory size of 60000 with 3
  // channels gives −833 and 833. The lower bound goes to entries 0 and 2, the upper to 1 and 3.
  const std::int32_t w = ((-e.memory_size) / 8 / chan) / 3;
  const std::int32_t v = ((e.memory_size / 8) / chan) / 3;
  s.wbuf.window[0] = s.wbuf.window[2] = w;
  s.wbuf.window[1] = s.wbuf.window[3] = v;
  PreparePlotPanel(ui, s, s.config.chan_num, s.config.rchan_num);
  if (s.iface.if_type != state::kIfLogger) ui.DisplayPanel(s.panels.panelDAvail);
  return 0;
}

// Edits left in the fields are overwritten from s.extended when ScopeParameters next fills the
// dialog.
int cbRecCancel(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  SetExtendedScope(ui, s, s.id, 0);
  ui.HidePanel(s.panels.panelScope);
  return 0;
}

int cbRecCycl(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  return Recompute(ui, s);
}

int cbRecI(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  return Recompute(ui, s);
}

// Hands the change to the callback installed on the current box instead of recomputing here;
// cbRecP takes the same route.
int cbRecU(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  ui.CallCtrlCallback(s.panels.panelScope, sc::kCurrent, ui::Event::ValueChanged, 0, 0);
  return 0;
}

int cbRecP(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int d1, int d2) {
  return cbRecU(ui, s, panel, control, event, d1, d2);
}

}  // namespace scope
