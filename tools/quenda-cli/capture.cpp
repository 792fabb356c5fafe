#include "tools/quenda-cli/capture.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <filesystem>
#include <functional>
#include <ostream>

#include "config/catalogue.h"
#include "measure/log_files.h"
#include "measure/session_menu.h"
#include "resources/quenda_uir.h"

namespace cli {
namespace {

namespace d = res::davail;
namespace m = res::menu;

/// The retrieval dialog's time fields typed with the configuration's windows (sample
/// indices of the capture record, group A then group B), which the dialog keeps inside
/// what the analyzer holds, and its retrieve button pressed.
void ConfirmRetrieval(Program& p, const state::Wbuf& windows) {
  const int panel = p.s.panels.panelDAvail;
  const double rate = p.s.extended.scope_rate;
  auto seconds = [rate](std::int32_t index) { return rate > 0 ? index / rate : 0.0; };
  const int fields[2][2] = {{d::kStartA, d::kStopA}, {d::kStartB, d::kStopB}};
  for (int g = 0; g < 2; ++g) {
    if (g == 1 && !p.ui.ViewControl(panel, d::kStartB)->visible) break;
    p.ui.UserSetValue(panel, fields[g][0], seconds(windows.window[2 * g]));
    p.ui.UserSetValue(panel, fields[g][1], seconds(windows.window[2 * g + 1]));
  }
  p.ui.UserClick(panel, d::kRetrieve);
}

}  // namespace

int Capture(Program& p, const CaptureOptions& o, StopRequest& stop, std::ostream& report) {
  state::State& s = p.s;
  // The one file chooser of the flow (the log file of a confirmation or of the
  // connect, which step operation's retrieval writes its samples into).
  p.op.AnswerFile(measure::kLogChooserTitle, [&o] { return o.out; });
  p.op.AnswerConfirm("Data plot", false);
  p.op.AnswerConfirm("Data table", false);
  if (p.Start() != kDone || p.FindAnalyzer(o.analyzer) != kDone ||
      p.LoadConfiguration(o.config) != kDone)
    return kFailed;
  const int mode = s.as_param.mode;
  if (mode != config::kModeNormal && mode != config::kModeTransient)
    return p.Fail("the configuration measures in mode " + std::to_string(mode) +
                  "; waveforms are captured in normal and transient measurement only");
  const state::Wbuf windows = s.wbuf;  // the capture replaces them with the analyzer's
  const int bar = s.panels.menuHandle;
  if (!measure::MenuChecked(p.ui, s, m::kStep) && p.ui.UserMenu(bar, m::kStep) < 0)
    return p.Fail("the program refused step operation");
  if (!measure::MenuChecked(p.ui, s, m::kSampling) && p.ui.UserMenu(bar, m::kSampling) < 0)
    return p.Fail("the program refused the sampling-values mode");
  if (p.ui.UserMenu(bar, m::kInitVaro) < 0 || p.Failed()) return kFailed;
  if (s.VAROX_open.load() != 1) return p.Fail("the analyzer was not connected");

  // The retrieval dialog comes up once the capture is in; a transient search lets the
  // events run meanwhile, and a stop request interrupts it.
  bool retrieved = false, interrupted = false, started_returned = false;
  std::function<void()> operate = [&] {
    if (started_returned) return;
    if (stop.Wait(std::chrono::milliseconds(0)) && s.waiting == 1) {
      interrupted = p.ui.UserMenu(bar, m::kInterrupt) >= 0;
      return;
    }
    const auto dialog = p.ui.ViewPanel(s.panels.panelDAvail);
    if (dialog && dialog->visible) {
      retrieved = true;
      ConfirmRetrieval(p, windows);
      return;
    }
    p.ui.Post(operate);
  };
  p.ui.Post(operate);
  const int started = p.ui.UserMenu(bar, m::kStart);
  started_returned = true;
  const bool failed = started < 0 || p.Failed() || !retrieved;
  if (s.VAROX_open.load() == 1) p.ui.UserMenu(bar, m::kCloseSession);
  if (failed) {
    if (p.Failed()) return kFailed;
    return p.Fail(interrupted ? "the transient search was interrupted; nothing was captured"
                              : "no capture was taken");
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(o.out, ec)) return p.Fail("no samples file was written to " + o.out);
  report << s.capture_text << "\n";
  // The shortest text that reads back as the same frequency, for spectrum --frequency.
  for (int i = 0; i < std::clamp(s.config.rchan_num, 1, static_cast<int>(s.freqs.size())); ++i) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, s.freqs[i]).ptr;
    report << "FREQ" << i + 1 << " " << std::string_view(text, end - text) << " Hz\n";
  }
  return p.Failed() ? kFailed : kDone;
}

}  // namespace cli
