/*
 * Starts a measurement, carries it through and ends it. StartMeasure either hands over to
 * sampling, or sends the query and then reads one reply itself (step mode) or schedules
 * DataAquisition1 as the worker for a continuous run. The worker loops while VAROX_open and
 * VAROX_start are both 1, passing replies to ReplyReader and rows to RunLog, and posts the session
 * close to the UI thread when the run ends by itself. Meanwhile cbTimer redraws the charts from a
 * copy of the plot buffer. The remaining callbacks keep the panel's mode, limit and timer controls
 * consistent with one another.
 */
#include "measure/run.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "config/catalogue.h"
#include "config/signal_list.h"
#include "measure/log_files.h"
#include "measure/program_state.h"
#include "measure/reply.h"
#include "measure/session_close.h"
#include "measure/session_menu.h"
#include "resources/quenda_uir.h"
#include "scope/sampling_run.h"

namespace measure {
namespace {

namespace mp = res::main_panel;
namespace m = res::menu;

// Reads packed decimal, one digit per four bits from the lowest up: 0x2024 gives 4 + 2*10 + 0*100
// + 2*1000 = 2024.
int Bcd(std::uint32_t v) {
  int out = 0, scale = 1;
  for (; v != 0; v >>= 4, scale *= 10) out += static_cast<int>(v & 15) * scale;
  return out;
}

// A nonzero mark on one item is enough; StartMeasure then shows the graph panel and cbTimer draws.
bool AnyPlotted(const state::State& s) {
  for (const state::SignalItem& item : s.config.signals.items)
    if (config::MarkOf(item.text) != 0) return true;
  return false;
}

/// The continuous run's log file and the line and file counters of continuation files.
class RunLog {
 public:
  // With data_file other than 1 nothing is opened and the members stay at their defaults. `a` is
  // held by reference, so it must outlive this object. base_ has to be set before NumberOf, which
  // uses its length to find the number in the first file's name.
  RunLog(ui::Ui& ui, state::State& s, const state::AsParam& a) : ui_(ui), s_(s), a_(a), popups_(ui, true) {
    if (a.data_file != 1) return;
    base_ = LogBase(a.file_name);
    const std::string& first = s.first_log_file;
    ui.SetValue(s.panels.panelHandle, mp::kFileName, first);
    file_.OpenAfterHeader(first, &header_);
    number_ = NumberOf(first);
  }
  LogFile* file() { return a_.data_file == 1 ? &file_ : nullptr; }

  /// Before a reading: counts the lines the previous reading wrote and starts a
  /// continuation file when due.
  void BeforeReading(int lines_written) {
    // The first call is made before anything was read, so the caller's count is replaced by 1.
    // With lines_per_file 10, line_ is 1 before row 1 and reaches 10 before row 10, which opens
    // the second file: the first holds 9 rows, the next one rows 10 to 19.
    if (first_) lines_written = 1;
    first_ = false;
    // Returning on zero lines matters just after a change of file: line_ is then still 0 and
    // index_ is not, so a reading that logged no row would otherwise start yet another file.
    if (a_.data_file != 1 || lines_written == 0) return;
    line_ += lines_written;
    // One flicker reading can add 32 lines, so the limit may be overshot rather than met. The
    // count restarts at 0 without carrying the excess, and a reading's lines stay together in one
    // file.
    if (a_.lines_per_file > 0 && line_ >= a_.lines_per_file) {
      line_ = 0;
      ++index_;
    }
    if (line_ != 0 || index_ == 0) return;
    // The old file is closed, and its late failures reported, before file_ is reused for the next
    // name.
    Close();
    // The search for a name starts one above the last number, and number_ is updated for the
    // following change.
    const std::string name = ClaimLogFileName(s_, base_, number_ + 1, &number_);
    file_.Create(name);
    ui_.SetValue(s_.panels.panelHandle, mp::kFileName, name);
    if (a_.header_line == 1) file_.Write(header_);
    ReportLogFailure(popups_, s_, file_);
  }
  /// Writes out the rows still queued; a failure found only now is reported too.
  void Close() {
    file_.Close();
    ReportLogFailure(popups_, s_, file_);
  }

 private:
  // Skips the base name and one separating character, then reads digits up to the first other
  // character. With a base of 3 characters parsing starts at index 4; a name with nothing beyond
  // the separator gives 0.
  int NumberOf(const std::string& name) const {
    const std::size_t at = base_.size() + 1;
    return name.size() > at ? std::atoi(name.c_str() + at) : 0;
  }
  ui::Ui& ui_;
  state::State& s_;
  const state::AsParam& a_;
  const Popups popups_;  // the worker's
  LogFile file_;
  std::string base_, header_;
  int line_ = 0, index_ = 0, number_ = 0;
  // The first file's count takes one line before the first reading: it holds one data
  // line fewer than each continuation file.
  bool first_ = true;
};

void DisplayDate(ui::Ui& ui, int panel, int control, const std::tm& tm) {
  char text[32];
  std::snprintf(text, sizeof text, "%i/%i/%i", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  ui.SetValue(panel, control, std::string(text));
}

// Carries the added seconds into minutes and hours: 10:59:50 plus 20 gives second 70, then minute
// 60, and is shown as 11:0:10, without leading zeros.
void DisplayTime(ui::Ui& ui, int panel, int control, const std::tm& now, int plus) {
  int sec = now.tm_sec + plus, min = now.tm_min, hour = now.tm_hour;
  min += sec / 60;
  sec %= 60;
  hour += min / 60;
  min %= 60;
  char text[32];
  std::snprintf(text, sizeof text, "%i:%i:%i", hour, min, sec);
  ui.SetValue(panel, control, std::string(text));
}

}  // namespace

// The header queries come in the order of RunRecord's fields, ahead of the item list. Continuous
// mode takes ACTN whatever copy_mode is; step mode takes COPY when copy_mode is 1 and INIM
// otherwise. Flicker mode asks for FSTA? last.
std::string AcquisitionQuery(int step, int copy_mode, int mode, const std::string& list) {
  const char* prefix = !step          ? "ACTN;DATE?;TIME?;CYCR?;KEY?;"
                       : copy_mode == 1 ? "COPY;DATE?;TIME?;CYCR?;KEY?;"
                                        : "INIM;DATE?;TIME?;CYCR?;KEY?;";
  return prefix + list + (mode == config::kModeFlicker ? ";FSTA?\n" : "\n");
}

// Whole microseconds keep rounding errors from building up over a long run: a float 0.15 becomes
// exactly 150000.
std::int64_t CycleMicros(float cycle) { return std::llround(static_cast<double>(cycle) * 1e6); }

// Works in 64 bits because short durations already exceed 32: 1:02:03 is 3723 s, or 3723000000
// microseconds.
std::int64_t DurationMicros(int hours, int minutes, int seconds) {
  return (static_cast<std::int64_t>(hours) * 3600 + minutes * 60LL + seconds) * 1000000;
}

// Packs the fields as decimal digits, so 5 March 2024 14:07:09 becomes 20240305140709. Such
// numbers order correctly, but their difference is not a length of time.
std::int64_t InstantOf(int year, int month, int day, int hour, int minute, int second) {
  return ((static_cast<std::int64_t>(year) * 100 + month) * 100 + day) * 1000000 +
         hour * 10000LL + minute * 100LL + second;
}

// The date word holds a four-digit year, month and day, the time word hour, minute and second, all
// packed decimal: 0x20240305 and 0x14070900 mean 5 March 2024 14:07:09. The lowest byte of the
// time is ignored.
std::int64_t InstantOfWords(std::uint32_t date, std::uint32_t time) {
  return InstantOf(Bcd(date >> 16), Bcd((date >> 8) & 0xFF), Bcd(date & 0xFF), Bcd(time >> 24),
                   Bcd((time >> 16) & 0xFF), Bcd((time >> 8) & 0xFF));
}

// Both comparisons are strict, so a reading stamped exactly at the stop time does not end the run.
// A stop set earlier than the start takes effect once the start has passed.
bool PastStop(const state::AsParam& a, std::uint32_t date, std::uint32_t time) {
  const std::int64_t t = InstantOfWords(date, time);
  const std::int64_t start =
      InstantOf(a.start_year, a.start_month, a.start_day, a.start_hour, a.start_min, a.start_sec);
  const std::int64_t stop =
      InstantOf(a.stop_year, a.stop_month, a.stop_day, a.stop_hour, a.stop_min, a.stop_sec);
  return t > start && t > stop;
}

// Returns 1 when the run ended by itself and its close was posted, 0 when a cleared flag ended the
// loop; in that case no close is posted here.
int DataAquisition1(ui::Ui& ui, state::State& s, const state::AsParam& a,
                    std::shared_ptr<const int> run_id) {
  // Room for the four header words ahead of the item values, as ReadAndPlaceData requires.
  std::vector<double> values(static_cast<std::size_t>(s.numbytes) + 4, 0.0);
  RunLog log(ui, s, a);
  ReplyReader reader(ui, s, a, true);
  RunRecord record;
  std::int64_t elapsed = 0;
  const std::int64_t limit = DurationMicros(a.dur_hour, a.dur_min, a.dur_sec);
  bool key_window = false;
  int key_passes = 0;
  int previous = 0;
  bool ended = false;
  while (s.VAROX_open.load() == 1 && s.VAROX_start.load() == 1) {
    // Passes are counted at the top of the loop, so gated-out and captured readings also use up
    // the window.
    if (key_window && ++key_passes >= kKeyWindowPasses) key_window = false;
    // The finishing flicker reading was handled in full on the previous pass; ending here avoids
    // waiting for another reply.
    if (a.mode == config::kModeFlicker && previous == kFlickerFinished) {
      ended = true;
      break;
    }
    log.BeforeReading(reader.lines_logged());
    const int rc = reader.ReadAndPlaceData(values.data(), &record, log.file());
    previous = rc;
    // Gated-out readings skip the checks below, so their cycles do not count towards the duration
    // limit.
    if (rc == kGatedOut) continue;
    // A reading that fired a capture is not logged, but its cycle was measured: a run
    // limited by duration must end even when every reading fires.
    if (rc == kCaptured) {
      elapsed += CycleMicros(record.cycle);
      if (a.duration_limited == 1 && limit <= elapsed) {
        ended = true;
        break;
      }
      continue;
    }
    // One stop key merely opens the window; a second one seen before the window runs out ends the
    // run. kRowNotDue is positive and reaches this point, so keys work between rows too.
    if (record.key == kStopKey) {
      if (key_window) {
        ended = true;
        break;
      }
      key_window = true;
      key_passes = 0;
    }
    if (rc < 0) {
      ended = true;
      break;
    }
    // The limits are tested after the reading was placed, so the reading that reaches a limit is
    // still part of the run.
    elapsed += CycleMicros(record.cycle);
    if (a.duration_limited == 1 && limit <= elapsed) {
      ended = true;
      break;
    }
    if (a.date_limited == 1 && PastStop(a, record.date, record.time)) {
      ended = true;
      break;
    }
  }
  // Every row received is in the file before the session closes, whatever ended the run.
  log.Close();
  if (!ended) return 0;
  s.VAROX_start = 0;
  // The close touches the tables the timer reads, so it runs on the UI thread.
  // `run_id` is filled on the UI thread before it runs anything posted; an operator
  // close that came first has released the id, and then nothing is left to do.
  ui.Post([&ui, &s, run_id] {
    if (run_id && *run_id != 0 && s.functionID == *run_id) CloseVAROSession(ui, s, 1);
  });
  return 1;
}

// Returns -1 when sampling or the START command fails. 0 covers a started run but also the
// failures that closed the session, so it is no proof that a run is going.
int StartMeasure(ui::Ui& ui, state::State& s) {
  if (s.VAROX_open.load() != 1) return 0;
  const state::Panels& p = s.panels;
  ui.SetAttr(p.panelHandle, mp::kTimer, ui::Attr::TimerEnabled, 1);
  s.sample = MenuChecked(ui, s, m::kSampling) ? 1 : 0;
  const int step = MenuChecked(ui, s, m::kStep) ? 1 : 0;
  if (s.sample == 1) {
    if (scope::StartSampling(ui, s, step) < 0) return -1;
    ApplyProgramState(ui, s, 3);
    return 0;
  }
  if (!step) DimMenuItem(ui, s, m::kStart, true);
  std::string list;
  ui.GetString(p.panelHandle, mp::kCommandLine, &list);
  driver::ortellVAROX& d = *s.varox;
  state::AsParam& a = s.as_param;
  if (a.mode == config::kModeFlicker || a.needs_start == 1) {
    // Waits for the reply to *OPC? so that the query below is not sent before START has completed.
    if (d.VAROX_writeCmdwithOPCwaitB(s.id, "START;*OPC?\n") < 0) {
      ui.SetValue(p.panelHandle, mp::kConnectionLed, 0);
      ui.MessagePopup("Error", "Unable to set command: START");
      return -1;
    }
  }
  if (AnyPlotted(s)) ui.DisplayPanel(p.panelGraph);
  const std::string query = AcquisitionQuery(step, a.copy_mode, a.mode, list);
  if (d.VAROX_writeInstrData(s.id, query.c_str()) < 0) {
    ui.SetValue(p.panelHandle, mp::kConnectionLed, 0);
    CloseVAROSession(ui, s, 0);
    ShowErrorPanel(ui, s, "Unable to send the acquisition query");
    return 0;
  }
  for (int i = 0; i < s.number0 && i < static_cast<int>(s.config.signals.items.size()); ++i) {
    const state::SignalEntry* e = config::EntryOf(s.config, s.config.signals.items[i]);
    s.long_flag[i] = e != nullptr ? e->as_integer : 0;
  }
  d.VAROX_setTimeout(s.id, 5500);
  s.listbuf.assign(0, '\0');
  s.listbuf.reserve(20 * static_cast<std::size_t>(s.number0) + 30);
  s.buf_l.clear();

  if (step) {
    LogFile file;
    if (a.data_file == 1) file.Append(a.file_name);
    std::vector<double> values(static_cast<std::size_t>(s.numbytes) + 4, 0.0);
    RunRecord record;
    ReplyReader reader(ui, s, a);
    const int rc = reader.ReadAndPlaceData(values.data(), &record, a.data_file == 1 ? &file : nullptr);
    // Rows are queued, so a write failure may surface only on closing; the report therefore comes
    // after it.
    file.Close();
    ReportLogFailure(ui, s, file);
    if (rc < 0) {
      s.VAROX_start = 0;
      ui.MessagePopup("Error", "No return data\nError " + std::to_string(rc));
      CloseVAROSession(ui, s, 0);
      return 0;
    }
  } else {
    // The query has to be sent first: CONT ON then makes the instrument repeat its reply without
    // being asked again.
    if (d.VAROX_writeInstrData(s.id, "CONT ON\n") < 0) {
      ui.SetValue(p.panelHandle, mp::kConnectionLed, 0);
      ShowErrorPanel(ui, s, "Unable to set command: CONT ON");
      CloseVAROSession(ui, s, 0);
      return 0;
    }
    auto run_id = std::make_shared<int>(0);
    // Set before the worker starts, so that a close posted at once sees a running run.
    s.VAROX_start = 1;
    // The worker captures `a` by value, so later edits of s.as_param do not reach the run, while
    // `ui` and `s` are shared and must outlive it.
    s.functionID = ui.ScheduleFunction(
        [&ui, &s, a, run_id] { return DataAquisition1(ui, s, a, run_id); });
    *run_id = s.functionID;
  }
  ApplyProgramState(ui, s, 3);
  return 0;
}

void cbStart(ui::Ui& ui, state::State& s) { StartMeasure(ui, s); }

int cbTimer(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event != ui::Event::TimerTick) return 0;
  if (s.sample == 1) {
    if (scope::SamplingTick(ui, s, LogBase(s.as_param.file_name)) == scope::kTickCloseSession)
      CloseVAROSession(ui, s, 0);
    return 0;
  }
  if (!AnyPlotted(s) || s.VAROX_open.load() != 1 || s.VAROX_start.load() != 1) return 0;
  // Copies the buffer inside With, so the drawing below works on a stable snapshot while the
  // worker goes on adding rows.
  const std::deque<std::vector<double>> rows = s.graph_buf.With([](const auto& b) { return b; });
  if (rows.size() < 2) return 0;
  const state::DateTimeText last = s.last_row.With([](const state::DateTimeText& t) { return t; });
  const int graph = s.panels.panelGraph;
  for (int plot = 1; plot <= 6; ++plot) {
    if (plot > static_cast<int>(s.number.size()) || s.number[plot - 1] == 0) continue;
    const int chart = res::graph::Chart(plot);
    ui.ClearStrip(graph, chart);
    ui.SetAttr(graph, chart, ui::Attr::XLabel, last.date_fin + " " + last.time_fin);
    std::vector<int> items;
    for (int i = 0; i < static_cast<int>(s.plot_num.size()); ++i)
      if (s.plot_num[i] == plot) items.push_back(i);
    ui.SetAttr(graph, chart, ui::Attr::TraceCount, static_cast<int>(items.size()));
    std::vector<double> points;
    points.reserve(rows.size() * items.size());
    // Points are interleaved row by row, matching the trace count set above: items 0 and 2 over
    // two rows give r0[0], r0[2], r1[0], r1[2]. A row too short for an item contributes 0.0, which
    // keeps the traces aligned.
    for (const std::vector<double>& row : rows)
      for (int i : items) points.push_back(i < static_cast<int>(row.size()) ? row[i] : 0.0);
    ui.PlotStrip(graph, chart, points);
  }
  return 0;
}

// `step` is 0 for continuous and 1 for step mode; menu marks, toolbar buttons and the retrieve and
// confirm controls are set as opposites.
void ChangeOperationalMode(ui::Ui& ui, state::State& s, int step) {
  const state::Panels& p = s.panels;
  ui.SetMenuAttr(p.menuHandle, m::kContinuous, ui::MenuAttr::Checked, step == 0 ? 1 : 0);
  ui.SetMenuAttr(p.menuHandle, m::kStep, ui::MenuAttr::Checked, step == 1 ? 1 : 0);
  ui.SetToolItemOn(p.gToolbar, 12, step == 0);
  ui.SetToolItemOn(p.gToolbar, 13, step == 1);
  ui.SetAttr(p.panelHandle, mp::kTimer, ui::Attr::TimerEnabled, step == 0 ? 1 : 0);
  s.trans_mode = step;
  ui.SetAttr(p.panelDAvail, res::davail::kRetrieve, ui::Attr::Visible, step == 1 ? 1 : 0);
  ui.SetAttr(p.panelDAvail, res::davail::kConfirm, ui::Attr::Visible, step == 0 ? 1 : 0);
  ui.SetAttr(p.panelHandle, mp::kTrigger, ui::Attr::Visible, step == 0 ? 1 : 0);
  // Step mode hides the trigger switch, so it is also turned off and its callback called, lest a
  // hidden trigger stay on.
  if (step == 1) {
    ui.SetValue(p.panelHandle, mp::kTrigger, 0);
    ui.CallCtrlCallback(p.panelHandle, mp::kTrigger, ui::Event::ValueChanged, 0, 0);
  }
}

void cbContiniousMode(ui::Ui& ui, state::State& s) { ChangeOperationalMode(ui, s, 0); }
void cbStepMode(ui::Ui& ui, state::State& s) { ChangeOperationalMode(ui, s, 1); }

int cbRepeatRate(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  double seconds = 0;
  ui.GetDouble(panel, control, &seconds);
  ui.SetAttr(s.panels.panelHandle, mp::kTimer, ui::Attr::TimerInterval, seconds);
  return 0;
}

// A duration limit and a date limit exclude each other. The date switch is cleared before its
// callback is called, so a handler that reads it finds it off and the two do not keep switching
// each other.
int cbAutostop(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  namespace ss = res::start_stop;
  int on = 0;
  ui.GetInt(panel, control, &on);
  if (on) {
    ui.SetValue(panel, ss::kDateSwitch, 0);
    ui.CallCtrlCallback(panel, ss::kDateSwitch, ui::Event::Commit, 0, 0);
  }
  ui.SetAttr(panel, ss::kDuration, ui::Attr::Dimmed, on ? 0 : 1);
  // Resets the duration on any commit, on or off, discarding what was entered before.
  ui.SetValue(panel, ss::kDuration, std::string("00:00:10"));
  return 0;
}

int cbFlagStartStop(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  namespace ss = res::start_stop;
  int on = 0;
  ui.GetInt(panel, control, &on);
  if (on) {
    ui.SetValue(panel, ss::kDurationSwitch, 0);
    ui.CallCtrlCallback(panel, ss::kDurationSwitch, ui::Event::Commit, 0, 0);
  }
  ui.SetAttrOnList(panel, {ss::kStartDate, ss::kStartTime, ss::kStopDate, ss::kStopTime},
                   ui::Attr::Dimmed, on ? 0 : 1);
  // to_time_t accepts just the system clock's own resolution, hence the cast.
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(ui.clock().WallNow()));
  std::tm now{};
  localtime_r(&t, &now);
  DisplayDate(ui, panel, ss::kStartDate, now);
  DisplayDate(ui, panel, ss::kStopDate, now);
  // Proposes a start 20 s and a stop 40 s from now, a window of 20 s, and overwrites earlier
  // entries even when the switch goes off.
  DisplayTime(ui, panel, ss::kStartTime, now, 20);
  DisplayTime(ui, panel, ss::kStopTime, now, 40);
  return 0;
}

// The two lamps are complementary: a nonzero `received` turns the waiting one off, zero turns it
// on.
void SetStatusSamples(ui::Ui& ui, state::State& s, int received) {
  ui.SetValue(s.panels.panelHandle, mp::kReceivedLed, received);
  ui.SetValue(s.panels.panelHandle, mp::kWaitingLed, received ? 0 : 1);
}

}  // namespace measure
