#include "setupfile/setup_state.h"

#include "resources/quenda_uir.h"

namespace setupfile {
namespace {

std::vector<std::string> BoxLines(ui::Ui& ui, int panel, int control) {
  std::vector<std::string> lines;
  int n = 0;
  if (ui.LineCount(panel, control, &n) < 0) return lines;
  for (int i = 0; i < n; ++i) {
    std::string line;
    ui.GetLine(panel, control, i, &line);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

Description CurrentDescription(ui::Ui& ui, const state::State& s) {
  namespace st = res::start;
  const int p = s.panels.panelStart;
  Description d;
  d.identity = BoxLines(ui, p, st::kIdentity);
  d.sensors = BoxLines(ui, p, st::kSensors);
  int n = 0;
  ui.ItemCount(p, st::kOptions, &n);
  for (int i = 0; i < n; ++i) {
    bool checked = false;
    ui.IsItemChecked(p, st::kOptions, i, &checked);
    d.options.push_back(checked ? 1 : 0);
  }
  return d;
}

namespace {

/// Each record the file carries beside the program's own; `pass(file, program)` moves
/// one of them either way.
template <class S, class X, class Pass>
void Records(X& x, S& s, Pass pass) {
  auto& c = s.config;
  pass(x.iface, s.iface);
  pass(x.io, c.io);
  pass(x.as_param, s.as_param);
  pass(x.meas_param0, c.meas_param0);
  pass(x.meas_paramCE, c.meas_paramCE);
  pass(x.meas_paramCE_FL, c.meas_paramCE_FL);
  pass(x.meas_paramH100, c.meas_paramH100);
  pass(x.ch_range, c.ch_range);
  pass(x.formula, c.formula);
  pass(x.chan_num, c.chan_num);
  pass(x.ai_number, c.ai_number);
  pass(x.rchan_num, c.rchan_num);
  pass(x.items, c.signals.items);
  pass(x.xtrig_A, c.xtrig_A);
  pass(x.xtrig_B, c.xtrig_B);
  pass(x.sample, s.sample);
  pass(x.logic, s.logic);
  pass(x.extended, s.extended);
  pass(x.wbuf, s.wbuf);
  pass(x.trans_mode, s.trans_mode);
  pass(x.len, c.len);
  pass(x.shunt, c.shunt);
  pass(x.href, c.href);
  pass(x.href_b, c.href_b);
  pass(x.meas_paramTrans, c.meas_paramTrans);
  pass(x.condV8, c.condV8);
  pass(x.fdiv_2, c.fdiv_2);
  pass(x.meas_param0_slave, c.meas_param0_slave);
  pass(x.meas_paramH100_slave, c.meas_paramH100_slave);
  pass(x.href_s, c.href_s);
  pass(x.href_s_b, c.href_s_b);
  pass(x.u_shunt, c.u_shunt);
  pass(x.clamp_ranges, c.clamp_ranges);
  pass(x.clamp, c.clamp);
}

}  // namespace

SetupRecords CaptureSetup(ui::Ui& ui, const state::State& s) {
  SetupRecords x;
  Records(x, s, [](auto& file, const auto& program) { file = program; });
  x.mode = s.as_param.mode;
  // The command text box's lines, joined with nothing between them.
  const int main = s.panels.panelHandle;
  int lines = 0;
  if (ui.LineCount(main, res::main_panel::kCommandLine, &lines) >= 0) {
    for (const std::string& line : BoxLines(ui, main, res::main_panel::kCommandLine))
      x.command_text += line;
  } else {
    ui.GetString(main, res::main_panel::kCommandLine, &x.command_text);
  }
  x.description = CurrentDescription(ui, s);
  return x;
}

void TakeOver(const SetupRecords& x, state::State& s) {
  Records(x, s, [](const auto& file, auto& program) { program = file; });
  state::ConfigState& c = s.config;
  // The mode's second copy is the older format's only one.
  s.as_param.mode = x.mode;
  c.di_number = x.ai_number == 8 ? 2 : 1;
  c.signals.text = x.command_text;
  c.signals.selected = static_cast<int>(x.items.size()) - 1;
  // No block names the zero suppression: it travels in the options page's first
  // integer, which the program sets to 0 at start and nothing but a load changes.
  c.zsup = x.as_param.options_first;
}

}  // namespace setupfile
