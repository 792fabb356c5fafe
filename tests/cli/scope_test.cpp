// quenda-cli capture and spectrum: a capture played in process writes the samples file
// the desktop's step capture writes; the spectrum of one of its items is the file the
// desktop's view saves for the same samples; the samples reader gets back the records
// the program wrote; a capture and a spectrum over a pseudo-terminal; exit codes.

#include <charconv>
#include <cmath>
#include <sstream>

#include "scope/samples_file.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/sim_child.h"
#include "tools/quenda-cli/capture.h"
#include "tools/quenda-cli/samples_reader.h"
#include "tools/quenda-cli/spectrum.h"
#include "tests/support/case_name.h"

namespace cli_test {
namespace {

/// The numbers of a samples file's data lines as the test reads them: per item the
/// values of its non-blank cells.
std::vector<std::vector<float>> Cells(const std::string& text, char sep, std::size_t items) {
  // An item whose cells are all blank keeps an empty vector, so the result has `items` entries
  // whatever the lines hold.
  std::vector<std::vector<float>> out(items);
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
      // The separator is tested before a comma is turned into a point. With ',' as separator a
      // comma splits cells; with another one it is a decimal comma, so "0,5;1,5" split at ';'
      // gives 0.5 and 1.5.
      if (c == sep) {
        cells.push_back(cell);
        cell.clear();
      } else {
        cell.push_back(c == ',' ? '.' : c);
      }
    }
    // The last cell has no separator after it. Pushing it even when empty keeps the count right
    // for a line that ends in a separator.
    cells.push_back(cell);
    // Cell 0 is the time, so item j stands in cell j + 1. Skipping blanks makes a position in
    // out[j] an index into the item's own window, not a row of the file: "0.001;;2.5" adds nothing
    // to item 0 and 2.5 to item 1.
    for (std::size_t j = 0; j + 1 < cells.size() && j < items; ++j)
      if (!cells[j + 1].empty()) out[j].push_back(std::strtof(cells[j + 1].c_str(), nullptr));
  }
  return out;
}

// Fixture with one setup file in a temporary directory and two directories below it, so that the
// desktop's run and the command's can each write a samples.txt without overwriting the other's.
class CaptureFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    InDir in(temp.path());
    MakeConfig("VARO4", config, "bench.txt", "00:00:02", Extra::kScope);
    // A test below checks that the command leaves no setting.cfg in this directory, so one left
    // from making the setup has to go first. Removing a file that does not exist is no error.
    fs::remove(temp.path() / "setting.cfg");
    fs::create_directories(desk_dir);
    fs::create_directories(cli_dir);
  }
  // The visa state is shared by the tests of one process. The framework calls this after a failed
  // assertion too, so a test that stops halfway still has its state reset.
  void TearDown() override { visa::ResetForTests(); }

  /// The desktop's step capture on the panels, as the command plays it.
  void PlayDesktop(ui::Headless& h, state::State& s, const fs::path& samples) {
    // A failed ASSERT returns from this function only; the caller has to look for the fatal
    // failure itself.
    ui::Ui& ui = h.ui;
    ASSERT_EQ(app::StartQuenda(ui, s), 0);
    const state::Panels& P = s.panels;
    const int bar = P.menuHandle;
    ASSERT_EQ(ui.UserClick(P.panelStart, res::start::kDirect), 0);
    ASSERT_EQ(ui.UserClick(P.panelPar2, res::par2::kOk), 0);
    // The answers are queued before the menu call, because a chooser opened during the call needs
    // its answer at once.
    h.op.ExpectFile(setupfile::kLoadFileTitle, 1, config.string());
    h.op.ExpectFile(measure::kLogChooserTitle, 2, samples.string());
    ASSERT_EQ(ui.UserMenu(bar, res::menu::kLoad), 0);
    ASSERT_EQ(s.sample, 1) << "the file has the sampling values on";
    // Copied before the steps below run, so the window positions used for the retrieval are those
    // the load set, whatever happens to s.wbuf later.
    const state::Wbuf windows = s.wbuf;
    ASSERT_EQ(ui.UserMenu(bar, res::menu::kStep), 0);
    ASSERT_EQ(ui.UserMenu(bar, res::menu::kInitVaro), 0);
    h.op.ExpectConfirm("Data plot", "Would you like to plot data?", false);
    h.op.ExpectConfirm("Data table", "Would you like to place the values into the table?", false);
    // Posted ahead of the start. The closure holds `windows` and `P` by reference, so it has to
    // run before this function returns.
    ui.Post([&] {
      const double rate = s.extended.scope_rate;
      // The window is kept in samples and entered as a time: sample -1000 at a rate of 10000 Hz
      // would be -0.1 s.
      ui.UserSetValue(P.panelDAvail, res::davail::kStartA, windows.window[0] / rate);
      ui.UserSetValue(P.panelDAvail, res::davail::kStopA, windows.window[1] / rate);
      ui.UserClick(P.panelDAvail, res::davail::kRetrieve);
    });
    ASSERT_EQ(ui.UserMenu(bar, res::menu::kStart), 0);
    ASSERT_EQ(ui.UserMenu(bar, res::menu::kCloseSession), 0);
    // The caller compares record by record, and two empty retrievals would agree without anything
    // being checked.
    ASSERT_FALSE(s.retrieval.items.empty());
  }

  // Members are initialised in the order of their declaration, and the paths below are built from
  // temp.path(), so `temp` has to stay first.
  TempDir temp;
  fs::path config = temp.path() / "scope.qcf";
  fs::path desk_dir = temp.path() / "desk", cli_dir = temp.path() / "cli";
};

// One setting of the spectrum, applied to the view's controls and to the command's options alike.
// With `periods` at 0 the samples are taken as a whole and the view's period controls are left
// untouched.
struct SpectrumCase {
  const char* name;
  int periods;
  double from;
  // Without a value the view gets half the sampling rate, 5000 for 10000 Hz, while the command
  // gets the empty optional, so equal files also prove the command's default.
  std::optional<double> to;
  bool natural;
  bool adjusted = false;  // more periods than were captured: the warning, then fewer
};

// Plays the same capture twice, first on the panels and then through the command, and compares the
// two files. The command's file then feeds the reader, and for each case the view's saved spectrum
// is compared with the command's. `desk` lives through the whole test because its records are the
// reference for the later parts.
TEST_F(CaptureFlow, TheSamplesFileAndTheSpectraAreTheDesktopsBytes) {
  const fs::path desk_samples = desk_dir / "samples.txt", cli_samples = cli_dir / "samples.txt";
  ui::Headless h;
  h.op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
  state::State desk;
  {
    InDir in(desk_dir);
    // Both runs begin with the same reset, a clock of their own and the same aliases. Anything
    // carried over from one to the other could make the bytes differ.
    visa::ResetForTests();
    visa::SetClock(h.clock);
    visa::LoadAliasText(kAliases);
    // Without this wrapper the test would go on after a fatal failure inside PlayDesktop and
    // compare half-made records.
    ASSERT_NO_FATAL_FAILURE(PlayDesktop(h, desk, desk_samples));
  }
  std::ostringstream report;
  {
    InDir in(cli_dir);
    base::FakeClock clock;
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::LoadAliasText(kAliases);
    cli::Program p(clock, "quenda-cli");
    cli::CaptureOptions o;
    o.config = config.string();
    o.out = cli_samples.string();
    NoStop no_stop;
    ASSERT_EQ(cli::Capture(p, o, no_stop, report), cli::kDone);
    EXPECT_EQ(p.op.MessageCount(), 0u);
  }
  visa::ResetForTests();
  const std::string bytes = Bytes(cli_samples);
  // Two empty texts would pass the comparison below.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, Bytes(desk_samples));
  // rfind with position 0 can match at the start only, so this is a prefix test. The frequency
  // after FREQ1 is left open.
  EXPECT_EQ(report.str().rfind(desk.capture_text + "\nFREQ1 ", 0), 0u) << report.str();

  // Read back, the file gives the records it was written from, its samples to the
  // digits written.
  cli::SamplesFile read;
  ASSERT_EQ(cli::ReadSamplesFile(cli_samples.string(), &read), "");
  EXPECT_EQ(read.scope_rate, desk.extended.scope_rate);
  EXPECT_EQ(read.first_line, desk.capture_text);
  const state::Retrieval& r = desk.retrieval;
  ASSERT_EQ(read.retrieval.items.size(), r.items.size());
  for (std::size_t j = 0; j < r.items.size(); ++j) {
    const state::PlotItem &a = read.retrieval.items[j], &b = r.items[j];
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.window.start, b.window.start);
    EXPECT_EQ(a.window.stop, b.window.stop);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.received, b.received);
  }
  ASSERT_EQ(read.retrieval.psamples.size(), r.psamples.size());
  // A number written as d.dddddde+xx is off by at most half a unit of its sixth decimal, which is
  // within 5e-7 of its size: 325.1234, written 3.251234e+02, may be off by 0.00005 and is allowed
  // about 0.00016.
  for (std::size_t k = 0; k < r.psamples.size(); ++k)
    ASSERT_NEAR(read.retrieval.psamples[k], r.psamples[k], 5e-7 * std::fabs(r.psamples[k]) + 1e-30) << k;

  // The desktop's view, given the samples as the file holds them, saves the spectra.
  const std::vector<std::vector<float>> cells =
      Cells(bytes, static_cast<char>(desk.as_param.separator), r.items.size());
  // The view would otherwise work from the unrounded samples, and its spectrum could differ in the
  // last digits from the one the command makes from the file. Each item's values go back to the
  // item's own offset in the shared sample vector.
  for (std::size_t j = 0; j < r.items.size(); ++j)
    std::copy(cells[j].begin(), cells[j].end(), desk.retrieval.psamples.begin() + r.items[j].offset);
  // The 6 is the length of "FREQ1 ". The number runs to the next blank, so "FREQ1 50.000 Hz" gives
  // "50.000".
  std::string frequency = report.str().substr(report.str().find("FREQ1 ") + 6);
  frequency = frequency.substr(0, frequency.find(' '));
  const int view = desk.panels.panelView;
  namespace v = res::view;
  ui::Ui& ui = h.ui;
  ASSERT_EQ(ui.DisplayPanel(view), 0);
  ASSERT_EQ(ui.UserSelectItem(view, v::kItemList, 1), 0);  // u1
  ASSERT_EQ(ui.UserClick(view, v::kSpectrum), 0);
  // About four and a half periods were captured.
  ASSERT_GT(r.items[1].window.count() * 50.0 / desk.extended.scope_rate, 4.0);
  // Samples times 50 Hz over the rate is the number of periods; 900 samples at 10000 Hz would be
  // 4.5. Between 4 and 5, the cases with 2 and 3 periods fit and the one with 6 has to be
  // adjusted.
  ASSERT_LT(r.items[1].window.count() * 50.0 / desk.extended.scope_rate, 5.0);
  const SpectrumCase cases[] = {{"all samples", 0, 0, std::nullopt, false},
                                {"periods", 3, 0, std::nullopt, false},
                                {"periods, natural, bounded", 2, 40, 700, true},
                                {"periods adjusted", 6, 0, std::nullopt, false, true}};
  for (const SpectrumCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ui.UserSetValue(view, v::kZeroCrossing, c.periods > 0 ? 1 : 0), 0);
    // Each case with periods sets the four controls anew, so the bounds and the natural spacing of
    // one case do not carry over to the next.
    if (c.periods > 0) {
      ASSERT_EQ(ui.UserSetValue(view, v::kPeriods, c.periods), 0);
      ASSERT_EQ(ui.UserSetValue(view, v::kUpperBound, c.to.value_or(desk.extended.scope_rate / 2.0)), 0);
      ASSERT_EQ(ui.UserSetValue(view, v::kLowerBound, c.from), 0);
      ASSERT_EQ(ui.UserSetValue(view, v::kNaturalSpacing, c.natural ? 1 : 0), 0);
    }
    if (c.adjusted)
      h.op.ExpectMessage("Warning", "Time window to be analysed exceeds the size of captured data.\n"
                                    "Number of periods will be adjusted");
    ASSERT_EQ(ui.UserClick(view, v::kRecalculate), 0);
    // The same file is written again for each case, so it has to be read before the next pass.
    const fs::path saved = desk_dir / "spectrum.txt";
    h.op.ExpectFile("Save spectrum or cancel saving", 2, saved.string());
    ASSERT_EQ(ui.UserRightClick(desk.panels.panelHandle, res::main_panel::kSpectrumTable, 0), 0);
    const std::string want = Bytes(saved);
    std::istringstream lines(want);
    std::string first;
    std::getline(lines, first);
    ASSERT_EQ(first, "Frequency / Hz" + std::string(1, static_cast<char>(desk.as_param.separator)) +
                         "Amplitude spectrum " + std::string(1, static_cast<char>(desk.as_param.separator)) +
                         "Phase / grad");
    // At least three lines after the header, so that the comparison below is not one of bare
    // headers.
    ASSERT_GT(std::count(want.begin(), want.end(), '\n'), 3);

    base::SystemClock clock;
    // A new program for each case, so that the message count checked at the end starts from zero.
    cli::Program p(clock, "quenda-cli");
    cli::SpectrumOptions o;
    o.samples = cli_samples.string();
    o.item = "u1";
    o.periods = c.periods;
    // The command is given the frequency that the capture reported. from_chars reads a decimal
    // point whatever the locale.
    if (c.periods > 0) std::from_chars(frequency.data(), frequency.data() + frequency.size(), o.frequency);
    o.from = c.from;
    o.to = c.to;
    o.natural = c.natural;
    std::string got;
    ASSERT_EQ(cli::Spectrum(p, o, &got), cli::kDone);
    EXPECT_EQ(got, want);
    EXPECT_EQ(p.op.MessageCount(), c.adjusted ? 1u : 0u);
  }
  EXPECT_EQ(h.op.Report(), "");
}

TEST_F(CaptureFlow, TheCommandsOverAPseudoTerminal) {
  // Declared before the commands, so it is destroyed after them and the terminal's other end lasts
  // as long as they need it.
  test_support::SimChild sim(QUENDA_SIM_PATH, {"--time-scale", "0.01", "--pty", (temp.path() / "tty").string()});
  Write(temp.path() / "visa.conf", "default-serial-map = off\nASRL1::INSTR = " + (temp.path() / "tty").string() + "\n");
  Cli capture(temp.path(), {"capture", config.string(), "--out", "wave.txt"});
  ASSERT_EQ(capture.Wait(120s), 0) << capture.err();
  EXPECT_EQ(capture.err(), "");
  // A dot does not match a newline here, so FREQ1 has to open the line straight after the one that
  // ends in Hz.
  EXPECT_TRUE(std::regex_search(capture.out(), std::regex(R"(^Waveforms received\. Date .* Hz\nFREQ1 [0-9.]+ Hz\n)")))
      << capture.out();
  EXPECT_FALSE(fs::exists(temp.path() / "setting.cfg")) << "the caller's directory is left alone";
  const std::string samples = Bytes(temp.path() / "wave.txt");
  ASSERT_EQ(samples.rfind("Waveforms received.", 0), 0u) << samples.substr(0, 200);

  Cli spectrum(temp.path(), {"spectrum", "wave.txt", "--item", "i1", "-o", "i1.txt"});
  ASSERT_EQ(spectrum.Wait(), 0) << spectrum.err();
  const std::string file = Bytes(temp.path() / "i1.txt");
  EXPECT_EQ(file.rfind("Frequency / Hz", 0), 0u) << file.substr(0, 200);
  EXPECT_GT(std::count(file.begin(), file.end(), '\n'), 10);

  Cli unknown(temp.path(), {"spectrum", "wave.txt", "--item", "x7"});
  EXPECT_EQ(unknown.Wait(), 1);
  // The message names the file as it was given on the command line, not by its full path, and
  // lists the items in the file's order.
  EXPECT_EQ(unknown.err(), "quenda-cli: wave.txt holds no item x7 (its items: i1, u1, p1)\n");
  EXPECT_EQ(unknown.out(), "");
}

/// Bounds of a periods analysis as given: moved to half the sampling frequency with a
/// word when beyond it, refused as the view refuses them when the wrong way round.
TEST(SpectrumBounds, BeyondHalfTheRateAreMovedAndSaidTheWrongWayRoundRefused) {
  TempDir temp;
  std::string text = "Waveforms received. Date 05-01-2027, Time 01:30:00, Sampling frequency 1000 Hz\nTime, s;u1\n";
  for (int k = 0; k < 1000; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%.6e;%.6e\n", k / 1000.0, 325 * std::sin(2 * M_PI * 50 * k / 1000.0));
    text += line;
  }
  Write(temp.path() / "s.txt", text);
  struct Case {
    double from;
    std::optional<double> to;
    int rc;
    const char* says;
  } const cases[] = {
      {0, 6000, cli::kDone, "quenda-cli: --to 6000 Hz is above half the sampling frequency; taken as 500 Hz\n"},
      {700, std::nullopt, cli::kFailed,
       "quenda-cli: Wrong selection of frequency bounds: --from 700 Hz is above --to 500 Hz\n"},
      {600, 300, cli::kFailed, "quenda-cli: Wrong selection of frequency bounds: --from 600 Hz is above --to 300 Hz\n"},
      {600, 900, cli::kDone,
       "quenda-cli: --from 600 Hz is above half the sampling frequency; taken as 500 Hz\n"
       "quenda-cli: --to 900 Hz is above half the sampling frequency; taken as 500 Hz\n"},
      {0, 250, cli::kDone, ""},
  };
  for (const Case& c : cases) {
    base::FakeClock clock;
    cli::Program p(clock, "quenda-cli");
    cli::SpectrumOptions o;
    o.samples = (temp.path() / "s.txt").string();
    o.item = "u1";
    o.periods = 10;
    o.frequency = 50;
    o.from = c.from;
    o.to = c.to;
    std::string file;
    ::testing::internal::CaptureStderr();
    const int rc = cli::Spectrum(p, o, &file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says) << c.from;
    EXPECT_EQ(rc, c.rc) << c.from;
    EXPECT_EQ(file.empty(), rc != cli::kDone) << c.from;
  }
}

TEST_F(CaptureFlow, NoAnalyzerIsTheSearchsMessage) {
  // The default map is off and no resource is named, so the result does not depend on the serial
  // ports of the machine running the test.
  Write(temp.path() / "visa.conf", "default-serial-map = off\n");
  Cli capture(temp.path(), {"capture", config.string(), "--out", "wave.txt"});
  EXPECT_EQ(capture.Wait(), 1);
  EXPECT_EQ(capture.err(), "Search result: No instrument found\n");
  EXPECT_FALSE(fs::exists(temp.path() / "wave.txt"));
}

struct FileFormat {
  char separator;
  bool decimal_point;
};

class SamplesReader : public ::testing::TestWithParam<FileFormat> {};

TEST_P(SamplesReader, GetsBackWhatTheProgramWroteWithTwoGroupsWindows) {
  TempDir temp;
  state::Retrieval r;
  // Group A's channel from -100 to 100, group B's from 0 to 300: rows -100 to 300.
  const state::SampleWindow a{-100, 100}, b{0, 300};
  // The items share one sample vector: each starts where the one before it ends.
  std::int64_t offset = 0;
  for (const auto& [label, w] : {std::pair{"i1", a}, std::pair{"u1", a}, std::pair{"u3", b}}) {
    state::PlotItem item;
    item.label = label;
    // The zero-based channel, taken from the label's digit: "u3" gives 2.
    item.value = label[1] - '1';
    item.window = w;
    item.offset = offset;
    item.received = w.count();
    offset += w.count();
    r.items.push_back(item);
  }
  // A sine with a period of about 200 samples, scaled by 1e-3 to 1e3 in turn (k = 0 gives 10^-3, k
  // = 6 gives 10^3), so that neighbouring cells differ in their exponents.
  for (std::int64_t k = 0; k < offset; ++k)
    r.psamples.push_back(static_cast<float>(325.0 * std::sin(0.0314159 * k) * std::pow(10.0, k % 7 - 3)));
  // The step is 0.00013 s. The first line passed to the writer says 7692 Hz, so a reader that took
  // the rate from there would fail the exact comparison below.
  const float rate = 7692.30769f;
  scope::SamplesFormat f;
  f.separator = GetParam().separator;
  // The reader takes the labels from the header line and refuses a file without one.
  f.header = true;
  f.decimal_point = GetParam().decimal_point;
  const fs::path file = temp.path() / "s.txt";
  ASSERT_EQ(scope::WriteSamplesFile(file.string(), "Waveforms received. Sampling frequency 7692 Hz", f, rate, r), 0);

  cli::SamplesFile read;
  ASSERT_EQ(cli::ReadSamplesFile(file.string(), &read), "");
  EXPECT_EQ(read.scope_rate, rate);
  EXPECT_EQ(read.separator, f.separator);
  EXPECT_EQ(read.decimal_point, f.decimal_point);
  ASSERT_EQ(read.retrieval.items.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(read.retrieval.items[j].label, r.items[j].label);
    EXPECT_EQ(read.retrieval.items[j].value, r.items[j].value);
    EXPECT_EQ(read.retrieval.items[j].window.start, r.items[j].window.start);
    EXPECT_EQ(read.retrieval.items[j].window.stop, r.items[j].window.stop);
    EXPECT_EQ(read.retrieval.items[j].offset, r.items[j].offset);
  }
  ASSERT_EQ(read.retrieval.psamples.size(), r.psamples.size());
  for (std::size_t k = 0; k < r.psamples.size(); ++k)
    ASSERT_NEAR(read.retrieval.psamples[k], r.psamples[k], 5e-7 * std::fabs(r.psamples[k])) << k;
  // Written again, the records give the same bytes.
  const fs::path again = temp.path() / "again.txt";
  ASSERT_EQ(scope::WriteSamplesFile(again.string(), read.first_line, f, read.scope_rate, read.retrieval), 0);
  EXPECT_EQ(Bytes(again), Bytes(file));
}

INSTANTIATE_TEST_SUITE_P(Formats, SamplesReader,
                         ::testing::Values(FileFormat{';', true}, FileFormat{';', false},
                                           FileFormat{',', false}, FileFormat{'\t', true}),
                         [](const auto& info) {
                           const char s = info.param.separator;
                           return std::string(s == ';' ? "Semicolon" : s == ',' ? "Comma" : "Tab") +
                                  (info.param.decimal_point ? "DecimalPoint" : "DecimalComma");
                         });

struct BadFile {
  const char* name;
  const char* text;
  const char* says;
};

class SamplesReaderRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(SamplesReaderRefuses, AFileItCannotRead) {
  TempDir temp;
  const fs::path file = temp.path() / "bad.txt";
  Write(file, GetParam().text);
  cli::SamplesFile read;
  // A successful read returns an empty text, in which nothing is found, so a file accepted by
  // mistake fails here as well.
  EXPECT_NE(cli::ReadSamplesFile(file.string(), &read).find(GetParam().says), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SamplesReaderRefuses,
    ::testing::Values(
        BadFile{"NoSamples", "Waveforms\n", "holds no samples"},
        BadFile{"NoHeaderLine", "Waveforms\n0.000000e+00;1.000000e+00\n", "no header line"},
        BadFile{"NotANumber", "W\nTime, s;i1\n0.000000e+00;x\n", "line 3: a cell is no number (i1)"},
        BadFile{"NaN", "W\nTime, s;i1\n0.000000e+00;1.000000e+00\n1.000000e-03;nan\n", "line 4: a cell is no number"},
        BadFile{"Infinite", "W\nTime, s;i1\n0.000000e+00;-inf\n", "line 3: a cell is no number"},
        BadFile{"MalformedNumber", "W\nTime, s;i1\n0.000000e+00;1.0x0e+00\n", "line 3: a cell is no number"},
        BadFile{"BeyondAFloat", "W\nTime, s;i1\n0.000000e+00;1.000000e+39\n", "line 3: a cell is no finite number (i1)"},
        BadFile{"ItemTwice", "W\nTime, s;u1;i1;u1\n0.000000e+00;1;2;3\n", "line 2: the header line names the item u1 twice"},
        BadFile{"CutLastLine", "W\nTime, s;i1\n0.000000e+00;1.000000e+00\n1.000000e-03;1.0000", "line 4: the line is cut off"},
        BadFile{"FewerCells", "W\nTime, s;i1;u1\n0.000000e+00;1.000000e+00\n", "fewer cells"},
        BadFile{"Gap", "W\nTime, s;i1\n0.000000e+00;1.000000e+00\n1.000000e-03;\n2.000000e-03;1.000000e+00\n",
                "have a gap"},
        BadFile{"NoSingleRate", "W\nTime, s;i1\n0.000000e+00;1.000000e+00\n1.000000e-03;1.000000e+00\n"
                "2.500000e-03;1.000000e+00\n",
                "no single sampling frequency"}),
    test_support::ByName());

}  // namespace
}  // namespace cli_test
