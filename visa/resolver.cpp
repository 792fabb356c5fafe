#include "visa/resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>

#include "visa/config_state.h"
#include "visa/gpib_adapter_backend.h"
#include "visa/gpib_adapter_target.h"
#include "visa/gpib_backend.h"
#include "visa/serial_backend.h"
#include "visa/sim_backend.h"
#include "visa/tcp_backend.h"
#include "visa/visa_config.h"

namespace visa {
namespace {

constexpr const char* kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};

// Builds the sentence for a serial name without a device. With two devices found, ASRL5 reads
// "ASRL5::INSTR maps to nothing: ...", ending in "the 2 serial devices found are ASRL1..ASRL2".
// Only the first alias file error is appended.
std::string NoMapping(const ResourceName& name, const AliasFile& aliases, const std::vector<std::string>& devices) {
  std::string why = name.Canonical() + " maps to nothing: ";
  why += aliases.origin.empty() ? "there is no visa.conf" : "it has no alias in " + aliases.origin;
  if (name.intf == Interface::Serial) {
    const std::size_t n = devices.size();
    if (!aliases.default_serial_map) why += " and it sets default-serial-map = off";
    else if (n == 0) why += " and no serial devices were found";
    else if (n == 1) why += " and the only serial device found is ASRL1 (" + devices[0] + ")";
    else why += " and the " + std::to_string(n) + " serial devices found are ASRL1..ASRL" + std::to_string(n);
  }
  if (!aliases.errors.empty()) why += " (" + aliases.errors.front() + ")";
  return why;
}

// A ttyS node exists for every possible UART; sysfs says type 0 when none is fitted.
bool SerialPortPresent(const std::string& path) {
  const std::string base = path.substr(path.rfind('/') + 1);
  // Only ttyS nodes under /dev/ are checked against sysfs; USB and ACM nodes, or a different
  // device directory, count as present.
  if (base.rfind("ttyS", 0) != 0 || path.rfind("/dev/", 0) != 0) return true;
  std::ifstream type("/sys/class/tty/" + base + "/type");
  int t = -1;
  // A type that cannot be read counts as present, so a port is hidden only on a definite 0.
  return !(type >> t) || t != 0;
}

// The devices ASRL1..n stand for under these aliases.
std::vector<std::string> MappedSerialDevices(const AliasFile& aliases) {
  return aliases.default_serial_map ? DefaultSerialDevices() : std::vector<std::string>{};
}

// The serial ports that visa.conf gives to '++' GPIB adapters: they are no analyzer's
// port, and probing one as a serial instrument would cost the adapter's session.
std::vector<std::string> AdapterPorts(const AliasFile& aliases) {
  std::vector<std::string> ports;
  auto add = [&](const std::string& target) {
    AdapterTarget t;
    std::string why;
    if (IsAdapterTarget(target) && ParseAdapterTarget(target, &t, &why) && !t.tcp) ports.push_back(t.path);
  };
  for (const BoardAlias& b : aliases.gpib_boards) add(b.target);
  for (const Alias& a : aliases.aliases) add(a.target);
  return ports;
}

// Whether two device paths are one device: the same node, or the same name.
bool SameDevice(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool IsAdapterPort(const std::string& path, const std::vector<std::string>& adapter_ports) {
  return std::any_of(adapter_ports.begin(), adapter_ports.end(),
                     [&](const std::string& p) { return SameDevice(path, p); });
}

}  // namespace

ConfigState& Config() {
  static ConfigState c;
  return c;
}

void RefreshAliases() {
  ConfigState& c = Config();
  {
    // The lock is dropped before the file is searched for and read. If fixed aliases are set in
    // that gap, storing the searched ones does no harm, because CurrentAliases prefers the fixed
    // ones.
    std::lock_guard lock(c.mutex);
    if (c.fixed) return;
  }
  const std::string path = FindAliasFilePath();
  // Stays empty when no file is found, so aliases from a file that has since been removed
  // disappear.
  AliasFile file;
  if (!path.empty()) ReadAliasFile(path, &file);  // gone since it was found: no file
  std::lock_guard lock(c.mutex);
  c.searched = std::move(file);
}

AliasFile CurrentAliases() {
  ConfigState& c = Config();
  std::lock_guard lock(c.mutex);
  return c.fixed ? *c.fixed : c.searched;
}

std::vector<std::string> DefaultSerialDevices() {
  std::string dir;
  {
    ConfigState& c = Config();
    std::lock_guard lock(c.mutex);
    dir = c.device_dir;
  }
  std::vector<std::pair<int, unsigned>> found;  // (family, number)
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      for (int f = 0; f < 3; ++f) {
        const std::string_view fam(kFamilies[f]);
        // A bare family name such as "ttyS" is skipped, since at least one character must follow
        // it.
        if (n.size() <= fam.size() || n.substr(0, fam.size()) != fam) continue;
        const std::string_view digits = n.substr(fam.size());
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The whole suffix must be a number that fits: "ttyUSB3" is taken, "ttyUSB3x" is not.
        if (ec == std::errc() && end == digits.data() + digits.size()) found.emplace_back(f, v);
      }
    }
    ::closedir(d);
  }
  // The position in this order is the ASRL number, and readdir promises no order. Numbers compare
  // as integers: ttyUSB0, ttyS10 and ttyS2 become ttyS2 (ASRL1), ttyS10 (ASRL2) and ttyUSB0
  // (ASRL3).
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (const auto& [f, v] : found) paths.push_back(dir + "/" + kFamilies[f] + std::to_string(v));
  return paths;
}

std::string AliasTarget(const ResourceName& name) {
  const AliasFile aliases = CurrentAliases();
  const Alias* a = aliases.Find(name);
  return a ? a->target : std::string();
}

std::string DeviceBehind(const std::string& resource) {
  const auto name = ParseResourceName(resource);
  if (!name) return {};
  const AliasFile aliases = CurrentAliases();
  if (const Alias* a = aliases.Find(*name)) return a->target;
  if (name->intf == Interface::Gpib) {
    if (const BoardAlias* b = aliases.FindGpibBoard(name->board)) return b->target;
    return "gpib" + std::to_string(name->board);
  }
  if (name->intf == Interface::TcpSocket) return "tcp:" + name->host + ":" + std::to_string(name->port);
  const std::vector<std::string> devices = MappedSerialDevices(aliases);
  return name->board >= 1 && name->board <= devices.size() ? devices[name->board - 1] : std::string();
}

std::unique_ptr<Backend> OpenBackend(const ResourceName& name, base::Clock& clock, TimePoint connect_deadline,
                                     ViStatus* status, std::string* why) {
  const AliasFile aliases = CurrentAliases();
  if (const Alias* a = aliases.Find(name)) {
    const std::string& t = a->target;
    const std::string where = " (" + aliases.origin + ":" + std::to_string(a->line) + ")";
    std::unique_ptr<Backend> b;
    std::string host;
    std::uint16_t port = 0;
    // The prefixed and structured target forms are tried first; whatever matches none of them is
    // taken as a device path, which only a serial resource may have.
    if (t.rfind("sim:", 0) == 0) {
      b = OpenSimBackend(t, name.intf, clock, status, why);
    } else if (IsAdapterTarget(t)) {
      b = OpenGpibAdapterBackend(t, name, clock, connect_deadline, status, why);
    } else if (ParseTcpTarget(t, &host, &port)) {
      b = OpenTcpBackend(host, port, clock, connect_deadline, status, why);
    } else if (name.intf == Interface::Serial) {
      b = OpenSerialBackend(t, clock, status, why);
    } else {
      *status = VI_ERROR_INV_SETUP;
      *why = "only a serial resource can be a device path";
    }
    // Wraps the backend's reason with the name, the target and the alias's file and line. A
    // failing alias ends here and never falls back to the default mapping.
    if (!b) *why = name.Canonical() + " = " + t + ": " + *why + where;
    return b;
  }
  // Reached only without an alias for the exact name, so one device can be routed differently from
  // the rest of its board.
  if (const BoardAlias* board = name.intf == Interface::Gpib ? aliases.FindGpibBoard(name.board) : nullptr) {
    auto b = OpenGpibAdapterBackend(board->target, name, clock, connect_deadline, status, why);
    if (!b)
      *why = name.Canonical() + " via " + name.InterfaceName() + " = " + board->target + ": " + *why + " (" +
             aliases.origin + ":" + std::to_string(board->line) + ")";
    return b;
  }
  *status = VI_ERROR_RSRC_NFOUND;
  std::unique_ptr<Backend> b;
  switch (name.intf) {
    case Interface::Serial: {
      const std::vector<std::string> devices = MappedSerialDevices(aliases);
      // Boards count from 1 here, so ASRL0, and plain "ASRL" which parses as board 0, has no
      // default device. The check also keeps the index board - 1 in range.
      if (name.board == 0 || name.board > devices.size()) {
        *why = NoMapping(name, aliases, devices);
        return nullptr;
      }
      b = OpenSerialBackend(devices[name.board - 1], clock, status, why);
      break;
    }
    case Interface::Gpib: b = OpenGpibBackend(name, clock, status, why); break;
    case Interface::TcpSocket: b = OpenTcpBackend(name.host, name.port, clock, connect_deadline, status, why); break;
  }
  if (!b) *why = name.Canonical() + ": " + *why;
  return b;
}

std::vector<std::string> KnownResources() {
  std::vector<std::string> names;
  auto add = [&](const std::string& n) {
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  const AliasFile aliases = CurrentAliases();
  const std::vector<std::string> adapter_ports = AdapterPorts(aliases);
  for (const Alias& a : aliases.aliases) {
    if (a.resource.intf == Interface::Serial && IsAdapterPort(a.target, adapter_ports)) continue;
    add(a.resource.Canonical());
  }
  const std::vector<std::string> devices = MappedSerialDevices(aliases);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!SerialPortPresent(devices[i]) || IsAdapterPort(devices[i], adapter_ports)) continue;
    ResourceName n;
    n.board = static_cast<std::uint16_t>(i + 1);
    add(n.Canonical());
  }
  for (const ResourceName& n : ListGpibDevices()) add(n.Canonical());
  for (const BoardAlias& b : aliases.gpib_boards) {
    if (aliases.FindGpibBoard(b.board) != &b) continue;  // a later line for the board wins
    for (const ResourceName& n : ListAdapterBoard(b.target, b.board, CurrentClock())) add(n.Canonical());
  }
  return names;
}

}  // namespace visa
