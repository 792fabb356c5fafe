// Captures through the real layers against the simulated VARO4 on a fake clock: the
// run's timer captures with their samples files, a step capture with the operator's
// retrieval, transient searches that trigger or are interrupted, refused windows and a
// transfer that is cut short or cancelled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <regex>

#include "app/sampling.h"
#include "config/catalogue.h"
#include "measure/log_files.h"
#include "measure/run.h"
#include "measure/session_close.h"
#include "measure/session_init.h"
#include "resources/quenda_uir.h"
#include "scope/capture.h"
#include "scope/retrieval.h"
#include "scope/transfer.h"
#include "shell/ui/headless.h"
#include "sim/analyzer.h"
#include "tests/measure_run/run_fixture.h"
#include "tests/scope/cancel_on_progress.h"
#include "tests/scope/step_answers.h"
#include "tests/support/case_name.h"
#include "visa/visa_config.h"

namespace {

namespace fs = std::filesystem;
namespace d = res::davail;
using run_test::Lines;

// The samples file writes its numbers with a decimal comma and the spectrum table with a point, so
// the caller chooses. With `comma` set, -0.002 becomes "-2.000000e-03" and then "-2,000000e-03";
// the exponent has no point to replace.
std::string Sci(double v, bool comma) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6e", v);
  std::string s = text;
  if (comma)
    for (char& c : s)
      if (c == '.') c = ',';
  return s;
}

// The tests drive this fixture in a fixed order: `Init` opens the session, `Window` fills the
// dialog fields, a capture fills `state.retrieval.held`, and the retrieve button's callback then
// fills `state.retrieval.items` and writes the samples file.
class ScopeFlow : public run_test::InProcessRun {
 protected:
  ScopeFlow() : InProcessRun("quenda_scope") {}

  void SetUp() override {
    InProcessRun::SetUp();
    // A failed ASSERT in the base class returns only from the base `SetUp`, so the failure is
    // checked for here before the menu state is changed.
    ASSERT_FALSE(HasFatalFailure());
    app::ChangeSampleMode(ui, state);  // sampling on
    ASSERT_EQ(state.sample, 1);
  }
  // The rate must be positive because the checks turn sample numbers into seconds by dividing by
  // it.
  void Init() {
    OpenSession();
    ASSERT_GT(state.extended.scope_rate, 0.0f);
  }
  /// The group A window in seconds (the dialog keeps it across captures).
  void Window(double start, double stop) {
    // The limits are widened before the values are set, so that the window a test asks for lies
    // inside the fields' range, negative times included.
    const int p = state.panels.panelDAvail;
    ui.SetAttr(p, d::kStartA, ui::Attr::Min, -1e9);
    ui.SetAttr(p, d::kStartA, ui::Attr::Max, 1e9);
    ui.SetAttr(p, d::kStopA, ui::Attr::Min, -1e9);
    ui.SetAttr(p, d::kStopA, ui::Attr::Max, 1e9);
    ui.SetValue(p, d::kStartA, start);
    ui.SetValue(p, d::kStopA, stop);
  }
  // Walks the whole list so that signals ticked earlier are unticked as well. The index is the
  // position in the list: 1 is the voltage, which comes back as item "u1".
  void OnlySignal(int index) {
    int n = 0;
    ui.ItemCount(state.panels.panelDAvail, d::kSignalList, &n);
    for (int i = 0; i < n; ++i) ui.CheckItem(state.panels.panelDAvail, d::kSignalList, i, i == index);
  }
  /// The samples file's rows against the retrieval, formatted independently.
  void ExpectSamplesFile(const fs::path& file) {
    // Rebuilds each expected row from the retrieval's own samples and compares it as text. The
    // cells are joined with ";", so the separator in `as_param` has to match.
    const std::vector<std::string> lines = Lines(file);
    ASSERT_GE(lines.size(), 2u) << file;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Waveforms received\. Date \d\d-\d\d-\d{4}, )"
                                                      R"(Time \d\d:\d\d:\d\d, Sampling frequency \d+ Hz)")))
        << lines[0];
    const state::Retrieval& r = state.retrieval;
    ASSERT_FALSE(r.items.empty());
    // The first item's window gives the rows for all columns, which holds here because the items
    // come from the one group A window.
    const state::SampleWindow w = r.items[0].window;
    // The date line is there in either case; the line with the column names comes only with
    // `header_line` at 1. `head` is therefore also the index of the first data row.
    const std::size_t head = state.as_param.header_line == 1 ? 2 : 1;
    if (head == 2) {
      std::string names = "Time, s";
      for (const state::PlotItem& item : r.items) names += ";" + item.label;
      EXPECT_EQ(lines[1], names);
    }
    // Both ends of a window belong to it. At 100000 Hz, -0.002 s to 0.003 s would be samples -200
    // to 300: 501 rows, and 503 lines with both header lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(w.count()) + head);
    const double rate = state.extended.scope_rate;
    for (std::int64_t p = w.start; p <= w.stop; ++p) {
      // Sample number 0 lies at time zero, so samples before it get a negative time.
      std::string expect = Sci(p / rate, true);
      // The items share one array, `psamples`. An item's samples begin at its `offset`, and the
      // window's first sample is element 0 from there, hence the subtraction of `w.start`.
      for (const state::PlotItem& item : r.items)
        expect += ";" + Sci(r.psamples[item.offset + p - w.start], true);
      EXPECT_EQ(lines[p - w.start + head], expect);
    }
  }
};

TEST_F(ScopeFlow, TimerCapturesWriteNumberedSamplesFilesAndReleaseTheAnalyzer) {
  state.as_param.separator = ';';
  Init();
  // Set before the run starts, because a timer capture retrieves with whatever the dialog holds
  // and no operator steps in.
  Window(-0.002, 0.003);
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  RunFor(16);  // a tick after 15 s
  EXPECT_EQ(state.capture_counter, 1);
  ExpectSamplesFile(dir / "run_0.txt");
  // The clock now stands at 31 s, just past the second tick at 30 s. A third would be due at 45 s,
  // so there must be no run_2.txt yet.
  RunFor(15);
  EXPECT_EQ(state.capture_counter, 2);
  ExpectSamplesFile(dir / "run_1.txt");
  EXPECT_FALSE(fs::exists(dir / "run_2.txt"));
  const state::Retrieval& r = state.retrieval;
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(r.items[0].label, "i1");
  EXPECT_EQ(r.items[1].label, "u1");
  EXPECT_EQ(r.items[2].label, "p1");
  // The data table lists the same rows under its header.
  std::string header;
  ui.GetLine(state.panels.panelHandle, res::main_panel::kDataTable, 0, &header);
  // Each heading is padded with blanks to 15 characters, the last one included.
  EXPECT_EQ(header, "Time, s        i1             u1             p1             ");
  // Released: a reading query would find a running memory again.
  EXPECT_NE(analyzer->Remote(), sim::RemoteState::Remote);
  // The view shows the first item as a waveform of its samples.
  const auto graph = ui.ViewControl(state.panels.panelView, res::view::kGraph);
  ASSERT_TRUE(graph && graph->plots.size() == 1);
  EXPECT_EQ(graph->plots[0].y.size(), static_cast<std::size_t>(r.items[0].window.count()));
  EXPECT_EQ(graph->plots[0].colour, 0xFF0000);
}

// `StartMeasure` returns only after the operator has retrieved the samples, so every answer and
// click has to be queued before it is called.
TEST_F(ScopeFlow, StepCaptureWaitsForTheOperatorsRetrievalAndItsFileName) {
  measure::ChangeOperationalMode(ui, state, 1);
  state.as_param.data_file = 0;
  // No log file for the session: the samples file is asked for at the retrieval.
  op.ExpectFile(measure::kLogChooserTitle, 0);
  Init();
  const fs::path chosen = dir / "operator.txt";
  scope_test::AnswerStepRetrieval(op, chosen.string());
  // Posted rather than called: the click must arrive while the step is waiting, and the event loop
  // inside `StartMeasure` is what runs it.
  ui.Post([&] {
    Window(-0.001, 0.001);
    OnlySignal(1);  // u
    ui.UserClick(state.panels.panelDAvail, d::kRetrieve);
  });
  ASSERT_EQ(measure::StartMeasure(ui, state), 0);
  ASSERT_EQ(state.retrieval.items.size(), 1u);
  EXPECT_EQ(state.retrieval.items[0].label, "u1");
  ExpectSamplesFile(chosen);
  EXPECT_EQ(state.as_param.data_file, 0) << "each step asks for its own file";
  EXPECT_TRUE(ui.ViewPanel(state.panels.panelView)->visible);
}

TEST_F(ScopeFlow, WindowsTheAnalyzerDoesNotHoldAreRefused) {
  Init();
  state.VAROX_start = 1;
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  const state::SampleWindow held = state.retrieval.held[0];
  ASSERT_LT(held.start, held.stop);
  const double rate = state.extended.scope_rate;
  // Equal ends are refused, not just reversed ones: the stop has to be greater than the start.
  Window(0.001, 0.001);
  // The expected message is queued ahead of the callback, because the popup is answered while the
  // callback is still running.
  op.ExpectMessage("GROUP A", "Select a bigger <stop> then <start> value!");
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), -1);
  // The start is an ordinary one, but the stop lies ten samples past the last one held. The
  // request is refused as a whole, not cut down to what is there.
  Window(0, (held.stop + 10) / rate);
  op.ExpectMessage("GROUP A", "The VARO holds the samples from", ui::Match::Substring);
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), -1);
  EXPECT_TRUE(state.retrieval.items.empty());
}

// One capture as `SetFromTill` finds it, and what it should leave in the fields. The sample
// numbers are read at 100000 Hz, so -25000 to 50000 is -0.25 s to 0.5 s.
struct WindowCase {
  const char* name;
  int mode;
  float rec, pre;                  // transient recording time and pre-trigger share
  std::int32_t slots[2];           // the capture record's group A window
  std::int32_t held[2];            // what the analyzer reported holding
  double typed[2];                 // the fields before the capture
  double start, stop;              // the fields after it
  const char* tip;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// `ScopeFlow` is a plain fixture, so the parameter comes in through `WithParamInterface` as a
// second base.
class RetrievalWindow : public ScopeFlow, public ::testing::WithParamInterface<WindowCase> {};

// No session is opened: the state a capture would leave is filled in by hand, and `SetFromTill` is
// tested alone.
TEST_P(RetrievalWindow, DefaultsToTheWholeWindowHeldAndShowsItsRange) {
  const WindowCase& c = GetParam();
  const int p = state.panels.panelDAvail;
  state.as_param.mode = c.mode;
  state.config.meas_paramTrans.rec = c.rec;
  state.config.meas_paramTrans.pre = c.pre;
  state.extended.scope_rate = 100000;
  state.wbuf.window[0] = c.slots[0], state.wbuf.window[1] = c.slots[1];
  state.retrieval.held[0] = state.retrieval.held[1] = {c.held[0], c.held[1]};
  state.retrieval.held_known = true;
  Window(c.typed[0], c.typed[1]);
  scope::SetFromTill(ui, state);
  double start = 0, stop = 0;
  ui.GetDouble(p, d::kStartA, &start);
  ui.GetDouble(p, d::kStopA, &stop);
  EXPECT_NEAR(start, c.start, 1e-9);
  EXPECT_NEAR(stop, c.stop, 1e-9);
  // Both fields carry the same tip, which gives the full range held even where the window typed in
  // is kept or cut.
  for (int field : {d::kStartA, d::kStopA}) {
    ui::Value tip;
    ui.GetAttr(p, field, ui::Attr::Tooltip, &tip);
    EXPECT_EQ(std::get<std::string>(tip), c.tip);
  }
}

// With -0.25 s to 0.5 s held, typing -0.1 to 0.9 keeps the start and cuts the stop to 0.5, while
// 0.7 to 0.9 has nothing in common with it and gives way to the whole range. In the transient case
// the record's own window is 0 to 0, so the expected -0.0667 s to 0.59998 s can come only from the
// samples -6670 to 59998 held.
INSTANTIATE_TEST_SUITE_P(
    Captures, RetrievalWindow,
    ::testing::Values(
        WindowCase{"untouched fields take the whole window", config::kModeNormal, 0, 0,
                   {-25000, 50000}, {-25000, 50000}, {0, 0}, -0.25, 0.5,
                   "From -0.250000 s to 0.500000 s"},
        WindowCase{"a window inside is kept", config::kModeNormal, 0, 0, {-25000, 50000},
                   {-25000, 50000}, {-0.1, 0.2}, -0.1, 0.2, "From -0.250000 s to 0.500000 s"},
        WindowCase{"a window reaching beyond is cut at the end held", config::kModeNormal, 0, 0,
                   {-25000, 50000}, {-25000, 50000}, {-0.1, 0.9}, -0.1, 0.5,
                   "From -0.250000 s to 0.500000 s"},
        WindowCase{"a window wholly beyond is replaced", config::kModeNormal, 0, 0,
                   {-25000, 50000}, {-25000, 50000}, {0.7, 0.9}, -0.25, 0.5,
                   "From -0.250000 s to 0.500000 s"},
        WindowCase{"a transient recording holds less than its settings", config::kModeTransient,
                   1.0f, 10.0f, {0, 0}, {-6670, 59998}, {0, 0}, -0.0667, 0.59998,
                   "From -0.066700 s to 0.599980 s"}),
    [](const auto& info) { return test_support::CaseWords(info.param.name); });

TEST_F(ScopeFlow, TheWholeWindowHeldIsRetrievedWithoutTouchingTheFields) {
  Init();
  const int p = state.panels.panelDAvail;
  // Zero in both fields stands for a window the operator has not touched, which `SetFromTill`
  // replaces with the whole one.
  ui.SetValue(p, d::kStartA, 0.0);
  ui.SetValue(p, d::kStopA, 0.0);
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  scope::SetFromTill(ui, state);
  OnlySignal(1);
  ASSERT_EQ(ui.CallCtrlCallback(p, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  ASSERT_FALSE(state.retrieval.items.empty());
  const state::SampleWindow held = state.retrieval.held[0], got = state.retrieval.items[0].window;
  // The window goes through seconds and back to sample numbers, which may cost a sample at either
  // end. It must not grow, since the retrieval refuses a window that reaches past what is held.
  EXPECT_GE(got.start, held.start);
  EXPECT_LE(got.stop, held.stop);
  EXPECT_GE(got.count(), held.count() - 2) << "all but the rounding at its ends";
}

TEST_F(ScopeFlow, AShortTransferIsReportedAndOnlyReceivedSamplesAreKept) {
  state.as_param.separator = ';';
  Init();
  Window(-0.002, 0.002);
  ui.SetValue(state.panels.panelHandle, res::main_panel::kFileName, (dir / "short.txt").string());
  // The capture comes before the fault is switched on, so that only the transfer of the samples is
  // cut short.
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  sim::Faults faults;
  faults.short_block = true;
  analyzer->SetFaults(faults);
  op.ExpectMessage("Error", "Unable to read the samples from the VARO", ui::Match::Substring);
  // The callback returns 0 although the error was shown: what did arrive is kept as a usable
  // retrieval.
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  analyzer->SetFaults({});
  std::int64_t received = 0, asked = 0;
  for (const state::PlotItem& item : state.retrieval.items) {
    received += item.received;
    asked += item.window.count();
  }
  EXPECT_LT(received, asked);
  // The array is cut to what arrived, so nothing after the last received sample can be mistaken
  // for data.
  EXPECT_EQ(static_cast<std::int64_t>(state.retrieval.psamples.size()), received);
  // The file holds the received samples alone: no row or cell was made up.
  std::size_t rows = 0;
  // Data rows begin with a time, so with a digit or a minus sign; the header lines begin with
  // "Waveforms" and "Time". The cast is needed because `isdigit` is undefined for negative `char`
  // values.
  for (const std::string& line : Lines(dir / "short.txt")) rows += !line.empty() && (line[0] == '-' || std::isdigit(static_cast<unsigned char>(line[0])));
  EXPECT_EQ(rows, static_cast<std::size_t>(state.retrieval.items.empty() ? 0 : state.retrieval.items[0].received));
  // The session goes on: the next capture and retrieval work.
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  EXPECT_EQ(state.retrieval.items.size(), 3u);
  // This check wants the exact number of lines, so it also shows that the second retrieval
  // replaced the short file instead of adding to it.
  ExpectSamplesFile(dir / "short.txt");
}

TEST_F(ScopeFlow, ACancelledTransferReleasesTheAnalyzerAndTheSessionGoesOn) {
  Init();
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  const state::SampleWindow held = state.retrieval.held[0];
  const double rate = state.extended.scope_rate;
  Window(held.start / rate, held.stop / rate);
  // Three signals of 4 bytes a sample must fill more than two transfer pieces. In a smaller
  // transfer there might be no progress report between pieces at which to cancel.
  ASSERT_GT(3 * 4 * state.retrieval.held[0].count(), 2 * static_cast<std::int64_t>(scope::kTransferPiece));
  const fs::path file = dir / "cancelled.txt";
  ui.SetValue(state.panels.panelHandle, res::main_panel::kFileName, file.string());
  scope_test::CancelOnProgress cancel(ui);
  ui.SetListener(&cancel);
  // A cancel is the operator's choice and not an error, so the callback still returns 0.
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  // The listener is taken off before the next retrieval, which it would otherwise cancel too.
  ui.SetListener(nullptr);
  EXPECT_TRUE(cancel.cancelled);
  EXPECT_TRUE(std::regex_search(cancel.label, std::regex(R"(^\d+ % received)"))) << cancel.label;
  EXPECT_TRUE(state.retrieval.items.empty());
  EXPECT_FALSE(fs::exists(file));
  // Released, and the analyzer answers the next capture and retrieval as before.
  Window(-0.001, 0.001);
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  EXPECT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  EXPECT_EQ(state.retrieval.items.size(), 3u);
  ExpectSamplesFile(file);
}

TEST_F(ScopeFlow, SpectrumOfAChannelWithoutSignalFrequencyIsExplained) {
  Init();
  Window(-0.01, 0.01);
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  ASSERT_EQ(ui.CallCtrlCallback(state.panels.panelDAvail, d::kRetrieve, ui::Event::Commit, 0, 0), 0);
  const int view = state.panels.panelView;
  namespace v = res::view;
  // Channel 1 is given no signal frequency, as without one the length of a period, and so a whole
  // number of periods, cannot be worked out.
  state.freqs[0] = 0.0f;
  ui.SetValue(view, v::kZeroCrossing, 1);
  ui.SetValue(view, v::kSpectrum, 1);
  op.ExpectMessage("Warning", "The signal frequency of channel 1 is 0.000000 Hz.\n"
                              "Whole periods cannot be analysed; switch the zero crossing off");
  EXPECT_EQ(ui.CallCtrlCallback(view, v::kItemList, ui::Event::ValueChanged, 0, 0), -1);
  // All samples analysed: lines at multiples of fs / N, listed in the spectrum table.
  ui.SetValue(view, v::kZeroCrossing, 0);
  EXPECT_EQ(ui.CallCtrlCallback(view, v::kItemList, ui::Event::ValueChanged, 0, 0), 0);
  std::vector<std::string> lines;
  ui.GetLines(state.panels.panelHandle, res::main_panel::kSpectrumTable, 0, -1, &lines);
  const std::int64_t n = state.retrieval.items[0].received;
  // One header line and n / 2 spectrum lines. For 2001 samples that would be 1000 lines, so 1001
  // in the table.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(n / 2 + 1));
  EXPECT_EQ(lines[0], "Frequency / Hz                Amplitude spectrum i1 / A    Phase / grad");
  EXPECT_EQ(lines[2].substr(0, 30), Sci(static_cast<float>(state.extended.scope_rate / n), false) +
                                        std::string(18, ' '));
  ui::Value resolution;
  ui.GetValue(view, v::kResolution, &resolution);
  EXPECT_DOUBLE_EQ(std::get<double>(resolution), state.extended.scope_rate / static_cast<double>(n));
}

namespace v = res::view;

/// The view with one item of its own: channel 1's voltage, `n` samples of a sine of `f` Hz
/// at 10 kHz that starts just below its rising zero crossing.
class LongSpectrum : public ScopeFlow {
 protected:
  static constexpr double kRate = 10000;
  // No session is needed here: `Item` puts in place what a retrieval would have left in the state
  // and in the view.
  void SetUp() override {
    ScopeFlow::SetUp();
    view = state.panels.panelView;
  }
  // The phase of -0.01 puts the first rising crossing close to the start. At 0.4997 Hz it falls
  // about 32 samples in and a period is about 20012 samples, so 50000 samples hold two whole
  // periods but not three.
  void Item(std::int64_t n, float f) {
    state::Retrieval& r = state.retrieval;
    r.items.assign(1, state::PlotItem{"u1", 0, {0, static_cast<std::int32_t>(n - 1)}, 0, n});
    r.psamples.resize(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k)
      r.psamples[static_cast<std::size_t>(k)] =
          static_cast<float>(std::sin(2 * std::numbers::pi * f * static_cast<double>(k) / kRate - 0.01));
    state.extended.scope_rate = static_cast<float>(kRate);
    state.freqs[0] = f;
    // Cleared first, because a test may call this several times and the list must go on holding
    // one entry.
    ui.ClearList(view, v::kItemList);
    ui.InsertItem(view, v::kItemList, -1, "u1", 0);
    ui.SetActiveIndex(view, v::kItemList, 0);
    ui.SetValue(view, v::kSpectrum, 1);
    ui.SetValue(view, v::kZeroCrossing, 1);
    ui.SetValue(view, v::kNaturalSpacing, 0);
    ui.SetValue(view, v::kLowerBound, 0.0);
    // Half the sampling rate is the highest frequency the samples can show, so by default the
    // whole spectrum is asked for.
    ui.SetValue(view, v::kUpperBound, kRate / 2);
  }
  std::size_t Plots(int graph) { return ui.ViewControl(view, graph)->plots.size(); }
  std::vector<std::string> Table() {
    std::vector<std::string> lines;
    ui.GetLines(state.panels.panelHandle, res::main_panel::kSpectrumTable, 0, -1, &lines);
    return lines;
  }
  int Int(int control) {
    ui::Value value;
    ui.GetValue(view, control, &value);
    return std::get<int>(value);
  }

  static constexpr auto kItemList = res::view::kItemList;
  int view = 0;
  using Cancel = scope_test::CancelOnProgress;
};
TEST_F(LongSpectrum, ALongSpectrumCanBeCancelledAndLeavesTheViewEmptyAndUsable) {
  // Two periods of 0.4997 Hz: 40024 samples for each of 10005 lines off the bins.
  Item(50000, 0.4997f);
  ui.SetValue(view, v::kPeriods, 2);
  // The text stands in for an older result. Without it, the empty table checked below would not
  // show that a cancel clears what was there.
  ui.ResetTextBox(state.panels.panelHandle, res::main_panel::kSpectrumTable, "an earlier spectrum");
  Cancel cancel(ui);
  ui.SetListener(&cancel);
  EXPECT_EQ(ui.CallCtrlCallback(view, kItemList, ui::Event::ValueChanged, 0, 0), 0);
  ui.SetListener(nullptr);
  EXPECT_TRUE(cancel.cancelled);
  EXPECT_EQ(cancel.dialogs.size(), 1u);
  EXPECT_TRUE(std::regex_search(cancel.label, std::regex(R"(\d+ % of the lines computed)"))) << cancel.label;
  // The progress dialog must be gone after the cancel, or it would stay over the view.
  EXPECT_FALSE(ui.ViewProgress(*cancel.dialogs.begin()));
  // The indicator keeps what was shown when the operator cancelled. On a loaded machine
  // the helper threads may have done every line before the reporting thread looked
  // again, so that may be 100: the cancel still leaves nothing drawn.
  EXPECT_GT(Int(v::kProgress), 0);
  EXPECT_LE(Int(v::kProgress), 100);
  EXPECT_FALSE(ui.ViewControl(view, v::kProgress)->visible);
  EXPECT_EQ(Plots(v::kGraph), 0u);
  EXPECT_EQ(Plots(v::kPhaseGraph), 0u);
  EXPECT_TRUE(Table().empty());
  // The view goes on: a short spectrum is computed at once, without a dialog.
  ui.SetValue(view, v::kUpperBound, 20.0);
  Cancel watch(ui);
  ui.SetListener(&watch);
  EXPECT_EQ(ui.CallCtrlCallback(view, v::kRecalculate, ui::Event::Commit, 0, 0), 0);
  ui.SetListener(nullptr);
  EXPECT_TRUE(watch.dialogs.empty());
  EXPECT_EQ(Plots(v::kGraph), 1u);
  EXPECT_EQ(Table().size(), 41u);  // the header and the lines 0 … 39 × 0.4997 Hz
  EXPECT_EQ(Int(v::kProgress), 100);
}

// Even a finished result has to be thrown away if the operator cancels at the last report, so the
// answer must be looked at after the computation and before anything is drawn.
TEST_F(LongSpectrum, ACancelAtTheLastReportStillLeavesTheViewEmpty) {
  Item(50000, 0.4997f);
  ui.SetValue(view, v::kPeriods, 2);
  Cancel cancel(ui);
  cancel.at_percent = 100;  // every line is done: only the operator's word is left
  ui.SetListener(&cancel);
  EXPECT_EQ(ui.CallCtrlCallback(view, kItemList, ui::Event::ValueChanged, 0, 0), 0);
  ui.SetListener(nullptr);
  ASSERT_TRUE(cancel.cancelled);
  EXPECT_EQ(Plots(v::kGraph), 0u);
  EXPECT_EQ(Plots(v::kPhaseGraph), 0u);
  EXPECT_TRUE(Table().empty());
}

// The amount of work decides: samples times lines is about 100 million in the second case, which
// stays silent, and about 400 million in the third, which shows the dialog. The first has far more
// lines but they fall on the bins, where one transform gives them all.
TEST_F(LongSpectrum, OnlyLongComputationsPutUpTheDialog) {
  struct Case {
    std::int64_t n;
    float f;
    bool zero_cross;
    int periods;
    double fmax;
    bool dialog;
  };
  const Case cases[] = {
      {400000, 50.0f, false, 0, 0, false},     // 200000 lines on the bins: one transform
      {50000, 0.4997f, true, 1, 2500, false},  // 20012 samples × 5003 lines
      {50000, 0.4997f, true, 2, 5000, true},   // 40024 × 10005
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " samples, " + std::to_string(c.periods) + " periods");
    Item(c.n, c.f);
    ui.SetValue(view, v::kZeroCrossing, c.zero_cross ? 1 : 0);
    ui.SetValue(view, v::kPeriods, c.periods > 0 ? c.periods : 10);
    ui.SetValue(view, v::kUpperBound, c.fmax);
    Cancel cancel(ui);
    ui.SetListener(&cancel);
    EXPECT_EQ(ui.CallCtrlCallback(view, kItemList, ui::Event::ValueChanged, 0, 0), 0);
    ui.SetListener(nullptr);
    EXPECT_EQ(!cancel.dialogs.empty(), c.dialog);
    // The listener cancels as soon as it sees a dialog, so a silent computation must also run
    // through without a cancel.
    EXPECT_EQ(cancel.cancelled, c.dialog);
  }
}

// What runs while the dialog is up may replace the samples: the spectrum is that of the
// samples it started with.
TEST_F(LongSpectrum, SamplesReplacedDuringALongSpectrumDoNotChangeIt) {
  Item(50000, 0.4997f);
  ui.SetValue(view, v::kPeriods, 2);
  // At a spacing of 0.4997 Hz this still gives over 5000 lines of 40024 samples, enough to bring
  // up the dialog, with less work than the full range.
  ui.SetValue(view, v::kUpperBound, 2600.0);
  std::vector<std::vector<std::string>> tables;
  // The untouched pass has to come first: the second one leaves zeros in `psamples`, and a
  // reference made from those would be worthless.
  for (const bool replace : {false, true}) {
    Cancel operator_(ui);
    if (replace)
      operator_.instead = [&] { std::fill(state.retrieval.psamples.begin(), state.retrieval.psamples.end(), 0.0f); };
    else
      operator_.instead = [] {};
    ui.SetListener(&operator_);
    EXPECT_EQ(ui.CallCtrlCallback(view, kItemList, ui::Event::ValueChanged, 0, 0), 0);
    ui.SetListener(nullptr);
    // Shows that the replacement really ran during the computation; otherwise the equal tables
    // would prove nothing.
    EXPECT_TRUE(operator_.asked);
    tables.push_back(Table());
  }
  // Guards against two empty tables passing as equal.
  ASSERT_GT(tables[0].size(), 5000u);
  EXPECT_EQ(tables[1], tables[0]);
}

TEST_F(LongSpectrum, TheMainGraphsCaptionNamesWhatItShows) {
  Item(2000, 50.0f);
  ui.SetValue(view, v::kZeroCrossing, 0);
  // Going to the waveform and back checks that the caption follows the switch in both directions,
  // while the phase graph keeps its own.
  const std::pair<int, std::string> views[] = {{1, "Amplitude spectrum"}, {0, "Waveform"}, {1, "Amplitude spectrum"}};
  for (const auto& [spectrum, caption] : views) {
    ui.SetValue(view, v::kSpectrum, spectrum);
    EXPECT_EQ(ui.CallCtrlCallback(view, kItemList, ui::Event::ValueChanged, 0, 0), 0);
    EXPECT_EQ(ui.ViewControl(view, v::kGraph)->label, caption);
    EXPECT_EQ(ui.ViewControl(view, v::kPhaseGraph)->label, "Phase spectrum");
  }
}

class TransientFlow : public ScopeFlow {
 protected:
  void SetUp() override {
    ScopeFlow::SetUp();
    state.as_param.mode = 4;
    // The settings file has to exist before `Init`, and the temporary stream closes it at the end
    // of this statement. Streaming an `fs::path` writes the path in double quotes. The MODE
    // command repeats the mode set in `as_param`.
    std::ofstream(dir / "setting.cfg") << "2\n\n" << (dir / "run") << "\n\n"
                                       << "SYST:LANG SHORT;*OPC?\nCYCL 0.500000;*OPC?\n"
                                       << "MODE 4;*OPC?\nFRMT PACKED;*OPC?\n";
  }
};

TEST_F(TransientFlow, ASearchWaitsOnTheClockUntilTheAnalyzerTriggers) {
  Init();
  // The delay is three seconds of the fake clock, so the search has to move that clock forward for
  // the trigger to come.
  analyzer->SetTransientDelay(std::chrono::seconds(3));
  const auto before = clock.Now();
  ASSERT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), 0);
  EXPECT_GE(clock.Now() - before, std::chrono::seconds(3));
  EXPECT_EQ(state.waiting, 0);
  EXPECT_LT(state.wbuf.window[0], 0) << "samples before the trigger point";
  ui::Value dimmed;
  ui.GetMenuAttr(state.panels.menuHandle, res::menu::kInterrupt, ui::MenuAttr::Dimmed, &dimmed);
  // The interrupt is dimmed again once the search is over, as there is nothing left to stop.
  EXPECT_EQ(std::get<int>(dimmed), 1);
}

TEST_F(TransientFlow, AnInterruptEndsASearchThatNeverTriggers) {
  Init();
  analyzer->SetTransientDelay(std::nullopt);
  const auto start = clock.Now();
  // The operator interrupts once two seconds of the search have passed.
  std::function<void()> later = [&] {
    // Posts itself again until two seconds have gone by on the fake clock. The function refers to
    // itself by reference, so it must outlive the search; it does, as a local of the test body.
    if (clock.Now() - start < std::chrono::seconds(2)) return ui.Post(later);
    ui::Value dimmed;
    ui.GetMenuAttr(state.panels.menuHandle, res::menu::kStart, ui::MenuAttr::Dimmed, &dimmed);
    EXPECT_EQ(std::get<int>(dimmed), 1) << "only the interrupt while searching";
    EXPECT_EQ(ui.UserMenu(state.panels.menuHandle, res::menu::kInterrupt), ui::kOk);
  };
  ui.Post(later);
  // An interrupted search has its own return value, so a caller can tell it from a capture that
  // worked, which returns 0.
  EXPECT_EQ(scope::ActivateSampling(ui, state, 4, state.config.chan_num), scope::kInterrupted);
  EXPECT_GE(clock.Now() - start, std::chrono::seconds(2));
  ui::Value dimmed;
  ui.GetMenuAttr(state.panels.menuHandle, res::menu::kStart, ui::MenuAttr::Dimmed, &dimmed);
  EXPECT_EQ(std::get<int>(dimmed), 0);
  // The interrupt ends the search alone: `VAROX_start` still reads 1 afterwards, and the start
  // menu item is available again.
  EXPECT_EQ(state.VAROX_start.load(), 1);
}

}  // namespace
