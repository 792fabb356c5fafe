// libFuzzer target for everything the program reads from a VEDRA drive: "varo.par",
// "syslog", "logconf.cfg", a project file, a recording header, its first data file,
// activity and counter files. The input is cut into those files (a 16-bit little-endian
// length before each); then the drive is explored, listed and its running projects
// stopped, as the start page and a transfer do.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "discovery/discovery.h"
#include "logger/drive.h"
#include "logger/project_list.h"
#include "logger/project_status.h"
#include "logger/transfer.h"
#include "shell/ui/headless.h"
#include "state/state.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"varo.par",  "syslog",    "logconf.cfg",    "P.tml",       "P_0.hdr",
                              "P_0_0.pqr", "P_0.act",   "Pcounter.bin",   "Q_1.hdr",     "Q_1_0.pqr"};

const fs::path& Drive() {
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/quenda_drive_fuzz_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    return fs::path(tmpl);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = Drive();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  std::size_t at = 0;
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
  logger::ListProjects(h.ui, panel, 1, drive);
  logger::StopRunningProjects(h.ui, s, data_path);
  return 0;
}
