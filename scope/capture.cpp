/*
 * Runs one capture as a fixed sequence of exchanges with the analyzer: acquire, read the time
 * stamp, read the sampling set-up, read the channel frequencies. Each stage sends its query and
 * reads the whole reply before storing anything in the shared state, so a failure ends the
 * sequence with earlier stages already stored. During a transient search the waiting flag links
 * the polling loop to the interrupt callback, which runs while the loop processes UI events.
 */
#include "scope/capture.h"

#include <cmath>
#include <cstdio>

#include "config/catalogue.h"
#include "driver/date_time.h"
#include "resources/quenda_uir.h"
#include "scope/analyzer_io.h"

namespace scope {
namespace {

namespace m = res::menu;
namespace mp = res::main_panel;

// Toolbar positions of start, interrupt and stop.
constexpr int kToolStart = 17, kToolInterrupt = 18, kToolStop = 19;

void Dim(ui::Ui& ui, const state::State& s, int item, bool dimmed) {
  ui.SetMenuAttr(s.panels.menuHandle, item, ui::MenuAttr::Dimmed, dimmed ? 1 : 0);
}

void Tool(ui::Ui& ui, const state::State& s, int position, bool dimmed) {
  if (s.panels.gToolbar) ui.SetToolItemDimmed(s.panels.gToolbar, position, dimmed);
}

/// While a search waits only the interrupt is offered among start, interrupt and stop.
void Searching(ui::Ui& ui, const state::State& s, bool on) {
  Dim(ui, s, m::kInterrupt, !on);
  Dim(ui, s, m::kStart, on);
  Dim(ui, s, m::kCloseSession, on);
  Tool(ui, s, kToolStart, on);
  Tool(ui, s, kToolInterrupt, !on);
  Tool(ui, s, kToolStop, on);
}

void ReadFailed(ui::Ui& ui) { ui.MessagePopup("Error", "Unable to set command: READ RESULT DATA"); }

/// Waits for the transient search, letting the operator's actions run between status
/// queries. Each pass that finds nothing sleeps on the UI's clock, so a fake clock
/// moves on and the analyzer's trigger comes. 1 triggered, 0 a failed read (reported),
/// kInterrupted, or a negative write status.
int WaitForTransient(ui::Ui& ui, state::State& s) {
  const bool varo8 = s.as_param.model == state::kModelVaro8;
  for (;;) {
    // Set before events are processed because cbInterrupt ignores a click unless the flag is 1;
    // finding it 0 straight afterwards means the operator interrupted.
    s.waiting = 1;
    ui.ProcessSystemEvents();
    if (s.waiting == 0) return kInterrupted;
    if (int rc = Send(s, varo8 ? "TSTA?\n" : "FRZ?\n"); rc < 0) return rc;
    std::uint8_t reply[4];
    if (ReadReply(ui, s, reply, sizeof reply) < 0) {
      ReadFailed(ui);
      return 0;
    }
    std::int32_t status = IntAt(reply, 0);
    // On this model only status 2 counts as triggered, so a 1 becomes 0 and polling goes on; for
    // other models any non-zero status ends the wait.
    if (varo8 && status != 2) status = 0;
    if (status != 0) return 1;
    ui.clock().SleepFor(kSearchPoll);
  }
}

}  // namespace

std::string CaptureText(std::uint32_t date, std::uint32_t time, float scope_rate) {
  char text[160];
  std::snprintf(text, sizeof text, "Waveforms received. Date %s, Time %s, Sampling frequency %.0f Hz",
                driver::LongVARO2Date(date).c_str(), driver::LongVARO2Time(time).c_str(),
                static_cast<double>(scope_rate));
  return text;
}

// The transient mode has its own wiring setting; every other mode shares the one in meas_param0.
int ScopeWiring(const state::State& s) {
  return s.as_param.mode == config::kModeTransient ? s.config.meas_paramTrans.wire
                                                   : s.config.meas_param0.wire;
}

int ActivateSampling(ui::Ui& ui, state::State& s, int rchan_num, int /*chan_num*/) {
  const state::Panels& p = s.panels;
  if (s.as_param.mode == config::kModeTransient) {
    const bool varo8 = s.as_param.model == state::kModelVaro8;
    if (int rc = Send(s, varo8 ? "TCTL 1\n" : "START\n"); rc < 0) return rc;
    // Switched only once the start command has gone out, so a failed send leaves the menu and
    // toolbar as they were.
    Searching(ui, s, true);
    const int rc = WaitForTransient(ui, s);
    // The flag and controls are restored before the result is examined, so interrupt, write error
    // and failed read all leave the search state behind.
    s.waiting = 0;
    ui.SetPanelAttr(p.panelHandle, ui::PanelAttr::Dimmed, 0);
    Searching(ui, s, false);
    if (rc == kInterrupted || rc < 0) return rc;
    Dim(ui, s, m::kInterrupt, true);
    if (rc == 0) return 0;
  } else if (int rc = s.varox ? s.varox->VAROX_writeCmdwithOPCwaitB(s.id, "INIM;FRZ ON;*OPC?\n")
                              : VI_ERROR_INV_OBJECT;
             rc < 0) {
    return rc;
  }

  if (int rc = Send(s, "DATE?;TIME?\n"); rc < 0) return rc;
  std::uint8_t stamp[8];
  if (ReadReply(ui, s, stamp, sizeof stamp) < 0) {
    ui.MessagePopup("Error", "Unable to read data and time of a transients");
    return 0;
  }
  // The text uses the rate already held in the state; the frequency queried below goes to wbuf
  // instead.
  s.capture_text = CaptureText(static_cast<std::uint32_t>(IntAt(stamp, 0)),
                               static_cast<std::uint32_t>(IntAt(stamp, 1)), s.extended.scope_rate);
  int trigger = 0;
  ui.GetInt(p.panelHandle, mp::kTrigger, &trigger);
  if (!trigger) ui.SetAttr(p.panelHandle, mp::kDataTable, ui::Attr::Label, s.capture_text);
  ui.SetValue(p.panelHandle, mp::kReceivedLed, 1);
  ui.SetValue(p.panelHandle, mp::kWaitingLed, 0);

  // Two groups need both four channels and a non-zero wiring value; otherwise only group 0 is
  // queried.
  const bool groups = rchan_num == 4 && ScopeWiring(s) != 0;
  // The order of the queries fixes the order of the reply words, so changing it means changing the
  // indexes used below.
  if (int rc = Send(s, groups ? "SACT 0;SACT 1;SSAM? 0;GFRQ?;SBTR? 0;SATR? 0;SBTR? 1;SATR? 1\n"
                              : "SACT 0;SSAM? 0;GFRQ?;SBTR? 0;SATR? 0\n");
      rc < 0)
    return rc;
  std::uint8_t setup[24];
  const int setup_bytes = groups ? 24 : 16;
  if (ReadReply(ui, s, setup, setup_bytes) < 0) {
    ReadFailed(ui);
    return 0;
  }
  state::Wbuf& w = s.wbuf;
  w.signal_mask = IntAt(setup, 0);
  w.frequency = RealAt(setup, 1);
  // Words 0 and 1 are the mask and frequency, and the rest are window values: 24 bytes give 6 - 2
  // = 4 of them, 16 bytes give 2.
  for (int i = 0; i < setup_bytes / 4 - 2; ++i) w.window[i] = IntAt(setup, 2 + i);
  state::Retrieval& r = s.retrieval;
  r.held[0] = {w.window[0], w.window[1]};
  // One group: group B's channels are group A's.
  r.held[1] = groups ? state::SampleWindow{w.window[2], w.window[3]} : r.held[0];
  r.held_known = true;

  // At least one channel keeps the query non-empty for back(), and the upper limit keeps the
  // writes inside s.freqs. The reply buffer below has room for eight values.
  const int channels = std::clamp(rchan_num, 1, static_cast<int>(s.freqs.size()));
  std::string query;
  for (int i = 1; i <= channels; ++i) query += "FREQ" + std::to_string(i) + "?;";
  // The last separator becomes the terminator: two channels give "FREQ1?;FREQ2?" and a newline.
  query.back() = '\n';
  if (int rc = Send(s, query); rc < 0) return rc;
  std::uint8_t freqs[4 * 8];
  if (ReadReply(ui, s, freqs, 4 * channels) < 0) {
    ReadFailed(ui);
    return 0;
  }
  for (int i = 0; i < channels; ++i) s.freqs[i] = RealAt(freqs, i);
  Dim(ui, s, m::kInterrupt, true);
  return 0;
}

void cbInterrupt(ui::Ui&, state::State& s) {
  if (s.waiting != 1) return;
  // Clearing the flag is what makes WaitForTransient return kInterrupted; a second click then does
  // nothing.
  s.waiting = 0;
  s.VAROX_start = 1;
}

}  // namespace scope
