#include "measure/notebook.h"

#include <ctime>
#include <vector>

#include "resources/quenda_uir.h"

namespace measure {

// Cut at the first "." of the log file's own name: a dot in a folder ("run.2/") must not
// move the notebook out of the folder the operator chose.
std::string NotebookFileName(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  const std::size_t own = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = file_name.find('.', own);
  return std::string(file_name.substr(0, dot)) + "_not.txt";
}

std::string TimeStampLine(const base::Clock& clock) {
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(clock.WallNow()));
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d     ", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

int EditNoteBook(ui::Ui& ui, state::State& s, int show, int stamp, int open) {
  const int note = s.panels.panelNote;
  // The file belongs to a session: outside one, a file made now would be emptied and
  // never written, and the last session's file would be lost.
  if (s.as_param.data_file == 1 && open == 0 && s.VAROX_open.load() == 1) {
    const std::string name = NotebookFileName(s.as_param.file_name);
    ui.SetAttr(note, res::note::kText, ui::Attr::Label, name);
    s.f_note.reset(std::fopen(name.c_str(), "wb"));
    s.note_open = 1;
  }
  if (stamp == 1) ui.AppendLine(note, res::note::kText, TimeStampLine(ui.clock()));
  if (show == 1) {
    ui.DisplayPanel(note);
    // Typing goes into the notes, after the stamp just added; a Space must not press OK.
    ui.SetActiveCtrl(note, res::note::kText);
  }
  return 0;
}

int WriteNoteBook(ui::Ui& ui, state::State& s, std::FILE* file) {
  if (file == nullptr) return -1;
  std::vector<std::string> lines;
  ui.GetLines(s.panels.panelNote, res::note::kText, 0, -1, &lines);
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
  }
  return std::fflush(file) == 0 ? 0 : -1;
}

void cbNotebook(ui::Ui& ui, state::State& s) { EditNoteBook(ui, s, 1, 1, s.note_open); }

int cbNoteOK(ui::Ui& ui, state::State& s, int, int, ui::Event event, int, int) {
  if (event == ui::Event::Commit) ui.HidePanel(s.panels.panelNote);
  return 0;
}

}  // namespace measure
