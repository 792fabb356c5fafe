#include "measure/session_init.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "config/catalogue.h"
#include "config/formula.h"
#include "config/settings.h"
#include "config/signal_list.h"
#include "logger/transfer.h"
#include "measure/log_files.h"
#include "measure/program_state.h"
#include "measure/session_close.h"
#include "measure/session_menu.h"
#include "measure/status_words.h"
#include "measure/title_version.h"
#include "resources/quenda_uir.h"
#include "config/analyzer.h"
#include "scope/retrieval.h"
#include "scope/scope_params.h"

namespace measure {
namespace {

namespace mp = res::main_panel;
namespace m = res::menu;

/// The progress dialog of the set-up, closed however the set-up ends.
class Progress {
 public:
  // A handle of 0 or less means there is no dialog; Set and Close then do nothing and the set-up
  // runs without it.
  Progress(ui::Ui& ui) : ui_(ui) {
    handle_ = ui.CreateProgressDialog(kProgressTitle, "Initialising...", true);
  }
  ~Progress() { Close(); }
  /// `waiting`: what the set-up waits for now, shown under "Initialising...".
  void Set(int percent, const std::string& waiting) {
    if (handle_ > 0)
      ui_.UpdateProgressDialog(handle_, std::min(percent, 100), "Initialising...\n" + waiting);
  }
  void Close() {
    if (handle_ > 0) ui_.DiscardProgressDialog(handle_);
    // Zeroed so that the destructor does not discard the dialog a second time after Fail has
    // closed it.
    handle_ = 0;
  }

 private:
  ui::Ui& ui_;
  int handle_ = 0;
};

/// The chooser of a session start with saving off; `clear_field` empties the main
/// file-name field when cancelled.
void OfferLogFile(ui::Ui& ui, state::State& s, bool clear_field) {
  std::string path;
  if (ChooseAndCheck(ui, &path) != 0) {
    ui.SetValue(s.panels.panelParam, res::param::kFileName, path);
    state::SetFileName(&s.as_param, path.c_str());
    ui.SetValue(s.panels.panelHandle, mp::kFileName, path);
    // The logging page's switch and the saving lamp follow the choice.
    ui.SetValue(s.panels.panelParam, res::param::kSaving, 1);
    // The switch is set before its callback is called, so the handler reads the new state.
    ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
    return;
  }
  // After a cancel saving goes off, but the path in as_param stays; `clear_field` empties just the
  // name on display.
  s.as_param.data_file = 0;
  ui.SetValue(s.panels.panelParam, res::param::kSaving, 0);
  ui.SetValue(s.panels.panelHandle, mp::kSavingLed, 0);
  if (clear_field) ui.SetValue(s.panels.panelHandle, mp::kFileName, std::string());
  ui.CallCtrlCallback(s.panels.panelParam, res::param::kSaving, ui::Event::ValueChanged, 0, 0);
}

// The common way out of a failed set-up. CloseVAROSession comes last because it closes s.id and
// sets it to 0: a caller must have stored its session there beforehand and must not use it
// afterwards.
void Fail(ui::Ui& ui, state::State& s, Progress& progress, const std::string& title,
          const std::string& text) {
  ui.SetValue(s.panels.panelHandle, mp::kConnectionLed, 0);
  ui.MessagePopup(title, text);
  progress.Close();
  CloseVAROSession(ui, s, 0);
}

/// Replays the settings script line by line with the text handshake.
int ReplaySettings(ui::Ui& ui, state::State& s, Progress& progress) {
  std::ifstream script(config::kSettingsFile, std::ios::binary);
  if (!script) {
    Fail(ui, s, progress, kScriptErrorTitle, config::kSettingsFile);
    return -1;
  }
  std::string line;
  for (int i = 0; i < kScriptHeaderLines && std::getline(script, line); ++i) {
  }
  for (int k = 1; std::getline(script, line); ++k) {
    // Binary reading keeps the carriage return of a CR LF line. It is taken off here, and the line
    // gets a plain line feed when sent.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first empty line ends the script; anything after it is not sent.
    if (line.empty()) break;
    // The handshake takes the completion as text or as a block: the line that switches
    // to packed replies may be answered either way, as the analyzer applies it.
    const ViStatus rc = s.varox->VAROX_writeCmdwithOPCwait(s.id, (line + "\n").c_str());
    if (rc < 0) {
      Fail(ui, s, progress, kScriptErrorTitle, WithReason(line, rc, "The analyzer did not confirm this line with \"1\": check the line in " +
                                                          std::string(config::kSettingsFile) + " and the analyzer's options."));
      return rc;
    }
    progress.Set(5 * (5 + k), "Waiting for the analyzer to complete line " + std::to_string(k + 1) +
                                  " of " + config::kSettingsFile);
  }
  return 0;
}

/// The interface of the set-up (a loaded configuration's, made on another machine, or
/// an adapter since unplugged) does not exist here: said in words, and the search on
/// the start page offered, which finds where the analyzer is now.
void OfferSearch(ui::Ui& ui, state::State& s) {
  const state::Iface& f = s.iface;
  const std::string name = f.if_type == state::kIfGpib ? "GPIB0::" + std::to_string(f.gpib_address) + "::INSTR"
                                                       : "ASRL" + std::to_string(f.com_port) + "::INSTR";
  if (ui.ConfirmPopup(kSearchOfferTitle, "The interface of this set-up, " + name +
                                             ", does not exist here.\nSearch for the analyzer on the start page?") != 1)
    return;
  const state::Panels& p = s.panels;
  ui.SetActiveTabPage(p.panelPar2, res::par2::kTab, 0);
  ui.InstallPopup(p.panelPar2);
  ui.CallCtrlCallback(p.panelStart, res::start::kSearchAgain, ui::Event::Commit, 0, 0);
}

int SetUpAnalyzer(ui::Ui& ui, state::State& s) {
  const state::Panels& p = s.panels;
  s.buf_l.assign(0, '\0');
  s.buf_l.reserve(30 * static_cast<std::size_t>(s.number0) + 30);
  ui.SetAttr(p.panelHandle, mp::kSignalList, ui::Attr::Dimmed, 1);
  ui.SetAttr(p.panelHandle, mp::kAvailableList, ui::Attr::Dimmed, 1);
  for (int item : {m::kDeleteItem, m::kDeleteSame, m::kDeleteAll}) DimMenuItem(ui, s, item, true);
  DimMenuItem(ui, s, m::kStart, false);
  ui.SetValue(p.panelHandle, mp::kConnectionLed, 1);

  Progress progress(ui);
  progress.Set(0, "Waiting for the analyzer's answer to *RST;*OPC?");
  driver::ortellVAROX& d = config::Analyzer(ui, s);
  const state::Iface& f = s.iface;
  ViSession vi = 0;
  ViStatus rc = d.VAROX_init(static_cast<ViInt16>(f.if_type), static_cast<ViInt16>(f.gpib_address),
                             static_cast<ViInt16>(f.com_port), f.baud, 1, 1, &vi, static_cast<ViInt16>(f.flow));
  // An open that failed after the session was made leaves it to its caller: the close
  // below must see it, or the session and its resource manager stay open.
  s.id = vi;
  if (rc < 0) {
    Fail(ui, s, progress, kNoAnswerTitle, WithReason("", rc, CheckLinkAfter("The analyzer did not complete the reset")));
    if (rc == VI_ERROR_RSRC_NFOUND || rc == VI_ERROR_INTF_NUM_NCONFIG) OfferSearch(ui, s);
    return rc;
  }
  progress.Set(25, "Waiting for the analyzer to complete line 1 of " +
                       std::string(config::kSettingsFile));
  if ((rc = ReplaySettings(ui, s, progress)) < 0) return rc;

  const std::string form = config::FormulaCommand(s.config.formula);
  ViUInt32 put = 0;
  rc = viWrite(s.id, reinterpret_cast<const ViByte*>(form.data()), static_cast<ViUInt32>(form.size()), &put);
  if (rc < 0) {
    Fail(ui, s, progress, kFormulaErrorTitle,
         WithReason("", rc, CheckLinkAfter("The formula could not be sent")));
    return rc;
  }
  s.varox->VAROX_setTimeout(s.id, SessionTimeoutMs(s.config.meas_param0.cycle));
  if (ViStatus gtl = s.varox->VAROX_writeInstrData(s.id, s.config.len == 1 ? "LEN\n" : "GTL\n");
      gtl < 0) {
    Fail(ui, s, progress, "Error", WithReason("Unable to set command: GTL", gtl,
                                          CheckLinkAfter("The command could not be sent")));
    return -1;
  }
  s.VAROX_open = 1;
  return 0;
}

void PreparePlots(ui::Ui& ui, state::State& s) {
  const state::ConfigState& cfg = s.config;
  s.number.assign(6, 0);
  std::string titles[6];
  // One entry per signal, -1 for a signal on no plot. Signals marked 2, 0 and 2 give 2, -1, 2 here
  // and a count of 2 in number[1]. number0 must match the signal list, as InitSession ensures.
  s.plot_num.assign(s.number0, -1);
  for (int i = 0; i < s.number0; ++i) {
    const state::SignalItem& item = cfg.signals.items[i];
    const int plot = config::MarkOf(item.text);
    if (plot < 1 || plot > 6) continue;
    s.plot_num[i] = plot;
    ++s.number[plot - 1];
    const state::SignalEntry* e = config::EntryOf(cfg, item);
    std::string& t = titles[plot - 1];
    t += config::CutAtMark(item.text);
    t += ",";
    // The unit is added in modes up to kModeH100 and needs a catalogue entry; without it the title
    // part is the name and a comma.
    if (e != nullptr && s.as_param.mode <= config::kModeH100) t += e->unit;
    t += "  ";
  }
  const int graph = s.panels.panelGraph;
  for (int plot = 1; plot <= 6; ++plot) {
    const int chart = res::graph::Chart(plot);
    // Curves and titles of an earlier session are no part of this one.
    ui.ClearStrip(graph, chart);
    if (s.number[plot - 1] != 0) {
      ui.SetAttr(graph, chart, ui::Attr::Label, titles[plot - 1].substr(0, 100));
      ui.SetAttr(graph, chart, ui::Attr::YLabel, std::string("Y scaling - automatic"));
      ui.SetAttr(graph, chart, ui::Attr::Dimmed, 0);
    } else {
      ui.SetAttr(graph, chart, ui::Attr::Label, res::graph::ChartLabel(plot));
      ui.SetAttr(graph, chart, ui::Attr::Dimmed, 1);
    }
  }
}

void WriteTableHeader(ui::Ui& ui, state::State& s) {
  std::string line;
  auto column = [&](std::string_view text) {
    line += text;
    // "Date" gets 11 spaces to fill its 15 characters. A longer name is not cut and pushes the
    // columns after it to the right.
    if (text.size() < 15) line.append(15 - text.size(), ' ');
  };
  column("Date");
  column("Time");
  for (const state::SignalItem& item : s.config.signals.items) column(config::CutAtMark(item.text));
  ui.InsertLine(s.panels.panelHandle, mp::kDataTable, 0, line);
}

void CreateFirstLogFile(ui::Ui& ui, state::State& s) {
  // The claimed name is kept in the state for the run. No step below is tested by itself; the file
  // object goes to ReportLogFailure after the close, and the session start continues either way.
  s.first_log_file = ClaimLogFileName(s, LogBase(s.as_param.file_name), s.global_counter);
  LogFile file;
  file.Create(s.first_log_file);
  file.Write(HeaderLine(s.as_param, s.config.signals));
  // The run reads the header back from the file.
  file.Close();
  ReportLogFailure(ui, s, file);
}

}  // namespace

// The cycle in milliseconds plus a margin of 500: 0.25 s gives 750. The fraction is dropped, so
// 0.7f, stored slightly below 0.7, gives 699 + 500 = 1199.
int SessionTimeoutMs(float cycle) { return static_cast<int>(1000.0 * cycle) + 500; }

int InitSession(ui::Ui& ui, state::State& s, int sampling, int step) {
  state::AsParam& a = s.as_param;
  state::ConfigState& cfg = s.config;
  ExtractVersionFromTitle(ui, &a.version, s.panels.panelHandle);

  s.number0 = static_cast<int>(cfg.signals.items.size());
  s.numbytes = s.number0;
  s.item_num.assign(s.number0, 1);
  s.long_flag.assign(s.number0, 0);
  bool integration = false;
  for (int i = 0; i < s.number0; ++i) {
    const state::SignalEntry* e = config::EntryOf(cfg, cfg.signals.items[i]);
    if (e == nullptr) continue;
    s.long_flag[i] = e->as_integer;
    integration = integration || e->integration != 0;
    if (a.mode == config::kModeFlicker && e->array32 != 0) {
      s.item_num[i] = 32;
      s.numbytes += 31;
      s.hwelle = 1;
    }
  }
  if (a.mode == config::kModeFlicker) s.numbytes += 1;
  if (a.mode >= config::kModeCE && a.mode <= config::kModeH100) cfg.meas_param0.cycle = 1.0f;
  if (a.mode == config::kModeNormal && integration) a.needs_start = 1;

  const state::Panels& p = s.panels;
  if (s.iface.if_type == state::kIfLogger) {
    if (s.number0 == 0 && !sampling)
      ui.MessagePopup("Error", "No signal chosen");
    else if (logger::TransferProject(ui, s, sampling) == 0)
      ApplyProgramState(ui, s, 0);
    s.item_num.clear();
    s.long_flag.clear();
    return -1;
  }
  ui.SetMenuAttr(p.menuHandle, m::kStart, ui::MenuAttr::Label,
                 std::string(step ? "Step" : "Measure"));
  ui.SetAttr(p.panelHandle, mp::kDataTable, ui::Attr::Label, std::string("Data received"));
  if (s.number0 == 0 && !sampling) return -1;
  if (a.data_file == 0) OfferLogFile(ui, s, false);

  DimMenuItem(ui, s, m::kConfigMenu, true);
  DimMenuItem(ui, s, m::kInitVaro, true);
  DimMenuItem(ui, s, m::kContinuous, true);
  DimMenuItem(ui, s, m::kStep, true);
  if (s.VAROX_open.load() == 0) {
    if (int rc = SetUpAnalyzer(ui, s); rc < 0) return rc;
  }
  DimMenuItem(ui, s, m::kInitVaro, false);
  if (a.data_file == 1) s.note_open = 0;
  // A new session is a new burst of write failures, and the lamp shows its saving.
  s.log_failure_told = false;
  ShowSavingChoice(ui, s);
  if (sampling || a.value_trigger == 1) {
    if (int rc = scope::PrepareScope(ui, s, sampling); rc < 0) return rc;
  }
  ui.ResetTextBox(p.panelHandle, mp::kDataTable, "");
  if (sampling) return 0;

  PreparePlots(ui, s);
  s.graph_buf.With([](auto& buf) { buf.clear(); });
  WriteTableHeader(ui, s);
  if (a.data_file == 1) CreateFirstLogFile(ui, s);
  return 0;
}

int InitVAROSession(ui::Ui& ui, state::State& s) {
  const state::Panels& p = s.panels;
  ui.SetAttr(p.panelHandle, mp::kSpectrumTable, ui::Attr::Visible, 0);
  const int sampling = MenuChecked(ui, s, m::kSampling) ? 1 : 0;
  const int step = MenuChecked(ui, s, m::kStep) ? 1 : 0;
  // Cleared before InitSession, which sets it to 1 for a flicker array signal and does not reset
  // it otherwise.
  s.hwelle = 0;
  s.as_param.sampling_on = sampling;
  s.as_param.step_on = step;
  int trigger = 0, above = 0;
  double level = 0;
  ui.GetInt(p.panelHandle, mp::kTrigger, &trigger);
  ui.GetInt(p.panelHandle, mp::kTriggerAbove, &above);
  ui.GetDouble(p.panelHandle, mp::kTriggerLevel, &level);
  // The trigger choices have to be stored before InitSession, which reads value_trigger to decide
  // about the scope.
  s.as_param.value_trigger = trigger;
  s.as_param.trigger_above = above;
  s.as_param.trigger_level = static_cast<float>(level);
  const int rc = InitSession(ui, s, sampling, step);
  if (rc < 0) return rc;
  ApplyProgramState(ui, s, 2);
  // The retrieval opens for sampling without step, or whenever the trigger is on. A continuous run
  // with trigger 0 returns here; sampling 1, step 0 and trigger 0 goes on.
  if ((step || !sampling) && !trigger) return 0;
  scope::ShowRetrieval(ui, s, trigger);
  return 0;
}

void cbInitVARO(ui::Ui& ui, state::State& s) {
  if (s.as_param.data_file == 0) OfferLogFile(ui, s, true);
  // The result is not used: a failure inside SetUpAnalyzer has already been shown and cleaned up
  // by Fail.
  InitVAROSession(ui, s);
}

}  // namespace measure
