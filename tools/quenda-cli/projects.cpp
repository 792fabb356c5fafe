#include <dirent.h>
#include <errno.h>

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <ostream>

#include "discovery/discovery.h"
#include "logger/project_list.h"
#include "resources/quenda_uir.h"
#include "tools/quenda-cli/commands.h"

namespace cli {
namespace {

namespace st = res::start;

/// A project-list row: its file as the listing found it, and its label's columns.
struct Row {
  std::string file;
  std::vector<std::string> columns;  // recording: start date, time, last date, time, status
};

Row Split(const std::string& label) {
  Row row;
  std::size_t at = label.find('\x1b');
  while (at != std::string::npos) {
    const std::size_t text = label.find('l', at);
    const std::size_t next = label.find('\x1b', at + 1);
    if (text != std::string::npos && text < next) row.columns.push_back(label.substr(text + 1, next - text - 1));
    at = next;
  }
  return row;
}

/// A file name as a terminal can take it: control bytes and the backslash as \xHH, so
/// that the name can be given back byte for byte (in a shell as $'...').
std::string Printable(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F && c != '\\') {
      out += c;
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02x", u);
      out += esc;
    }
  }
  return out;
}

std::vector<Row> Rows(Program& p) {
  std::vector<Row> rows;
  if (const auto v = p.ui.ViewControl(p.s.panels.panelStart, st::kProjectList))
    for (const ui::ListItem& item : v->items) {
      rows.push_back(Split(item.label));
      const int* value = std::get_if<int>(&item.value);
      if (value && *value >= 0 && static_cast<std::size_t>(*value) < p.s.project_files.size())
        rows.back().file = p.s.project_files[static_cast<std::size_t>(*value)];
    }
  return rows;
}

void Print(const std::vector<Row>& rows, std::ostream& out) {
  out << std::left << std::setw(32) << "NAME" << std::setw(11) << "KIND" << std::setw(21)
      << "START" << std::setw(21) << "LAST ACTIVITY" << "STATUS\n";
  for (const Row& r : rows) {
    const bool recording = r.columns.size() == 5;
    auto col = [&](std::size_t i) { return i < r.columns.size() ? r.columns[i] : std::string(); };
    out << std::setw(32) << Printable(r.file) << std::setw(11) << (recording ? "recording" : "project")
        << std::setw(21) << (recording ? col(0) + " " + col(1) : "-") << std::setw(21)
        << (recording ? col(2) + " " + col(3) : "-") << (r.columns.empty() ? "" : r.columns.back())
        << "\n";
  }
}

/// The row of `name`: its file name, or the name without its extension when only one
/// row has it. -1 when none does, -2 when several do.
int RowOf(const std::vector<Row>& rows, const std::string& name) {
  int stem_match = -1, stems = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& file = rows[i].file;
    if (file == name) return static_cast<int>(i);
    if (file.size() == name.size() + 4 && file.starts_with(name) &&
        (file.ends_with(".tml") || file.ends_with(".hdr"))) {
      stem_match = static_cast<int>(i);
      ++stems;
    }
  }
  return stems > 1 ? -2 : stem_match;
}

/// The program's messages other than the removal's report count as failures.
bool ToldOfFailure(const Program& p) {
  // Program::Failed cannot be used here, as it counts any message, the removal's report included.
  for (const app::ShownMessage& m : p.op.Messages())
    if (m.title != logger::kRemovedTitle) return true;
  return false;
}

}  // namespace

int Projects(Program& p, const std::string& drive, const ProjectAction& action,
             std::ostream& out) {
  p.op.AnswerDirectory(discovery::kSelectDriveTitle, drive);
  p.op.AnswerConfirm(logger::kStopTitle, true);
  p.op.AnswerConfirm(logger::kRemoveTitle, true);
  // The removal's report of the disk space is news, not a failure.
  p.op.SetMessageSink([](const app::ShownMessage& m) {
    std::fprintf(m.title == logger::kRemovedTitle ? stdout : stderr, "%s: %s\n", m.title.c_str(),
                 m.text.c_str());
  });
  // A drive that cannot be read would list as one without projects.
  if (DIR* d = ::opendir(drive.c_str())) {
    ::closedir(d);
  } else {
    return p.Fail("cannot read the drive " + drive + ": " + std::strerror(errno));
  }
  if (p.Start() != kDone) return kFailed;
  const int start = p.s.panels.panelStart;
  if (p.ui.UserClick(start, st::kLogger) < 0 || p.ui.UserSetValue(start, st::kLoggerAction, 2) < 0 ||
      p.ui.CallCtrlCallback(start, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0) < 0 ||
      ToldOfFailure(p))
    return p.Fail("the drive " + drive + " was not listed");
  if (action.kind != ProjectAction::Kind::kList) {
    const std::vector<Row> rows = Rows(p);
    const int row = RowOf(rows, action.name);
    if (row == -2) return p.Fail("several rows are named " + Printable(action.name) + "; give the file name");
    if (row < 0) return p.Fail("no project or recording " + Printable(action.name) + " on " + drive);
    const bool running = !rows[row].columns.empty() && rows[row].columns.back() == "running";
    const bool stop = action.kind == ProjectAction::Kind::kStop;
    if (stop != running)
      return p.Fail(Printable(rows[row].file) + (stop ? " is not running" : " is running; stop it first"));
    const int done = stop ? p.ui.UserDoubleClick(start, st::kProjectList, row)
                          : p.ui.UserRightClick(start, st::kProjectList, row);
    if (done < 0 && !ToldOfFailure(p)) return p.Fail("nothing was done to " + Printable(action.name));
  }
  Print(Rows(p), out);
  return ToldOfFailure(p) ? kFailed : kDone;
}

}  // namespace cli
