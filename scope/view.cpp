/*
 * Draws the selected item of a retrieval as a waveform or as amplitude and phase spectra, and
 * writes the spectrum lines to a text table. ShowItem does the work in one pass: it reads the
 * controls, chooses the window, computes, plots and fills the table. The callbacks hold no state
 * of their own; they change controls and pass ValueChanged on to other controls, so settings
 * travel through the panel. The table text is also the source of the saved file, which is parsed
 * back from it, so the row layout and the parser must change together.
 */
#include "scope/view.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>

#include "config/text_format.h"
#include "config/value_text.h"
#include "resources/quenda_uir.h"
#include "scope/spectrum.h"
#include "shell/ui/control_values.h"

namespace scope {
namespace {

namespace v = res::view;

// Width of one table column in characters. The blanks of the heading in ShowSpectrum are typed out
// by hand, so another width moves the columns away from it.
constexpr std::size_t kSpectrumCell = 30;

// Appends one column, padded with blanks to the cell width: a text of 12 characters gets 18
// blanks. The blanks are also what ScanLine splits the row at. A longer text is kept whole, not
// cut.
void Cell(std::string* line, const std::string& text) {
  const std::size_t at = line->size();
  *line += text;
  if (line->size() < at + kSpectrumCell) line->resize(at + kSpectrumCell, ' ');
}

// FormatValue's return value is taken as the length of the text, so nothing here looks for a
// terminator.
std::string Scientific(double x) {
  char text[config::kValueTextSize];
  return std::string(text, static_cast<std::size_t>(config::FormatValue(x, text)));
}

// Lets unique_ptr close the file on every way out; it does not call the deleter for a null
// pointer, so fclose gets only open files.
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

/// Three numbers of a table line, in the "C" form whatever the locale.
bool ScanLine(const std::string& line, double out[3]) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (int i = 0; i < 3; ++i) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // from_chars ignores the locale and stops behind the number, where the next round goes on.
    // Text after the third number is ignored; on a failure the numbers already read stay in `out`.
    const auto [next, ec] = std::from_chars(p, end, out[i]);
    if (ec != std::errc()) return false;
    p = next;
  }
  return true;
}

void Warn(ui::Ui& ui, const std::string& text) { ui.MessagePopup("Warning", text); }

/// Samples × lines (samples × log2 samples where the lines fall on the window's bins and
/// a transform serves them) above which a spectrum takes long enough to offer a cancel.
constexpr double kLongSpectrumWork = 2e8;

// Estimates the work before anything is computed, to decide on the dialog. With 1,000,000 samples
// and 300 lines, a step of q = 1000 falls on the bins and counts log2 n, about 20 per sample, so
// 2e7 and no dialog; q = 500 counts all 300 lines, so 3e8 and a dialog.
double SpectrumWork(const SpectrumRequest& request, std::int64_t n0) {
  const std::int64_t n = request.zero_cross ? request.window_length : n0;
  // Windows of no or one sample cost nothing worth counting, and log2 is not taken of zero.
  if (n < 2) return 0;
  const double lines = static_cast<double>(
      SelectLines(request.zero_cross, n, request.fmin, request.fmax, request.df).count);
  const std::int64_t q = StepFactor(request.df, request.fs, n);
  // Only multiples of 1000 thousandths put every line on a bin. The smaller figure counts because
  // a handful of lines can be cheaper summed directly than transformed.
  const double per_sample = q > 0 && q % 1000 == 0 ? std::min(lines, std::log2(static_cast<double>(n))) : lines;
  return static_cast<double>(n) * per_sample;
}

/// The progress dialog of a long spectrum, with its cancel; gone however it ends.
class CancelDialog {
 public:
  // Without `up` the id stays 0, and the other methods then do nothing and report no cancel.
  CancelDialog(ui::Ui& ui, bool up) : ui_(ui) {
    if (up) dialog_ = ui.CreateProgressDialog("Please wait", Text(0), true);
  }
  ~CancelDialog() {
    if (dialog_ > 0) ui_.DiscardProgressDialog(dialog_);
  }
  // A copy would discard the same dialog a second time.
  CancelDialog(const CancelDialog&) = delete;
  CancelDialog& operator=(const CancelDialog&) = delete;
  /// True when the operator asked to cancel.
  bool Update(int percent) {
    // Leaving before the events are processed matters: ShowItem lets a short computation read the
    // retrieval's samples directly because no other action can run during it.
    if (dialog_ <= 0) return false;
    // The operator's cancel is an action of the UI thread: let it run.
    ui_.ProcessSystemEvents();
    return ui_.UpdateProgressDialog(dialog_, percent, Text(percent)) == 1;
  }
  /// True when the operator has asked to cancel by now: a cancel given while the last
  /// report was shown, or after it, is seen by no Update.
  bool Cancelled() {
    if (dialog_ <= 0) return false;
    ui_.ProcessSystemEvents();
    const std::optional<ui::ProgressView> view = ui_.ViewProgress(dialog_);
    return view && view->cancel_requested;
  }

 private:
  static std::string Text(int percent) {
    return "Computing the spectrum ...\n" + std::to_string(percent) + " % of the lines computed";
  }
  ui::Ui& ui_;
  int dialog_ = 0;
};

// Returns 0 when the item was shown, when none is selected or when the operator cancelled, and -1
// after a warning or a failed computation. The old plots go first, so no early return leaves
// curves of another item standing.
int ShowItem(ui::Ui& ui, state::State& s, int panel) {
  const state::Retrieval& r = s.retrieval;
  int j = -1;
  ui.GetActiveIndex(panel, v::kItemList, &j);
  int periods = ui::GetI(ui, panel, v::kPeriods);
  ui.DeletePlots(panel, v::kGraph);
  ui.DeletePlots(panel, v::kPhaseGraph);
  const int spectrum = ui::GetI(ui, panel, v::kSpectrum);
  // The caption names what the main graph is drawn with, as the axis names do.
  ui.SetAttr(panel, v::kGraph, ui::Attr::Label, std::string(spectrum == 1 ? kAmplitudeCaption : kWaveformCaption));
  // Also covers an index left at -1 and a list entry beyond the items of the present retrieval.
  if (j < 0 || j >= static_cast<int>(r.items.size())) return 0;
  const state::PlotItem& item = r.items[static_cast<std::size_t>(j)];
  const int k = ChannelOf(item.label);
  // Channels count from 1 while the vector counts from 0. A label without a channel number gives 0
  // Hz, which the periods analysis then refuses.
  const double f = k >= 1 && k <= static_cast<int>(s.freqs.size()) ? s.freqs[k - 1] : 0.0;
  ui.SetValue(panel, v::kFrequency, f);
  // A string of its own, made before the computation: a retrieval started while the dialog is up
  // may replace the items, so `item` and `x` are not used after a long computation.
  const std::string label = item.label + UnitOf(item.label);
  const std::span<const float> x(r.psamples.data() + item.offset, static_cast<std::size_t>(item.received));
  const double fs = s.extended.scope_rate;
  ui.SetAttr(panel, v::kGraph, ui::Attr::YLabel, label);
  ui.SetAttr(panel, v::kPhaseGraph, ui::Attr::YLabel, std::string("Phase / grad"));
  ui::Show(ui, panel, v::kPhase, spectrum == 1);
  if (spectrum == 0) {
    ui::Show(ui, panel, v::kGraph, true);
    ui::Show(ui, panel, v::kPhaseGraph, false);
    ui.SetAttr(panel, v::kGraph, ui::Attr::XLabel, std::string("Time / s"));
    ui::Show(ui, panel, v::kLogScale, false);
    // The frequency bounds are limited to 0 … fs / 2, the highest frequency that sampling at fs
    // can represent.
    for (int bound : {v::kLowerBound, v::kUpperBound}) {
      ui.SetAttr(panel, bound, ui::Attr::Min, 0.0);
      ui.SetAttr(panel, bound, ui::Attr::Max, fs / 2);
    }
    std::vector<double> t(x.size()), y(x.begin(), x.end());
    // Time counts from the origin of the item's window, not from the first sample received: a
    // start of 100 at fs = 1000 Hz puts the first point at 0.1 s.
    for (std::size_t i = 0; i < x.size(); ++i) t[i] = (item.window.start + static_cast<double>(i)) / fs;
    if (!x.empty()) ui.PlotXY(panel, v::kGraph, t, y, kRed);
    ui.SetAttr(panel, v::kResolution, ui::Attr::Label, std::string("dt / s"));
    ui.SetValue(panel, v::kResolution, 1.0 / fs);
    return 0;
  }

  // The indicator goes however the computation ends.
  struct Progress {
    ui::Ui& ui;
    int panel;
    ~Progress() { ui::Show(ui, panel, v::kProgress, false); }
  } progress{ui, panel};
  ui::Show(ui, panel, v::kProgress, true);
  // The table's lines belong to the spectrum shown before; one not computed leaves it empty.
  ui.ResetTextBox(s.panels.panelHandle, res::main_panel::kSpectrumTable, "");
  const int phase = ui::GetI(ui, panel, v::kPhase);
  double fmin = 0, fmax = 0;
  ui.GetDouble(panel, v::kLowerBound, &fmin);
  ui.GetDouble(panel, v::kUpperBound, &fmax);
  const bool natural = ui::GetI(ui, panel, v::kNaturalSpacing) != 0;
  // Tested with or without zero crossing, although the bounds select lines only with it.
  if (fmin > fmax) {
    Warn(ui, "Wrong selection of frequency bounds");
    return -1;
  }
  ui::Show(ui, panel, v::kGraph, phase == 0);
  ui::Show(ui, panel, v::kPhaseGraph, phase == 1);
  ui.SetAttr(panel, v::kGraph, ui::Attr::XLabel, std::string("Frequency / Hz"));
  ui.SetAttr(panel, v::kPhaseGraph, ui::Attr::XLabel, std::string("Frequency / Hz"));
  const bool zero = ui::GetI(ui, panel, v::kZeroCrossing) != 0;
  ui::Show(ui, panel, v::kLogScale, true);
  const AnalysisWindow w =
      ChooseWindow(zero, natural, fs, f, periods, static_cast<std::int64_t>(x.size()));
  if (w.status == kSpectrumNoSignalFrequency) {
    Warn(ui, "The signal frequency of channel " + std::to_string(k) + " is " + config::FixedSix(f) +
                 " Hz.\nWhole periods cannot be analysed; switch the zero crossing off");
    return -1;
  }
  if (w.periods_adjusted) {
    Warn(ui, "Time window to be analysed exceeds the size of captured data.\nNumber of periods will be adjusted");
    // The local copy follows too, because the warning about a window past the data names this
    // number.
    periods = w.periods;
    ui.SetValue(panel, v::kPeriods, periods);
  }
  SpectrumRequest request;
  request.fs = fs;
  request.zero_cross = zero;
  request.window_length = w.window_length;
  request.fmin = fmin;
  request.fmax = fmax;
  request.df = w.df;
  // Atomic because the computation's threads may read it while the progress callback sets it.
  std::atomic<bool> cancel{false};
  request.cancel = &cancel;
  const bool long_work = SpectrumWork(request, static_cast<std::int64_t>(x.size())) > kLongSpectrumWork;
  CancelDialog dialog(ui, long_work);
  // The operator's actions and the timers run while the dialog is up; a retrieval among
  // them replaces the samples the computation's threads read, so it reads its own copy.
  std::vector<float> own;
  // A short computation reads the retrieval in place and saves the copy.
  std::span<const float> input = x;
  if (long_work) {
    own.assign(x.begin(), x.end());
    input = own;
  }
  // Runs on the calling thread, so it may touch the panel. A cancel goes out both ways: through
  // the flag the computation watches and through the returned false.
  request.progress = [&](std::int64_t done, std::int64_t expected) {
    const int percent = ProgressPercent(done, expected);
    ui.SetValue(panel, v::kProgress, percent);
    if (dialog.Update(percent)) cancel.store(true);
    return !cancel.load();
  };
  Spectrum out;
  std::vector<float> values, frequencies;
  // An empty window skips the computation and counts as success: `out` keeps n = 0, so nothing is
  // plotted, the table gets its heading only and the resolution shows 0.
  int rc = w.window_length > 0 ? ComputeSpectrum(input, request, &out) : kSpectrumOk;
  if (rc == kSpectrumWindowPastData) {
    Warn(ui, "The window of " + std::to_string(periods) +
                 " periods from the first rising zero crossing runs past the captured samples.\n"
                 "Select fewer periods!");
    return -1;
  }
  // A cancelled spectrum leaves the graphs and the table empty; the operator asked for it.
  // A cancel given at the last progress report wins over lines already done.
  if (rc == kSpectrumCancelled || dialog.Cancelled()) return 0;
  if (rc < 0) return -1;
  const std::vector<double> freq =
      out.n > 0 ? LineFrequencies(zero, fs, out.n, fmin, fmax, w.df) : std::vector<double>{};
  const std::size_t lines = std::min(freq.size(), out.amplitude.size());
  values.reserve(2 * lines);
  for (std::size_t i = 0; i < lines; ++i) values.push_back(static_cast<float>(out.amplitude[i]));
  for (std::size_t i = 0; i < lines; ++i) values.push_back(static_cast<float>(out.phase[i]));
  for (std::size_t i = 0; i < lines; ++i) frequencies.push_back(static_cast<float>(freq[i]));
  if (lines > 0) {
    const std::vector<double> fx(freq.begin(), freq.begin() + static_cast<std::ptrdiff_t>(lines));
    ui.PlotXY(panel, v::kGraph, fx, std::vector<double>(out.amplitude.begin(), out.amplitude.begin() + lines), kRed, ui::PlotStyle::Bars);
    // The graph gets the phases with the weak lines set to 0, while the table keeps them as
    // computed.
    ui.PlotXY(panel, v::kPhaseGraph, fx, DrawnPhases(out.amplitude, out.phase, lines), kRed, ui::PlotStyle::Bars);
  }
  ui.SetAttr(panel, v::kResolution, ui::Attr::Label, std::string("df/ Hz"));
  // This is fs / N, the resolution of the window, not the line spacing: 2000 samples at 10000 Hz
  // show 5 Hz whatever spacing was chosen.
  ui.SetValue(panel, v::kResolution, out.n > 0 ? fs / static_cast<double>(out.n) : 0.0);
  ShowSpectrum(ui, s.panels.panelHandle, res::main_panel::kSpectrumTable, values, frequencies,
               static_cast<int>(2 * lines), label);
  return 0;
}

}  // namespace

// Looks for the letters anywhere in the label and in either case. Units add up in a fixed order:
// "U1" gives " / V", "ui" gives " / A / V", and a label with none of the letters gives an empty
// text.
std::string UnitOf(const std::string& label) {
  std::string unit;
  auto has = [&](char c) {
    return label.find(c) != std::string::npos ||
           label.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) != std::string::npos;
  };
  if (has('i')) unit += " / A";
  if (has('u')) unit += " / V";
  if (has('p')) unit += " / W";
  return unit;
}

// Skips the leading letters and reads the number behind them: "U12" gives 12. Without a readable
// number from_chars leaves k at 0, which callers must treat as no channel.
int ChannelOf(const std::string& label) {
  std::size_t at = 0;
  while (at < label.size() && std::isalpha(static_cast<unsigned char>(label[at]))) ++at;
  int k = 0;
  std::from_chars(label.data() + at, label.data() + label.size(), k);
  return k;
}

void ShowSpectrum(ui::Ui& ui, int panel, int control, const std::vector<float>& values,
                  const std::vector<float>& frequencies, int count, const std::string& label) {
  ui.ResetTextBox(panel, control, "");
  ui.InsertLine(panel, control, 0,
                "Frequency / Hz                Amplitude spectrum " + label + "    Phase / grad");
  const int lines = std::min<int>(count / 2, static_cast<int>(frequencies.size()));
  std::string line;
  for (int i = 0; i < lines; ++i) {
    line.clear();
    Cell(&line, Scientific(frequencies[i]));
    Cell(&line, config::FixedSix(values[i]));
    // The phases start at count / 2 even when fewer frequencies cut the number of lines: 6 values
    // with 2 frequencies give 2 lines, with phases at 3 and 4.
    Cell(&line, config::FixedSix(values[count / 2 + i]));
    ui.AppendLine(panel, control, line);
  }
}

// A line of almost no amplitude has a phase made mostly of noise, so lines below 1 % of the
// largest amplitude are drawn at 0: with a largest of 2.0, those under 0.02. The negated
// comparison catches NaN amplitudes as well, and the test for a largest of 0 catches an all-zero
// spectrum, where 0 >= 0 would keep every phase.
std::vector<double> DrawnPhases(const std::vector<double>& amplitude, const std::vector<double>& phase,
                                std::size_t lines) {
  lines = std::min({lines, amplitude.size(), phase.size()});
  double largest = 0;
  for (std::size_t i = 0; i < lines; ++i)
    if (std::isfinite(amplitude[i])) largest = std::max(largest, std::abs(amplitude[i]));
  std::vector<double> drawn(phase.begin(), phase.begin() + static_cast<std::ptrdiff_t>(lines));
  for (std::size_t i = 0; i < lines; ++i)
    if (!(std::abs(amplitude[i]) >= largest * 1e-2) || largest == 0) drawn[i] = 0;
  return drawn;
}

// Builds the file from the table as displayed, so its figures have no more digits than the table
// shows.
std::string SpectrumFileText(ui::Ui& ui, const state::State& s, const std::string& label, int panel,
                             int control) {
  const std::string sep(1, static_cast<char>(s.as_param.separator));
  const bool comma = s.as_param.decimal_point == 0;
  std::string out = "Frequency / Hz" + sep + "Amplitude spectrum " + label + sep + "Phase / grad\n";
  int count = 0;
  ui.LineCount(panel, control, &count);
  std::string line;
  for (int i = 1; i < count; ++i) {
    double x[3];
    // Rows that cannot be fetched or do not hold three numbers are left out; the rest still go
    // into the file.
    if (ui.GetLine(panel, control, i, &line) < 0 || !ScanLine(line, x)) continue;
    std::string row = config::FixedSix(x[0]) + sep + config::FixedSix(x[1]) + sep + config::FixedSix(x[2]);
    // Done per row after joining, so the heading stays untouched; 1.5 becomes 1,5.
    if (comma) std::replace(row.begin(), row.end(), '.', ',');
    out += row;
    out += '\n';
  }
  return out;
}

void ExportSpectrum(ui::Ui& ui, const state::State& s, const std::string& path,
                    const std::string& label, int panel, int control) {
  // An existing file is overwritten, and binary mode writes the line feeds as they are.
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
  if (!file) return;
  const std::string out = SpectrumFileText(ui, s, label, panel, control);
  std::fwrite(out.data(), 1, out.size(), file.get());
}

int cbSignal(ui::Ui& ui, state::State& s, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  ui.SetWaitCursor(true);
  // ShowItem's early returns all come back here, so the wait cursor is taken down again after each
  // of them.
  const int rc = ShowItem(ui, s, panel);
  ui.SetWaitCursor(false);
  return rc;
}

// Switching on shows the spectrum controls and starts with the zero crossing control, so that the
// dependent controls are brought up to date; switching off goes to the item list instead.
int cbFFT(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  const bool on = ui::GetI(ui, panel, control) == 1;
  ui::Show(ui, panel, v::kGraph, on);
  ui::Show(ui, s.panels.panelHandle, res::main_panel::kSpectrumTable, on);
  ui::Show(ui, panel, v::kZeroCrossing, on);
  ui::Show(ui, panel, v::kRecalculate, on);
  if (on)
    ui.CallCtrlCallback(panel, v::kZeroCrossing, ui::Event::ValueChanged, 0, 0);
  else
    ui.CallCtrlCallback(panel, v::kItemList, ui::Event::ValueChanged, 0, 0);
  return 0;
}

// Needs no new computation, because ShowItem plots both graphs and this only swaps which one is
// visible.
int cbSpectrum(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  const bool phase = ui::GetI(ui, panel, control) == 1;
  ui::Show(ui, panel, v::kGraph, !phase);
  ui::Show(ui, panel, v::kPhaseGraph, phase);
  return 0;
}

// The five controls matter only with zero crossing: without it the window is the whole item at
// natural spacing. The periods control is notified afterwards so that the line spacing follows.
int cbZeroCrossing(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::ValueChanged) return 0;
  const bool on = ui::GetI(ui, panel, control) == 1;
  for (int c : {v::kPeriods, v::kLowerBound, v::kUpperBound, v::kLineSpacing, v::kNaturalSpacing})
    ui::Show(ui, panel, c, on);
  ui.CallCtrlCallback(panel, v::kPeriods, ui::Event::ValueChanged, 0, 0);
  return 0;
}

int cbPeriods(ui::Ui& ui, state::State&, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  double f = 0;
  ui.GetDouble(panel, v::kFrequency, &f);
  const int periods = ui::GetI(ui, panel, v::kPeriods);
  // Shows f divided by the periods, 50 Hz over 5 periods giving 10 Hz, and 0 for no periods
  // instead of dividing by zero. ShowItem does not read this field; its spacing comes from
  // ChooseWindow.
  ui.SetValue(panel, v::kLineSpacing, periods != 0 ? static_cast<double>(static_cast<float>(f) / periods) : 0.0);
  return 0;
}

int cbScaling(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  ui.SetAttr(panel, v::kGraph, ui::Attr::YLogScale, ui::GetI(ui, panel, control));
  return 0;
}

// Recalculating takes the same path as choosing an item, so both read the controls afresh.
int cbRecal(ui::Ui& ui, state::State&, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  ui.CallCtrlCallback(panel, v::kItemList, ui::Event::ValueChanged, 0, 0);
  return 0;
}

// The control clicked is itself the table that is read back, so its panel and id go straight to
// the export. Nothing is written unless the file dialog returns a positive result.
int cbSpectrumSave(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::RightClick) return 0;
  ui::FileRequest request;
  request.pattern = "*.txt";
  request.title = "Save spectrum or cancel saving";
  request.mode = ui::FileMode::Save;
  std::string path;
  if (ui.FileSelectPopup(request, &path) > 0) ExportSpectrum(ui, s, path, "", panel, control);
  return 0;
}

}  // namespace scope
