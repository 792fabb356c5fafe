#include "logger/transfer.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "config/settings.h"
#include "logger/drive_path.h"
#include "logger/project_file.h"
#include "logger/project_status.h"
#include "logger/samples_choice.h"
#include "logger/stop_request.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace logger {
namespace {

std::string FileName(const state::AsParam& a) {
  return std::string(a.file_name, strnlen(a.file_name, sizeof a.file_name));
}

/// The stop of a running file found before a transfer, with the main panel's notice up.
StopEnd StopWithNotice(ui::Ui& ui, state::State& s, const Drive& drive, const std::string& name) {
  const int main = s.panels.panelHandle;
  ui.SetWaitCursor(true);
  Show(ui, main, res::main_panel::kDriveNotice, true);
  const StopEnd end = RequestStop(ui, drive, name);
  Show(ui, main, res::main_panel::kDriveNotice, false);
  ui.SetWaitCursor(false);
  return end;
}

/// Stops the running files among `names`; `asked` is the shared one question.
/// -1 when the transfer must not go on, else the number of stops acknowledged.
int StopRunning(ui::Ui& ui, state::State& s, const Drive& drive,
                const std::vector<std::string>& names, bool* asked) {
  int stopped = 0;
  for (const std::string& name : names) {
    if (drive.Word(name) != kStatusRunning) continue;
    if (asked != nullptr && !*asked) {
      *asked = true;
      if (ui.ConfirmPopup(kRunningTitle, kRunningText) == 0) return -1;
    }
    // Nobody works on a file that is not the active one: no request is answered.
    if (CheckRunningStatus(drive, name) == 0) {
      drive.WriteWord(name, kStatusStale);
      continue;
    }
    if (StopWithNotice(ui, s, drive, name) != StopEnd::Acknowledged) return -1;
    ++stopped;
  }
  return stopped;
}

/// "setting.cfg" with its third line naming `project` as the VEDRA finds it.
std::optional<std::string> SettingsFor(const std::string& project) {
  std::ifstream in(config::kSettingsFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return std::nullopt;
  std::size_t from = 0;
  for (int line = 0; line < 2; ++line) {
    std::size_t lf = text.find('\n', from);
    if (lf == std::string::npos) {
      text += '\n';
      lf = text.size() - 1;
    }
    from = lf + 1;
  }
  std::size_t end = text.find('\n', from);
  if (end == std::string::npos) end = text.size();
  text.replace(from, end - from, std::string(kVedraHome) + project);
  if (from + kVedraHome.size() + project.size() == text.size()) text += '\n';
  return text;
}

}  // namespace

int StopRunningProjects(ui::Ui& ui, state::State& s, const std::string& data_path) {
  const Drive drive(DriveDirectory(data_path));
  bool asked = false;
  if (StopRunning(ui, s, drive, drive.Matching(".tml"), &asked) < 0) return 0;
  // Recordings are stopped without a question of their own.
  const int recordings = StopRunning(ui, s, drive, drive.Matching(".hdr"), nullptr);
  if (recordings < 0) return 0;
  if (recordings > 0) ui.Delay(kAfterRecordingPause);
  return 1;
}

int CopyFileToVEDRA(ui::Ui& ui, state::State& s) {
  state::AsParam& a = s.as_param;
  a.project_number0 = s.number0;
  a.project_numbytes = s.numbytes;
  a.project_hwelle = s.hwelle;
  const char sep = static_cast<char>(a.separator);

  SampledProject pairs;
  if (a.sampling_on != 0 && ChooseSamples(ui, s, sep, &pairs) < 0) return -1;
  const std::string path = FileName(a);
  const std::optional<std::string> project = ProjectName(path);
  if (!project) {
    ui.MessagePopup("Error", kCopyErrorText);
    return -1;
  }
  const Drive drive(DriveDirectory(path));
  std::string command;
  ui.GetString(s.panels.panelHandle, res::main_panel::kCommandLine, &command);
  const std::string tml = *project + ".tml";
  std::string why;
  if (drive.Replace(tml, ProjectFileImage(s, command, a.sampling_on ? &pairs : nullptr), &why) < 0) {
    ui.MessagePopup("Error", std::string(kCopyErrorText) + " " + drive.PathOf(tml) + ": " + why);
    return -1;
  }

  const std::optional<std::string> script = SettingsFor(*project);
  if (!script) {
    ui.MessagePopup("Error", std::string(kCopyErrorText) + " " + config::kSettingsFile);
    return -1;
  }
  if (drive.Holds(kLogconfName)) {
    drive.Remove(kLogconfName);
    ui.Delay(kScriptPause);
  }
  if (drive.Replace(kLogconfName, *script, &why) < 0) {
    ui.MessagePopup("Error", std::string(kCopyErrorText) + " " + config::kSettingsFile + " to " +
                                 drive.PathOf(kLogconfName) + ": " + why);
    return -1;
  }
  return 0;
}

int TransferProject(ui::Ui& ui, state::State& s, int sampling) {
  // The project file tells the VEDRA which kind of project it is.
  s.as_param.sampling_on = sampling != 0 ? 1 : 0;
  const std::string path = FileName(s.as_param);
  if (StopRunningProjects(ui, s, path) == 0) return -1;
  if (CopyFileToVEDRA(ui, s) < 0) return -1;
  ui.MessagePopup(kTransferredTitle, kTransferredText);
  return 0;
}

}  // namespace logger
