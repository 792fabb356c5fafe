/*
 * Fills a list control with a drive's recordings and projects and acts on mouse clicks in its
 * rows. cbStartTask asks for the drive, stores its directory in s.project_drive and has
 * ListProjects fill the list and s.project_files. Each row's value is an index into that vector,
 * which is how StopRow and RemoveRow get from a clicked row back to its file. They tell a running
 * row by the status text at the end of its label, so the label's layout matters to them as well as
 * to the display.
 */
#include "logger/project_list.h"

#include <cstdio>
#include <filesystem>

#include "discovery/discovery.h"
#include "driver/date_time.h"
#include "logger/drive_path.h"
#include "logger/project_remove.h"
#include "logger/project_status.h"
#include "logger/scope_memory.h"
#include "logger/stop_request.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace logger {
namespace {

namespace st = res::start;

/// A column mark: the list's escape code for "text from pixel x on, left-aligned".
std::string Mark(int x) { return "\x1bp" + std::to_string(x) + "l"; }

/// The text of the row's last column: its status.
std::string StatusOfRow(const std::string& label) {
  // The status follows the last mark: a label ending in "\x1bp500lrunning" gives "running". Shown
  // has replaced any escape byte in the path by "?", so a file name cannot pass for a mark.
  const std::size_t mark = label.rfind('\x1b');
  if (mark == std::string::npos) return {};
  const std::size_t l = label.find('l', mark);
  return l == std::string::npos ? std::string() : label.substr(l + 1);
}

/// The drive's file a row stands for, as the listing found it; empty for a row the
/// listing did not make.
std::string NameOfRow(const state::State& s, int value) {
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (value < 0 || static_cast<std::size_t>(value) >= s.project_files.size()) return {};
  return s.project_files[static_cast<std::size_t>(value)];
}

int ListWidth(ui::Ui& ui, int panel, int control) {
  ui::Value v = 0;
  ui.GetAttr(panel, control, ui::Attr::Width, &v);
  // A width that is not held as an int counts as 0, which puts the marks computed from it at pixel
  // 0.
  const int* w = std::get_if<int>(&v);
  return w ? *w : 0;
}

void ReportLeftovers(ui::Ui& ui, const Drive& drive, const std::vector<Leftover>& left) {
  if (left.empty()) return;
  std::string text;
  // Adds one heading with its names, one per line, and nothing when no leftover has that reason. A
  // blank line is not needed: the single line feed only parts a section from the one before.
  auto section = [&](Removal why, const std::string& heading) {
    std::string names;
    for (const Leftover& l : left)
      if (l.why == why) names += "\n" + Shown(l.name);
    if (names.empty()) return;
    text += (text.empty() ? "" : "\n") + heading + names;
  };
  section(Removal::kLeftAlone,
          "These files were left on the drive " + drive.dir() + ": they are links or lead outside it.");
  section(Removal::kFailed, "These files of the drive " + drive.dir() + " could not be deleted.");
  section(Removal::kUnchecked, "These names of the drive " + drive.dir() +
                                   " could not be looked at; files numbered after them may remain.");
  ui.MessagePopup(kLeftAloneTitle, text);
}

struct SelectedRow {
  int index = -1;
  int value = 0;
  std::string label;
};

bool Selected(ui::Ui& ui, int panel, int control, SelectedRow* row) {
  // The row index must be valid before the label is asked for. A value that is not an int leaves
  // row->value at 0.
  if (ui.GetActiveIndex(panel, control, &row->index) < 0 || row->index < 0) return false;
  ui::Value value = 0;
  if (ui.ItemLabel(panel, control, row->index, &row->label) < 0) return false;
  ui.ItemValue(panel, control, row->index, &value);
  if (const int* v = std::get_if<int>(&value)) row->value = *v;
  return true;
}

/// The row built afresh from its file in place of the old one.
void Rebuild(ui::Ui& ui, int panel, int control, const SelectedRow& row, const Drive& drive,
             const std::string& name) {
  // A successful insertion at row.index pushes the old row down by one, so that one is deleted.
  // When nothing was inserted, the old row is still at row.index and goes without a replacement.
  const int gone = InsertProjectProperties(ui, panel, control, row.index, row.value, drive, name) == 0
                       ? row.index + 1
                       : row.index;
  ui.DeleteItems(panel, control, gone, 1);
}

int StopRow(ui::Ui& ui, state::State& s, int panel, int control) {
  SelectedRow row;
  // Only a row whose label says "running" can be stopped; RemoveRow makes the opposite test, so no
  // row qualifies for both.
  if (!Selected(ui, panel, control, &row) || StatusOfRow(row.label) != "running") return -1;
  if (ui.ConfirmPopup(kStopTitle, kStopText) == 0) return -1;
  const Drive drive(s.project_drive);
  const std::string name = NameOfRow(s, row.value);
  // The disk is checked again after the confirmation, since the file may have changed since the
  // listing. The empty name from NameOfRow fails here too.
  if (!drive.Holds(name)) {
    ReportLeftovers(ui, drive, {{name, Removal::kLeftAlone}});
    return -1;
  }
  // The label may say "running" although the VEDRA is not working on this project. Then there is
  // nothing to stop, and only the status word is overwritten.
  if (CheckRunningStatus(drive, name) == 0) {
    drive.WriteWord(name, kStatusStale);
  } else {
    ui.SetWaitCursor(true);
    // The notice keeps row.value, so the row still leads to its file, and pending events are
    // processed before the stop request so that the notice can appear.
    ui.ReplaceItem(panel, control, row.index,
                   Shown(drive.PathOf(name)) + std::string(19, ' ') + "IS GOING TO IDLE. WAIT PLEASE",
                   row.value);
    ui.ProcessSystemEvents();
    RequestStop(ui, drive, name);
    ui.SetWaitCursor(false);
  }
  Rebuild(ui, panel, control, row, drive, name);
  return 0;
}

int RemoveRow(ui::Ui& ui, state::State& s, int panel, int control) {
  SelectedRow row;
  if (!Selected(ui, panel, control, &row) || StatusOfRow(row.label) == "running") return -1;
  if (ui.ConfirmPopup(kRemoveTitle, kRemoveText) == 0) return -1;
  const Drive drive(s.project_drive);
  const std::string name = NameOfRow(s, row.value);
  std::vector<Leftover> left;
  // Owns rather than Holds: when the listed file has gone meanwhile, its companion files are still
  // removed.
  if (!drive.Owns(name)) {
    ReportLeftovers(ui, drive, {{name, Removal::kLeftAlone}});
    return -1;
  }
  ui.SetWaitCursor(true);
  if (IsRecording(name))
    RemoveRecording(drive, StemOf(name), &left);
  else
    RemoveProject(drive, StemOf(name), &left);
  std::error_code ec;
  // Measured after the deletion, so the free space includes what was released. The sizes are in
  // bytes: 8589934592 is shown as 8192 MB, and a failed query as 0 MB.
  const std::filesystem::space_info space = std::filesystem::space(drive.dir(), ec);
  char text[160];
  std::snprintf(text, sizeof text, "Total disk space: %.0f MB\n Free space:  %.0f MB",
                ec ? 0.0 : static_cast<double>(space.capacity) / 1048576.0,
                ec ? 0.0 : static_cast<double>(space.free) / 1048576.0);
  ui.MessagePopup(kRemovedTitle, text);
  ReportLeftovers(ui, drive, left);
  // Only the row goes; s.project_files keeps its entry, so the values of the remaining rows still
  // index the right names.
  ui.DeleteItems(panel, control, row.index, 1);
  ui.SetWaitCursor(false);
  return 0;
}

}  // namespace

int InsertProjectProperties(ui::Ui& ui, int panel, int control, int index, int value,
                            const Drive& drive, const std::string& name) {
  // The later marks scale with the list's width: at 600 pixels the last activity stands at 300 and
  // 380 and the status at 500.
  const int w = ListWidth(ui, panel, control);
  std::string label = Shown(drive.PathOf(name));
  const bool recording = IsRecording(name);
  if (recording) {
    const std::string r = StemOf(name);
    const std::string first = r + "_0.pqr";
    if (!drive.Holds(first)) return -1;
    auto word = [&](const std::string& file, int i) {
      // A missing file or a file too short for the word counts as 0, so a recording without its
      // ".act" file still gets a row.
      return static_cast<std::uint32_t>(drive.Word(file, i).value_or(0));
    };
    label += Mark(100) + driver::LongVARO2Date(word(first, 0));
    label += Mark(180) + driver::LongVARO2Time(word(first, 1));
    label += Mark(w / 2) + driver::LongVARO2Date(word(r + ".act", 0));
    label += Mark(19 * w / 30) + driver::LongVARO2Time(word(r + ".act", 1));
  }
  // The status must stay the last column, because StatusOfRow reads whatever follows the final
  // mark. An unreadable word is passed on as nothing, not as 0.
  label += Mark(5 * w / 6) + StatusText(drive.Word(name), recording);
  return ui.InsertItem(panel, control, index, label, value) < 0 ? -1 : 0;
}

int ListProjects(ui::Ui& ui, int panel, int control, const Drive& drive,
                 std::vector<std::string>* files) {
  files->clear();
  for (const char* ext : {".hdr", ".tml"})
    for (const std::string& name : drive.Matching(ext)) {
      // The count serves as both position and value. A file whose row was refused is not stored,
      // so the next one takes the same number and rows and names stay in step.
      const int count = static_cast<int>(files->size());
      if (InsertProjectProperties(ui, panel, control, count, count, drive, name) == 0)
        files->push_back(name);
    }
  return static_cast<int>(files->size());
}

int cbPrList(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::LeftDoubleClick) return StopRow(ui, s, panel, control);
  if (event == ui::Event::RightClick) return RemoveRow(ui, s, panel, control);
  return 0;
}

int cbStartTask(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int d1,
                int d2) {
  const bool logger = ui::GetI(ui, panel, st::kLogger) != 0;
  // Everything but a double click on the logger route with action 2 goes to the discovery. The
  // scope memory is set only after a double click there that returned 0.
  if (event != ui::Event::LeftDoubleClick || !logger || ui::GetI(ui, panel, st::kLoggerAction) != 2) {
    const int rc = discovery::cbStartTask(ui, s, panel, control, event, d1, d2);
    if (rc == 0 && logger && event == ui::Event::LeftDoubleClick) SetLoggerScopeMemory(ui, s);
    return rc;
  }
  ui.ResetTextBox(panel, st::kIdentity, "");
  ui.ResetTextBox(panel, st::kSensors, "");
  ui::Show(ui, panel, st::kProjectList, true);
  for (int c : {st::kIdentity, st::kOptions, st::kSensors}) ui::Show(ui, panel, c, false);
  // The list must be empty before ListProjects, which inserts from index 0 with values counted
  // from 0.
  ui.ClearList(panel, st::kProjectList);
  std::string dir;
  // Without a directory the list stays empty, and s.project_drive and s.project_files keep their
  // earlier contents.
  if (ui.DirSelectPopup("", discovery::kSelectDriveTitle, &dir) == 0) return -1;
  const Drive drive(dir);
  s.project_drive = drive.dir();
  ListProjects(ui, panel, st::kProjectList, drive, &s.project_files);
  return 0;
}

}  // namespace logger
