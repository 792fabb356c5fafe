/*
 * Carries the whole set-up between the program's records and a file on disk. Saving captures the
 * records, turns them into bytes, parses those bytes again as a trial and only then replaces the
 * file. Loading parses into a captured copy, so a refused file never reaches the records; TakeOver
 * hands the copy over afterwards. LoadConfiguration chooses the reader by the path, and once the
 * records are filled it refreshes the panels from them and runs the parameters dialog's
 * confirmation last.
 */
#include "setupfile/config_file.h"

#include <algorithm>
#include <cctype>

#include "config/signal_panel.h"
#include "config/text_format.h"
#include "resources/quenda_uir.h"
#include "setupfile/replace_file.h"
#include "setupfile/saved_parameter.h"
#include "setupfile/setup_image.h"
#include "setupfile/setup_state.h"

namespace setupfile {
namespace {

void Refuse(ui::Ui& ui, const std::string& path, const std::string& problem) {
  ui.MessagePopup(kNonFatalTitle,
                  config::Format("The configuration file %s was not loaded:\n%s\nNothing was changed.",
                                 {path, problem}));
}

/// The file's bytes, or a message and false.
bool ReadFile(ui::Ui& ui, const std::string& path, std::vector<std::uint8_t>* bytes) {
  const int status = ReadWholeFile(path, kConfigFileMax, bytes);
  if (status == 0) return true;
  Refuse(ui, path,
         status == kFileTooLarge ? "It is too large to be a configuration file."
                                 : "It cannot be read.");
  return false;
}

/// Reads `path` into a copy of the program's records. False after a message when the
/// file is refused.
bool Read(ui::Ui& ui, const state::State& s, const std::string& path, Format format,
          SetupRecords* setup, ReadOutcome* out) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(ui, path, &bytes)) return false;
  *setup = CaptureSetup(ui, s);
  // ReadSetup compares the file with the present analyzer while it overwrites setup->description,
  // so the present description has to be copied out first; passing the field itself would compare
  // the file's lines with themselves.
  const Description now = setup->description;
  *out = ReadSetup(bytes, format, now, setup);
  if (out->end != ReadOutcome::End::kRefused) return true;
  Refuse(ui, path, out->problem);
  return false;
}

}  // namespace

bool IsOlderFormat(const std::string& path) {
  std::string lower = path;
  // tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(".kcf") != std::string::npos;
}

int save_measurement(ui::Ui& ui, state::State& s, const std::string& path, float version) {
  // The version goes into the live record before the capture because the image carries it and
  // takes its record lengths from it; it stays there even when the save fails.
  s.as_param.version = version;
  const SetupRecords setup = CaptureSetup(ui, s);
  const std::vector<std::uint8_t> bytes = SetupImage(setup);
  // What would not load back is not written.
  SetupRecords check = setup;
  const ReadOutcome back = ReadSetup(bytes, Format::kCurrent, setup.description, &check);
  if (back.end == ReadOutcome::End::kRefused) {
    ui.MessagePopup(kNonFatalTitle,
                    config::Format("The configuration was not saved to %s:\n%s",
                                   {path, back.problem}));
    return -1;
  }
  const int status = ReplaceFile(path, bytes);
  if (status < 0) {
    ui.MessagePopup(kNonFatalTitle,
                    config::Format("The configuration could not be written to %s.\n"
                                   "The file there was left as it was.",
                                   {path}));
  }
  return status;
}

int load_measurement(ui::Ui& ui, state::State& s, const std::string& path, int* analyzerMismatch,
                     int* sensorMismatch, int* optionMismatch, float version) {
  *analyzerMismatch = *sensorMismatch = *optionMismatch = 0;
  SetupRecords setup;
  ReadOutcome out;
  if (!Read(ui, s, path, Format::kCurrent, &setup, &out)) return -1;
  if (out.analyzer_mismatch) {
    // Records for another model would mislead every page and the settings script.
    *analyzerMismatch = 1;
    ui.MessagePopup(kNonFatalTitle, kAnalyzerMismatchText);
    return 0;
  }
  TakeOver(setup, s);
  // A file that ended early leaves here with all three flags 0: its records are taken over, but
  // the version passed in is not put back and no mismatch is reported.
  if (out.end != ReadOutcome::End::kComplete) return 0;
  *sensorMismatch = out.sensor_mismatch ? 1 : 0;
  *optionMismatch = out.option_mismatch ? 1 : 0;
  if (*sensorMismatch) ui.MessagePopup(kNonFatalTitle, kSensorMismatchText);
  if (*optionMismatch) ui.MessagePopup(kNonFatalTitle, kOptionMismatchText);
  if (out.condV8_read < state::kMaxChannels) ui.MessagePopup(kNonFatalTitle, kTransientsText);
  s.as_param.version = version;
  return 0;
}

int load_measurement0(ui::Ui& ui, state::State& s, const std::string& path) {
  SetupRecords setup;
  ReadOutcome out;
  if (!Read(ui, s, path, Format::kOlder, &setup, &out)) return -1;
  // An older file carries no description of its analyzer, so there is no mismatch to check before
  // the records are taken over.
  TakeOver(setup, s);
  return 0;
}

int LoadConfiguration(ui::Ui& ui, state::State& s, const std::string& path, float version) {
  int analyzer = 0, sensor = 0, option = 0;
  const int status = IsOlderFormat(path)
                         ? load_measurement0(ui, s, path)
                         : load_measurement(ui, s, path, &analyzer, &sensor, &option, version);
  if (status < 0) return status;
  // An analyzer mismatch also arrives here with status 0, so it is told apart by its flag: the
  // records did not change and the panels need no refresh, yet the confirmation below still runs.
  if (analyzer != 1) {
    SetSavedParameter(ui, s, analyzer, sensor, option);
    config::SetSignalBox(ui, s, s.as_param.mode);
    config::InsertTrigAttr(ui, s);
  }
  ui.CallCtrlCallback(s.panels.panelPar2, res::par2::kOk, ui::Event::Commit, 0, 0);
  return 0;
}

void cbSave(ui::Ui& ui, state::State& s, float version) {
  ui::FileRequest request{"", "*.qcf", "*.qcf", kSaveFileTitle, ui::FileMode::Save, true};
  std::string path;
  if (ui.FileSelectPopup(request, &path) > 0) save_measurement(ui, s, path, version);
}

void cbLoad(ui::Ui& ui, state::State& s, float version) {
  ui::FileRequest request{"", "new.qcf", "*.kcf;*.qcf", kLoadFileTitle, ui::FileMode::Load, true};
  std::string path;
  if (ui.FileSelectPopup(request, &path) > 0) LoadConfiguration(ui, s, path, version);
}

}  // namespace setupfile
