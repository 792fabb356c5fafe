// libFuzzer target for everything the program reads from a VEDRA drive: "varo.par",
// "syslog", "logconf.cfg", a project file, a recording header, its first data file,
// activity and counter files, and the names of the drive's files. The input names one
// project, then is cut into those files (a 16-bit little-endian length before each);
// then the drive is explored, listed, every row stopped and removed, and its running
// projects stopped, as the start page and a transfer do.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "discovery/discovery.h"
#include "logger/drive.h"
#include "logger/drive_path.h"
#include "logger/project_list.h"
#include "logger/project_status.h"
#include "logger/transfer.h"
#include "shell/ui/headless.h"
#include "state/state.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"varo.par",  "syslog",    "logconf.cfg",    "P.tml",       "P_0.hdr",
                              "P_0_0.pqr", "P_0.act",   "Pcounter.bin",   "Q_1.hdr",     "Q_1_0.pqr"};

/// The drive: a directory of its own under $TMPDIR, removed when the fuzzer ends.
class ScratchDrive {
 public:
  ScratchDrive() {
    std::string tmpl = (fs::temp_directory_path() / "quenda_drive_fuzz_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~ScratchDrive() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Drive() {
  static const ScratchDrive drive;
  return drive.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = Drive();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  // The input's first byte n and the n bytes after it name one more project, with its
  // first text file: any bytes a file name may hold, up to the longest name, control
  // bytes and look-alikes included. The rest is cut into the drive's files.
  std::size_t at = size > 0 ? 1 + std::min<std::size_t>(data[0] % 252, size - 1) : 0;
  std::string extra(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), at > 0 ? at - 1 : 0);
  for (char& c : extra)
    if (c == '/' || c == '\0') c = '_';
  if (!extra.empty()) {
    const char status[4] = {static_cast<char>(extra[0] & 3), 0, 0, 0};  // 0 to 3
    std::ofstream(dir / (extra + ".tml"), std::ios::binary).write(status, 4);
    std::ofstream(dir / (extra + "_0.txt"), std::ios::binary) << "x";
  }
  for (const char* name : kFiles) {
    if (at + 2 > size) break;
    const std::size_t n = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    at += 2;
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data + at),
                                                      static_cast<std::streamsize>(n));
    at += n;
  }

  ui::Headless h;
  h.op.SetLogOnly(true);
  state::State s;
  const std::string data_path = (dir / "new.txt").string();
  state::SetFileName(&s.as_param, data_path.c_str());
  discovery::Discovered found;
  state::Iface logger_iface;
  logger_iface.if_type = state::kIfLogger;
  discovery::VAROExplore(h.ui, s, logger_iface, &found);

  const logger::Drive drive(dir.string());
  for (const char* name : {"P.tml", "P_0.hdr", "Q_1.hdr"}) logger::CheckRunningStatus(drive, name);
  ui::ControlDef list;
  list.id = 1, list.kind = ui::ControlKind::ListBox, list.width = 600;
  ui::PanelDef page;
  page.id = 1, page.controls = {list};
  h.ui.RegisterResource(ui::Resource{"drive.uir", {page}});
  const int panel = h.ui.LoadPanel(0, "drive.uir", 1);
  s.project_drive = drive.dir();
  const int rows = logger::ListProjects(h.ui, panel, 1, drive, &s.project_files);
  // Every row stopped and removed as the operator would, the last row first.
  for (int row = rows - 1; row >= 0; --row) {
    h.ui.SetActiveIndex(panel, 1, row);
    logger::cbPrList(h.ui, s, panel, 1, ui::Event::LeftDoubleClick, 0, 0);
    h.ui.SetActiveIndex(panel, 1, row);
    logger::cbPrList(h.ui, s, panel, 1, ui::Event::RightClick, 0, 0);
  }
  // Whatever its bytes, a listed project of a plain name went with its own row.
  const std::string tml = extra + ".tml";
  if (!extra.empty() && extra[0] != '.' && logger::PlainDriveName(tml) &&
      (fs::exists(fs::symlink_status(dir / tml, ec)) || fs::exists(fs::symlink_status(dir / (extra + "_0.txt"), ec))))
    std::abort();
  logger::StopRunningProjects(h.ui, s, data_path);
  return 0;
}
