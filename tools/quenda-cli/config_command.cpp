// quenda-cli config: set-ups made, changed and shown without the desktop. New and
// changed files are made by playing the program's own panels (the parameters dialog
// confirmed, the values picked, "Save a configuration"), so a file is exactly what the
// desktop program saves for the same choices, and a choice the panels refuse is
// refused here with their reason.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "config/signal_list.h"
#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "setupfile/config_file.h"
#include "setupfile/setup_image.h"
#include "tools/quenda-cli/args.h"
#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/run.h"
#include "visa/visa_config.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "Usage: quenda-cli config show FILE.qcf [--format text|json]\n"
    "       quenda-cli config new --model VARO1|VARO4|VARO8 --values NAME,... [KEY options]\n"
    "                             [--resource NAME] [-o FILE.qcf]\n"
    "       quenda-cli config set FILE.qcf KEY=VALUE... [--resource NAME] [-o FILE.qcf]\n"
    "show prints what a configuration file holds: the model and analyzer it was made for,\n"
    "the measuring mode, wiring, ranges, the values logged with their plots, the logging\n"
    "interval, averaging, the run's limit, gating, the log file and the operation.\n"
    "new and set make the file on the program's own panels as an operator does: the\n"
    "parameters dialog confirmed, the values picked from the catalogue, \"Save a\n"
    "configuration\"; what the panels refuse is refused with their reason. The analyzer\n"
    "is a simulated one of the model (its own sensors and options) unless --resource names\n"
    "a real one, reached as run reaches it; set loads FILE first as \"Load a\n"
    "configuration\" does. Without -o, new writes to standard output and set replaces FILE.\n"
    "\n"
    "Keys (options of new, KEY=VALUE words of set):\n"
    "  mode=normal|ce|flicker|h100|transient   the measuring mode (default normal)\n"
    "  wiring=CODE          the analyzer's wiring code of channels 1 to 4 (normal mode)\n"
    "  values=NAME,...      the values logged, as the catalogue names them (Utrms1,P1)\n"
    "  plot=NAME,...        of those, the ones drawn in plot 1\n"
    "  interval=S           the logging interval in seconds\n"
    "  averaging=last|mean|rms|min|max\n"
    "  duration=hh:mm:ss    end the run after this time; 0 for no duration limit\n"
    "  log=PATH             the log file, kept as given (a run writes its last part\n"
    "                       into its --out directory); off for no log file\n"
    "  separator=semicolon|comma|tab|space   the log file's column separator\n"
    "  operation=continuous|step\n"
    "\n"
    "  --format FORMAT      show: text (default) or json\n"
    "  -o FILE              the file written (- for standard output); for show, where\n"
    "                       its text goes\n";

// The position is the mode code itself: SetDialog picks it in the mode ring, and Show reads the
// file's mode back with it, so "flicker" stands for 2 and the order must not change.
const char* const kModes[] = {"normal", "ce", "flicker", "h100", "transient"};
// Indexed by the model number of a set-up file, 0 to 2, as ModelOf checks; the name also picks the
// simulated analyzer in Make.
const char* const kModels[] = {"VARO1", "VARO4", "VARO8"};
const char* const kAveraging[] = {"last", "mean", "rms", "min", "max"};
// The codes are the characters themselves, used both as ring values and to compare with the file's
// separator.
const std::pair<const char*, int> kSeparators[] = {{"semicolon", ';'}, {"comma", ','}, {"tab", '\t'}, {"space", ' '}};

int IndexOf(const char* const* names, int n, const std::string& name) {
  for (int i = 0; i < n; ++i)
    if (name == names[i]) return i;
  return -1;
}

// Empty parts are dropped, so "Utrms1,,P1" gives two names and "," gives none; spaces are kept as
// part of a name.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string word; std::getline(in, word, ',');)
    if (!word.empty()) out.push_back(word);
  return out;
}

/// The changes asked for, by key; checked before any panel is touched.
using Changes = std::vector<std::pair<std::string, std::string>>;

// The options of new are made from this list. A key added here also needs a branch in CheckChange,
// or it is refused as unknown, and one in SetDialog or SetMainPanel, or it passes without effect.
const char* const kKeys[] = {"mode", "wiring", "values", "plot", "interval", "averaging",
                             "duration", "log", "separator", "operation"};

// Judges the text alone and returns "" when it is acceptable. Whether the panels offer the value
// is found out later, when it is picked.
std::string CheckChange(const std::string& key, const std::string& value) {
  int n = 0;
  double x = 0;
  if (key == "mode") return IndexOf(kModes, 5, value) < 0 ? "unknown mode " + value : "";
  // Codes from 0 to 99 pass here; PickRing then refuses those that the wiring ring does not offer.
  if (key == "wiring") return ParseInt(value, 0, 99, &n) ? "" : "bad wiring code " + value;
  // An empty plot list is accepted and ticks nothing, whereas values must name at least one,
  // because SetMainPanel clears the selection before picking.
  if (key == "values" || key == "plot") return SplitList(value).empty() && key == "values" ? "give the values" : "";
  if (key == "interval") return ParseReal(value, &x) && x >= 0 ? "" : "bad interval " + value;
  if (key == "averaging") return IndexOf(kAveraging, 5, value) < 0 ? "unknown averaging " + value : "";
  // "0" is tested first because it means no limit and is not a duration to normalize.
  if (key == "duration") return value == "0" || !NormalDuration(value).empty() ? "" : "bad duration " + value;
  if (key == "log") return value.empty() ? "give the log file name or off" : "";
  if (key == "separator") {
    for (const auto& [name, code] : kSeparators)
      if (value == name) return "";
    return "unknown separator " + value;
  }
  if (key == "operation") return value == "continuous" || value == "step" ? "" : "unknown operation " + value;
  return "unknown key " + key;
}

/// A ring set to `value`, as an operator picks it: only among the items it offers.
int PickRing(Program& p, int panel, int control, int value) {
  // Stays -1 unless the ring finds the value, so a value not offered is told as a refusal before
  // anything is set.
  int index = -1;
  if (p.ui.IndexOfValue(panel, control, value, &index) < 0 || index < 0) return -1;
  return p.ui.UserSetValue(panel, control, value);
}

/// The parameters dialog's pages set as asked, before its confirmation.
int SetDialog(Program& p, const Changes& changes) {
  const state::Panels& P = p.s.panels;
  for (const auto& [key, value] : changes) {
    // Remains 0, that is success, when a switch already stands as asked and needs no click.
    int rc = 0;
    if (key == "mode") {
      rc = PickRing(p, P.panelMeas, res::meas::kMode, IndexOf(kModes, 5, value));
    } else if (key == "wiring") {
      int code = 0;
      // The result can be ignored: CheckChange has already accepted the same text with the same
      // bounds.
      ParseInt(value, 0, 99, &code);
      rc = PickRing(p, P.panelMeasN, res::meas_n::kWire, code);
    } else if (key == "interval") {
      double x = 0;
      ParseReal(value, &x);
      rc = p.ui.UserSetValue(P.panelParam, res::param::kInterval, x);
    } else if (key == "averaging") {
      rc = PickRing(p, P.panelParam, res::param::kAveraging, IndexOf(kAveraging, 5, value));
    } else if (key == "separator") {
      for (const auto& [name, code] : kSeparators)
        if (value == name) rc = PickRing(p, P.panelParam, res::param::kSeparator, code);
    } else if (key == "log") {
      int on = 0;
      p.ui.GetInt(P.panelParam, res::param::kSaving, &on);
      // The click toggles, so it is made only when the state differs: "off" while saving is on, or
      // a path while it is off. For "off" with saving already off, true == false gives no click.
      if ((value == "off") == (on == 1)) rc = p.ui.UserClick(P.panelParam, res::param::kSaving);
      if (value != "off") {
        // The chooser that the confirmation opens takes the path, as an operator picks it.
        p.op.AnswerFile(measure::kLogChooserTitle, [value] { return value; });
      }
    } else if (key == "duration") {
      namespace ss = res::start_stop;
      int on = 0;
      p.ui.GetInt(P.panelStartStop, ss::kDurationSwitch, &on);
      // The same kind of toggle: with "0" and the switch on, true == true clicks it off; with
      // "01:00:00" and the switch on, false == true leaves it alone.
      if ((value == "0") == (on == 1)) rc = p.ui.UserClick(P.panelStartStop, ss::kDurationSwitch);
      if (rc >= 0 && value != "0") rc = p.ui.UserSetValue(P.panelStartStop, ss::kDuration, NormalDuration(value));
    } else {
      // values, plot and operation are left for SetMainPanel, which runs after the confirmation.
      continue;
    }
    if (rc < 0 || p.Failed()) {
      // Looked up only for the message: a separator refused while saving is off gets the hint to
      // give log.
      int saving = 0;
      p.ui.GetInt(P.panelParam, res::param::kSaving, &saving);
      const bool dimmed = key == "separator" && saving == 0;
      return p.Fail("the parameters dialog refused " + key + "=" + value +
                    (dimmed ? " (the log file's settings are dimmed without a log file: give log=NAME)" : ""));
    }
  }
  return kDone;
}

/// The values and plots picked on the main panel, and the operation, after the
/// confirmation.
int SetMainPanel(Program& p, const Changes& changes) {
  const state::Panels& P = p.s.panels;
  for (const auto& [key, value] : changes) {
    if (key == "values") {
      // Clears what the loaded file had selected, so values replaces the selection instead of
      // adding to it.
      p.ui.UserMenu(P.menuHandle, res::menu::kDeleteAll);
      for (const std::string& label : SplitList(value)) {
        const state::SignalEntry* found = nullptr;
        for (const state::SignalEntry& e : p.s.config.sig_list)
          if (e.label == label) found = &e;
        if (found == nullptr) return p.Fail("the catalogue of this mode offers no value " + label);
        if (found->ranged()) return p.Fail(label + " is picked with an order range, which config does not offer");
        if (p.ui.UserDoubleClick(P.panelHandle, res::main_panel::kAvailableList, found->list_pos) < 0 ||
            p.Failed())
          return p.Fail("the signal list refused " + label);
      }
    } else if (key == "plot") {
      const auto& items = p.s.config.signals.items;
      for (const std::string& label : SplitList(value)) {
        int at = -1;
        // An item's text can carry a plot mark behind its label, which CutAtMark removes before
        // the comparison.
        for (std::size_t i = 0; i < items.size(); ++i)
          if (config::CutAtMark(items[i].text) == label) at = static_cast<int>(i);
        if (at < 0) return p.Fail(label + " is not among the values logged");
        if (!items[at].checked && p.ui.UserCheckItem(P.panelHandle, res::main_panel::kSignalList, at, true) < 0)
          return p.Fail("the signal list refused to plot " + label);
      }
    } else if (key == "operation") {
      // The menu item toggles: asking for step while trans_mode is 1, or for continuous while it
      // is not, needs no call.
      if ((value == "step") != (p.s.trans_mode == 1) && p.ui.UserMenu(P.menuHandle, res::menu::kStep) < 0)
        return p.Fail("the menu refused " + value + " operation");
    }
  }
  return p.Failed() ? kFailed : kDone;
}

/// The whole play: found analyzer, the file loaded when there is one, the changes, the
/// save to `out` (a private file first when it is standard output).
int Make(const AnalyzerChoice& choice, const std::string& model, const std::string& from,
         const std::string& from_log, const Changes& changes, const std::string& out) {
  // Without a resource, the alias text puts a simulated analyzer of the model on ASRL1. With one,
  // visa.conf is loaded instead and model has no effect.
  if (choice.resource.empty()) {
    visa::LoadAliasText("default-serial-map = off\nASRL1::INSTR = sim:" + model + "\n");
  } else {
    KeepAliasFile();
  }
  return PlayPrivately([&](Program& p) {
    if (p.Start() != kDone || p.FindAnalyzer(choice) != kDone) return kFailed;
    // The loaded file's log file is chosen again, as the operator keeps it.
    if (!from_log.empty()) p.op.AnswerFile(measure::kLogChooserTitle, [from_log] { return from_log; });
    // Loaded before the changes are played, so that they are applied on top of the file's
    // settings.
    if (!from.empty() && p.LoadConfiguration(from) != kDone) return kFailed;
    if (SetDialog(p, changes) != kDone) return kFailed;
    // Confirmed between the two steps: SetDialog fills the dialog's pages, and SetMainPanel reads
    // the signal list as the program holds it after the confirmation.
    if (p.ui.UserClick(p.s.panels.panelPar2, res::par2::kOk) < 0 || p.Failed())
      return p.Fail("the parameters dialog was not confirmed");
    if (SetMainPanel(p, changes) != kDone) return kFailed;
    // The current directory is the private one here, so a real out has to arrive absolute, as
    // OutputPath and InputFile make it.
    const std::string path = out == "-" ? (fs::current_path() / "made.qcf").string() : out;
    // Must be in place before the menu call, which opens the chooser.
    p.op.AnswerFile(setupfile::kSaveFileTitle, [path] { return path; });
    if (p.ui.UserMenu(p.s.panels.menuHandle, res::menu::kSave) < 0 || p.Failed() || !fs::exists(path))
      return p.Fail("the configuration was not saved");
    if (out != "-") return kDone;
    std::ifstream in(path, std::ios::binary);
    return WriteWhole("-", std::string(std::istreambuf_iterator<char>(in), {}));
  });
}

/// The model a file was made for, or -1 with the reason in `*why`.
int ModelOf(const std::string& path, setupfile::SetupRecords* setup, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // Fills *setup as well, which Show and Play go on reading after the model is accepted.
  const setupfile::ReadOutcome r = setupfile::ReadSetup(bytes, setupfile::Format::kCurrent, {}, setup);
  if (r.end == setupfile::ReadOutcome::End::kRefused) {
    *why = r.problem;
    return -1;
  }
  const int model = setup->as_param.model;
  // Callers index kModels with the result, so anything outside 0 to 2 ends here.
  if (model < 0 || model > 2) {
    *why = "no model of ours (" + std::to_string(model) + ")";
    return -1;
  }
  return model;
}

std::string Real(double v) {
  char text[32];
  // %g keeps six significant digits: 0.5 stays "0.5", while 1234567 becomes "1.23457e+06".
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

int Show(const std::string& path, const std::string& format, const std::string& out) {
  setupfile::SetupRecords r;
  std::string why;
  if (ModelOf(path, &r, &why) < 0) {
    std::fprintf(stderr, "%s: %s: %s\n", kTool, path.c_str(), why.c_str());
    return kFailed;
  }
  const state::AsParam& a = r.as_param;
  char buf[64];
  std::vector<std::pair<std::string, std::string>> fields;  // key, JSON value
  std::vector<std::pair<std::string, std::string>> lines;   // key, text
  // Keeps both forms of a field side by side; json must already be valid JSON, since it is later
  // written without quoting.
  auto both = [&](const std::string& key, const std::string& text, const std::string& json) {
    lines.emplace_back(key, text);
    fields.emplace_back(key, json);
  };
  both("model", kModels[a.model], JsonText(kModels[a.model]));
  std::string analyzer, sensors;
  for (const std::string& l : r.description.identity) analyzer += (analyzer.empty() ? "" : ", ") + l;
  for (const std::string& l : r.description.sensors) sensors += (sensors.empty() ? "" : "; ") + l;
  both("analyzer", analyzer, JsonText(analyzer));
  both("sensors", sensors, JsonText(sensors));
  // A code outside the table is shown as its number instead of indexing past the end.
  const std::string mode = a.mode >= 0 && a.mode < 5 ? kModes[a.mode] : std::to_string(a.mode);
  both("mode", mode, JsonText(mode));
  both("wiring", std::to_string(r.meas_param0.wire), std::to_string(r.meas_param0.wire));
  std::string ranges, ranges_json;
  // The count comes from the file, so it is capped at kMaxChannels before it indexes ch_range.
  for (int k = 0; k < std::min<int>(r.rchan_num, state::kMaxChannels); ++k) {
    const state::ChRange& c = r.ch_range[k];
    const std::string u = c.u_auto ? "auto" : Real(c.u_range) + " V";
    const std::string i = c.i_auto ? "auto" : Real(c.i_range) + " A";
    ranges += (k ? "; " : "") + std::string("channel ") + std::to_string(k + 1) + " U " + u + ", I " + i;
    // A first channel with automatic voltage and a 5 A current range gives {"channel": 1, "u":
    // "auto", "i": 5}: a fixed range is a bare number, without its unit.
    ranges_json += std::string(k ? ", " : "") + "{\"channel\": " + std::to_string(k + 1) + ", \"u\": " +
                   (c.u_auto ? "\"auto\"" : Real(c.u_range)) + ", \"i\": " + (c.i_auto ? "\"auto\"" : Real(c.i_range)) + "}";
  }
  both("ranges", ranges, "[" + ranges_json + "]");
  std::string values, values_json;
  for (const state::SignalItem& item : r.items) {
    const std::string label(config::CutAtMark(item.text));
    // What follows the mark prefix is the plot the value is drawn in; without a mark, plot stays
    // empty and JSON gets null.
    const std::size_t mark = item.text.find(config::kMarkPrefix);
    const std::string plot = mark == std::string::npos ? "" : item.text.substr(mark + config::kMarkPrefix.size());
    values += (values.empty() ? "" : ", ") + label + (plot.empty() ? "" : " (plot " + plot + ")");
    values_json += std::string(values_json.empty() ? "" : ", ") + "{\"name\": " + JsonText(label) +
                   ", \"plot\": " + (plot.empty() ? "null" : plot) + "}";
  }
  both("values", values, "[" + values_json + "]");
  both("interval", Real(a.interval) + " s", Real(a.interval));
  const std::string averaging = a.averaging >= 0 && a.averaging < 5 ? kAveraging[a.averaging] : "?";
  both("averaging", averaging, JsonText(averaging));
  std::string limit = "none";
  // The duration is looked at first, so it is the one shown when a file has both limits set.
  if (a.duration_limited == 1) {
    std::snprintf(buf, sizeof buf, "duration %02d:%02d:%02d", a.dur_hour, a.dur_min, a.dur_sec);
    limit = buf;
  } else if (a.date_limited == 1) {
    std::snprintf(buf, sizeof buf, "until %04d-%02d-%02dT%02d:%02d:%02d", a.stop_year, a.stop_month, a.stop_day,
                  a.stop_hour, a.stop_min, a.stop_sec);
    limit = buf;
  }
  both("limit", limit, JsonText(limit));
  std::string gating = "none";
  if (a.cond_logging == 1) gating = "digital inputs";
  // Assigned after the digital inputs, so the value trigger is what is shown when both are on.
  if (a.value_trigger == 1)
    gating = std::string("value trigger ") + (a.trigger_above ? "above " : "below ") + Real(a.trigger_level);
  both("gating", gating, JsonText(gating));
  // file_name is a fixed array that may be filled to its end without a terminator; strnlen stops
  // at its size.
  const std::string log = a.data_file == 1 ? std::string(a.file_name, strnlen(a.file_name, sizeof a.file_name)) : "off";
  both("log", log, JsonText(log));
  // The number is the fallback: code 124 is shown as "124", because no separator in the table has
  // it.
  std::string sep = std::to_string(a.separator);
  for (const auto& [name, code] : kSeparators)
    if (a.separator == code) sep = name;
  both("separator", sep, JsonText(sep));
  const std::string operation = r.trans_mode == 1 ? "step" : "continuous";
  both("operation", operation, JsonText(operation));

  std::string text;
  if (format == "json") {
    text = "{";
    for (std::size_t k = 0; k < fields.size(); ++k)
      text += (k ? ",\n " : "\n ") + JsonText(fields[k].first) + ": " + fields[k].second;
    text += "\n}\n";
  } else {
    for (const auto& [key, value] : lines) {
      // Keys are padded to 11 columns, two more than the longest of them, such as "averaging", so
      // a gap is left before the value.
      std::snprintf(buf, sizeof buf, "%-11s", key.c_str());
      text += buf + value + "\n";
    }
  }
  return WriteWhole(out, text);
}

int Play(const opts::Parsed& a) {
  constexpr const char* kName = "config";
  if (a.positional.empty()) return Usage(kName, "give show, new or set");
  const std::string action = a.positional[0];
  AnalyzerChoice choice;
  if (const std::string problem = AnalyzerOptions(a, &choice); !problem.empty()) return Usage(kName, problem);
  if (action == "show") {
    if (a.positional.size() != 2) return Usage(kName, "give one configuration file to show");
    const std::string format = a.Has("format") ? a.Value("format") : "text";
    if (format != "text" && format != "json") return Usage(kName, "unknown format " + format + " (text or json)");
    const InputFile file(a.positional[1], "stdin.qcf");
    // An option with only a short name is stored under "-o", dash included.
    return file.path().empty() ? kFailed : Show(file.path(), format, OutputPath(a.Has("-o") ? a.Value("-o") : "-"));
  }
  Changes changes;
  if (action == "new") {
    if (a.positional.size() != 1) return Usage(kName, "config new takes no file; give -o FILE");
    if (!a.Has("model")) return Usage(kName, "give the model with --model");
    if (IndexOf(kModels, 3, a.Value("model")) < 0) return Usage(kName, "unknown model " + a.Value("model"));
    if (!a.Has("values")) return Usage(kName, "give the values with --values");
    // Collects the keys in table order, which puts values before plot, as SetMainPanel needs: plot
    // looks among the values already logged.
    for (const char* key : kKeys)
      if (a.Has(key)) changes.emplace_back(key, a.Value(key));
  } else if (action == "set") {
    if (a.positional.size() < 3) return Usage(kName, "give the file and at least one KEY=VALUE");
    for (std::size_t k = 2; k < a.positional.size(); ++k) {
      const std::string& word = a.positional[k];
      // Split at the first "=", so "log=a=b" gives the key log and the value "a=b".
      const std::size_t eq = word.find('=');
      if (eq == std::string::npos) return Usage(kName, "not a KEY=VALUE: " + word);
      changes.emplace_back(word.substr(0, eq), word.substr(eq + 1));
    }
  } else {
    return Usage(kName, "unknown action " + action + " (show, new or set)");
  }
  for (const auto& [key, value] : changes)
    if (const std::string problem = CheckChange(key, value); !problem.empty()) return Usage(kName, problem);
  // In the order an operator works: the mode first (it changes the pages), then the
  // saving switch, which undims the log file's settings.
  const auto rank = [](const std::string& key) { return key == "mode" ? 0 : key == "log" ? 1 : 2; };
  // Stable, so keys of equal rank keep their given order: "interval=1 plot=P1 mode=ce" is played
  // as mode, interval, plot.
  std::stable_sort(changes.begin(), changes.end(),
                   [&rank](const auto& x, const auto& y) { return rank(x.first) < rank(y.first); });
  if (action == "new") return Make(choice, a.Value("model"), "", "", changes, OutputPath(a.Has("-o") ? a.Value("-o") : "-"));
  // Must outlive Make, which loads the set-up from this path.
  const InputFile file(a.positional[1], "stdin.qcf");
  if (file.path().empty()) return kFailed;
  setupfile::SetupRecords r;
  std::string why;
  const int model = ModelOf(file.path(), &r, &why);
  if (model < 0) {
    // Names the file as the user wrote it, not the path of the private copy made for "-".
    std::fprintf(stderr, "%s: %s: %s\n", kTool, a.positional[1].c_str(), why.c_str());
    return kFailed;
  }
  // -o decides first; without it, a set-up read from standard input goes to standard output, and a
  // named file is replaced.
  const std::string out = a.Has("-o") ? OutputPath(a.Value("-o")) : a.positional[1] == "-" ? "-" : file.path();
  // Empty when the file's data_file switch is not 1, and Make then prepares no chooser answer for
  // it.
  const std::string log = r.as_param.data_file == 1
                              ? std::string(r.as_param.file_name, strnlen(r.as_param.file_name, sizeof r.as_param.file_name))
                              : std::string();
  return Make(choice, kModels[model], file.path(), log, changes, out);
}

}  // namespace

const Command& ConfigCommand() {
  // Option keeps just the name pointer, so names must live as long as the static Command; the
  // literals in kKeys do.
  std::vector<opts::Option> options = {{"format", 0, "FORMAT"}, {"model", 0, "MODEL"}, {nullptr, 'o', "FILE"}};
  for (const char* key : kKeys) options.push_back({key, 0, "VALUE"});
  static const Command c{"config", "config show|new|set   a configuration file shown, made or changed without the desktop",
                         kHelp, WithAnalyzerOptions(options), Play};
  return c;
}

}  // namespace cli
