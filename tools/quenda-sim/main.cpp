// quenda-sim: a virtual VARO analyzer served on a pseudo-terminal and/or a TCP port.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "sim/analyzer.h"
#include "sim/faults.h"
#include "sim/pty_server.h"
#include "sim/server_loop.h"
#include "sim/tcp_server.h"
#include "sim/vedra.h"
#include "tools/options/options.h"

namespace {

// The default address given for --bind repeats the initial value of `bind` in main, so the two
// have to change together. The exit codes in the last paragraph are those of Fail, Broken and the
// end of main.
constexpr const char* kUsage =
    "Usage: quenda-sim [options]\n"
    "A virtual VARO1/VARO4/VARO8 power analyzer for tests and demonstrations.\n"
    "\n"
    "  --model VARO1|VARO4|VARO8  analyzer model (default VARO4)\n"
    "  --pty PATH                 serve a pseudo-terminal; PATH becomes a symlink to it\n"
    "  --tcp PORT                 serve a TCP port (0 picks a free one)\n"
    "  --bind ADDR                address of the TCP port (default 127.0.0.1)\n"
    "  --baud N                   the only line speed the serial link answers at\n"
    "                             (default 115200)\n"
    "  --serial TEXT              serial number in the identity (default 101234)\n"
    "  --firmware TEXT            firmware version in the identity (default 2.10)\n"
    "  --fault F                  scripted fault, may be repeated: silent, wrong-opc,\n"
    "                             corrupt-header, bad-length-digits, short-block,\n"
    "                             drop-after=N, delay-ms=N\n"
    "  --time-scale X             measuring cycles last X times their set time; 0: no\n"
    "                             cycle delay, readings back to back while the link\n"
    "                             takes them, sent in batches\n"
    "  --options N                the options word of :SYST:OPT? (decimal)\n"
    "  --key-after N=CODE         the key CODE (e.g. 84) is pressed with reading N\n"
    "  --digital-inputs WORD      the digital-input word (decimal)\n"
    "  --fault-after N=F          fault F (as --fault) from reading N on, may be repeated\n"
    "  --transient-delay-ms N     a transient search (START in transient mode, TCTL 1)\n"
    "                             triggers N ms after it was armed (default 1000);\n"
    "                             \"never\": it never does\n"
    "  --scope-kinds MASK         filtered kinds the scope records besides those the host\n"
    "                             sets: 1 is, 2 us, 4 ps, added up (default 0)\n"
    "  --harmonics KIND           the load's harmonic currents: within-class-a (default)\n"
    "                             or above-class-a (orders 3 and 5 above the class A\n"
    "                             limits)\n"
    "  --log FILE                 append every received command line to FILE\n"
    "  --clock-start \"DD-MM-YYYY hh:mm:ss\"\n"
    "                             the analyzer's clock starts at this local date and\n"
    "                             time and is stepped instead of moving with real time:\n"
    "                             one measuring cycle per reading, 10 ms per command line.\n"
    "                             Two runs sending the same commands get the same dates,\n"
    "                             times, values and waveforms\n"
    "  --vedra DIR                be a VEDRA data logger instead: keep the drive directory\n"
    "                             DIR (made if missing) with \"syslog\" and \"varo.par\" for\n"
    "                             the analyzer above, run the projects transferred to it\n"
    "                             and acknowledge their stop requests\n"
    "  --vedra-old-firmware       \"varo.par\" ends after the channel blocks (no filter,\n"
    "                             coupling and wiring lists)\n"
    "  --stop-ack-delay-ms N|never  the VEDRA acknowledges a stop request N ms after it\n"
    "                             sees it (default 0); never: it hangs and never does\n"
    "  --help                     this text\n"
    "  --version                  the version\n"
    "\n"
    "Prints one line telling where it listens (or which directory it serves) and runs\n"
    "until SIGINT or SIGTERM. Exit codes: 0 stopped by a signal, 1 it could not serve\n"
    "(a port in use, a path it cannot make), 2 a usage error.\n"
    "A zero byte from the host on the serial link (a clear's filler) is a device clear.\n";

// Set only while main runs its server loop. It stays null for the data logger, which watches
// `g_vedra_stop` instead.
sim::ServerLoop* g_loop = nullptr;
std::atomic<bool> g_vedra_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Serves both ways of running without knowing which is active: the flag ends the loop in RunVedra,
// and Stop() ends the server loop if there is one. It has C linkage because it is handed to
// sigaction.
extern "C" void OnSignal(int) {
  g_vedra_stop = true;
  if (g_loop) g_loop->Stop();
}

/// A usage problem: exit 2.
int Fail(const std::string& message) { return opts::UsageError("quenda-sim", message, "quenda-sim"); }

/// A failure while serving (a port taken, a path that cannot be made): exit 1.
int Broken(const std::string& message) {
  std::fprintf(stderr, "quenda-sim: %s\n", message.c_str());
  return 1;
}

// Names stand here without dashes; main puts the "--" back before comparing them. An entry without
// a value name is a plain switch, and the trailing `true` marks the options that may be given more
// than once.
const std::vector<opts::Option> kOptions = {
    {"model", 0, "MODEL"},          {"pty", 0, "PATH"},
    {"tcp", 0, "PORT"},             {"bind", 0, "ADDR"},
    {"baud", 0, "N"},               {"serial", 0, "TEXT"},
    {"firmware", 0, "TEXT"},        {"fault", 0, "F", true},
    {"time-scale", 0, "X"},         {"options", 0, "N"},
    {"key-after", 0, "N=CODE"},     {"digital-inputs", 0, "WORD"},
    {"fault-after", 0, "N=F", true}, {"transient-delay-ms", 0, "N"},
    {"scope-kinds", 0, "MASK"},     {"clock-start", 0, "TIME"},
    {"log", 0, "FILE"},             {"vedra", 0, "DIR"},
    {"vedra-old-firmware"},         {"stop-ack-delay-ms", 0, "N"},
};

/// "DD-MM-YYYY hh:mm:ss" as a local calendar instant.
bool ParseClockStart(const char* text, base::Clock::WallTime& at) {
  // `tail` catches anything after the seconds: with "01-02-2024 10:00:00x" sscanf fills seven
  // fields instead of six and the text is refused. A text that breaks off early fills fewer than
  // six and is refused as well.
  std::tm tm{};
  char tail = 0;
  if (std::sscanf(text, "%2d-%2d-%4d %2d:%2d:%2d%c", &tm.tm_mday, &tm.tm_mon, &tm.tm_year,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &tail) != 6)
    return false;
  // Kept as typed, because mktime rewrites `tm` in place and the check below compares the two.
  const std::tm given = tm;
  tm.tm_mon -= 1;
  tm.tm_year -= 1900;
  // -1 leaves it to the C library to find out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime moves fields that are out of range; such a date was not a date.
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != given.tm_mday ||
      tm.tm_mon != given.tm_mon - 1 || tm.tm_hour != given.tm_hour || tm.tm_min != given.tm_min ||
      tm.tm_sec != given.tm_sec)
    return false;
  at = base::Clock::WallTime(std::chrono::duration_cast<base::Clock::Duration>(std::chrono::seconds(t)));
  return true;
}

// The whole text has to be a number: "12ms" stops at the "m" and is refused, and an empty text is
// refused because strtod consumes nothing. `v` is written even when the result is false, so
// callers use it only after true.
bool ParseNumber(const char* text, double& v) {
  char* end = nullptr;
  v = std::strtod(text, &end);
  return end != text && *end == '\0';
}

/// A whole decimal number that fits 32 bits unsigned.
bool ParseWord(const char* text, std::uint32_t& v) {
  double number = 0.0;
  // The range is tested before the cast, since converting a double outside the range of the
  // integer type is undefined. The last comparison catches fractions: 2.5 becomes 2, which is not
  // equal. A double holds every 32-bit integer exactly, so no whole number in range is lost.
  if (!ParseNumber(text, number) || number < 0 || number > 4294967295.0 ||
      number != static_cast<double>(static_cast<std::uint32_t>(number)))
    return false;
  v = static_cast<std::uint32_t>(number);
  return true;
}

/// SIGINT and SIGTERM end the run; the loops see the flag or their Stop().
void CatchStopSignals() {
  // The braces zero `sa_flags`, so SA_RESTART is not set and a blocking call that a signal
  // interrupts can return with EINTR instead of being resumed.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

/// The data logger: the box looks at its drive until a stop signal.
int RunVedra(const std::string& dir, sim::VedraOptions options) {
  std::error_code ec;
  // With `ec` passed in, a failure does not throw. It is not reported here; Start() is what
  // decides whether the directory can be served.
  std::filesystem::create_directories(dir, ec);
  base::Clock& clock = base::SystemClockInstance();
  sim::Vedra box(dir, std::move(options), clock);
  if (int rc = box.Start(); rc < 0)
    return Broken("cannot serve the drive directory " + dir + ": " + std::strerror(-rc));
  // Installed only after a successful Start(); until then SIGINT and SIGTERM keep their earlier
  // effect.
  CatchStopSignals();
  std::printf("quenda-sim VEDRA serving drive directory %s\n", dir.c_str());
  std::fflush(stdout);
  // The flag is looked at once a round, so the end can come as late as one Tick() and one poll
  // period after the signal.
  while (!g_vedra_stop) {
    box.Tick();
    clock.SleepFor(sim::Vedra::kPollPeriod);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  sim::Options options;
  options.local_time = true;
  sim::Faults faults;
  std::string pty_path;
  std::string bind = "127.0.0.1";
  // -1 means that no TCP port was asked for. 0 cannot serve for that, as it is a valid request for
  // a free port.
  long tcp_port = -1;
  int key_after = 0, key_code = 0;
  // Optional, so that an explicit word of 0 is still handed to the analyzer while a missing option
  // leaves the analyzer's own setting alone.
  std::optional<std::uint32_t> digital_word;
  std::map<int, std::vector<std::string>> fault_after;  // reading -> faults from then on
  std::string vedra_dir;
  sim::VedraOptions vedra;

  opts::Parsed parsed;
  // A result of 0 or more is the exit code of a command line that is already dealt with; a
  // negative one means go on with `parsed`.
  if (const int rc = opts::ParseOrAnswer(kOptions, argc, argv, "quenda-sim", "quenda-sim", kUsage,
                                         &parsed);
      rc >= 0)
    return rc;
  if (!parsed.positional.empty()) return Fail("quenda-sim takes no file: " + parsed.positional[0]);
  vedra.old_firmware = parsed.Has("vedra-old-firmware");
  // Flattens the parsed options into name and value pairs, an option given several times yielding
  // one pair for each value. The loop below only stores settings and nothing is started until it
  // ends, so the order of different options does not matter.
  std::vector<std::pair<std::string, std::string>> given;  // "--name", value
  for (const auto& [name, values] : parsed.given)
    for (const std::string& v : values) given.emplace_back("--" + name, v);
  for (const auto& [arg, text] : given) {
    // A switch without a value, already read through Has() above.
    if (arg == "--vedra-old-firmware") continue;
    const char* value = text.c_str();
    double number = 0.0;
    if (arg == "--model") {
      const std::string_view m = value;
      if (m == "VARO1") {
        options.model = sim::Model::VARO1;
      } else if (m == "VARO4") {
        options.model = sim::Model::VARO4;
      } else if (m == "VARO8") {
        options.model = sim::Model::VARO8;
      } else {
        return Fail("unknown model " + std::string(m));
      }
    } else if (arg == "--pty") {
      pty_path = value;
    } else if (arg == "--tcp") {
      if (!ParseNumber(value, number) || number < 0 || number > 65535 || number != (long)number)
        return Fail("bad TCP port " + std::string(value));
      tcp_port = static_cast<long>(number);
    } else if (arg == "--bind") {
      bind = value;
    } else if (arg == "--baud") {
      if (!ParseNumber(value, number) || number < 1 || number > 4000000)
        return Fail("bad baud rate " + std::string(value));
      options.baud = static_cast<std::uint32_t>(number);
    } else if (arg == "--serial") {
      options.serial_number = value;
    } else if (arg == "--firmware") {
      options.firmware = value;
    } else if (arg == "--fault") {
      if (sim::ParseFault(value, faults) < 0) return Fail("unknown fault " + std::string(value));
    } else if (arg == "--harmonics") {
      if (!sim::ParseEmission(value, &options.harmonics))
        return Fail("bad harmonics " + std::string(value) + " (within-class-a or above-class-a)");
    } else if (arg == "--time-scale") {
      // Written as a negated comparison so that "nan", which strtod accepts, is refused too:
      // `number < 0.0` would be false for it.
      if (!ParseNumber(value, number) || !(number >= 0.0)) return Fail("bad time scale");
      options.time_scale = number;
    } else if (arg == "--options") {
      std::uint32_t word = 0;
      if (!ParseWord(value, word)) return Fail("bad options word " + std::string(value));
      options.option_word = word;
    } else if (arg == "--key-after") {
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      // The second strtol starts behind the "=" and moves `end` on to the end of the code. "3=84"
      // gives n = 3 and code = 84; "3" alone has no "=", so code becomes -1 and the check below
      // refuses it.
      const long code = *end == '=' ? std::strtol(end + 1, &end, 10) : -1;
      if (n < 1 || code < 0 || code > 255 || *end != '\0')
        return Fail("bad key press " + std::string(value) + " (N=CODE)");
      key_after = static_cast<int>(n);
      key_code = static_cast<int>(code);
    } else if (arg == "--digital-inputs") {
      std::uint32_t word = 0;
      if (!ParseWord(value, word)) return Fail("bad digital-input word " + std::string(value));
      digital_word = word;
    } else if (arg == "--fault-after") {
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      // Parsed into a throwaway object just to check the text now, while a usage error can still
      // be returned. The text itself is stored and parsed again for each analyzer in
      // `analyzer_on`.
      sim::Faults probe;
      if (n < 1 || n > 1000000000 || *end != '=' || sim::ParseFault(end + 1, probe) < 0)
        return Fail("bad scheduled fault " + std::string(value) + " (N=FAULT)");
      fault_after[static_cast<int>(n)].push_back(end + 1);
    } else if (arg == "--transient-delay-ms") {
      if (std::string_view(value) == "never") {
        // An empty delay stands for "never"; the stop acknowledgement below uses the same
        // convention.
        options.transient_delay.reset();
      } else if (ParseNumber(value, number) && number >= 0 && number <= 86400000.0 &&
                 number == static_cast<double>(static_cast<long>(number))) {
        options.transient_delay = std::chrono::milliseconds(static_cast<long>(number));
      } else {
        return Fail("bad transient delay " + std::string(value) + " (milliseconds or never)");
      }
    } else if (arg == "--scope-kinds") {
      std::uint32_t kinds = 0;
      // 7 is the sum of the three kinds 1, 2 and 4, so a larger value has a bit that names no
      // kind.
      if (!ParseWord(value, kinds) || kinds > 7)
        return Fail("bad scope kinds " + std::string(value) + " (0 to 7)");
      options.scope_extra_kinds = static_cast<int>(kinds);
    } else if (arg == "--clock-start") {
      base::Clock::WallTime at{};
      if (!ParseClockStart(value, at))
        return Fail("bad clock start " + std::string(value) + " (\"DD-MM-YYYY hh:mm:ss\")");
      options.clock_start = at;
    } else if (arg == "--log") {
      options.log_path = value;
    } else if (arg == "--vedra") {
      vedra_dir = value;
    } else if (arg == "--stop-ack-delay-ms") {
      if (std::string_view(value) == "never") {
        vedra.stop_ack_delay.reset();
      } else if (ParseNumber(value, number) && number >= 0 && number <= 86400000.0) {
        vedra.stop_ack_delay = std::chrono::milliseconds(static_cast<long long>(number));
      } else {
        return Fail("bad stop acknowledgement delay " + std::string(value) + " (N ms or never)");
      }
    }
  }
  if (!vedra_dir.empty()) {
    // A port of 0 counts as given here. The logger works through its directory alone and returns
    // before any link is opened.
    if (!pty_path.empty() || tcp_port >= 0) return Fail("--vedra does not serve --pty or --tcp");
    // Copied after the loop, so it holds all the analyzer options wherever they stood on the
    // command line.
    vedra.analyzer = options;
    return RunVedra(vedra_dir, std::move(vedra));
  }
  if (pty_path.empty() && tcp_port < 0) return Fail("give --pty PATH, --tcp PORT or --vedra DIR");

  base::Clock& clock = base::SystemClockInstance();
  sim::ServerLoop loop(clock);
  std::string where;

  // Each link is its own analyzer, as a serial and a network instrument would be.
  // Scheduled faults add to the ones given before them.
  auto analyzer_on = [&](sim::Link link) {
    sim::Options o = options;
    o.link = link;
    auto a = std::make_unique<sim::Analyzer>(o, clock);
    a->SetFaults(faults);
    if (key_after > 0) a->PressKeyAfter(key_after, key_code);
    if (digital_word) a->SetDigitalInputs(*digital_word);
    // Starts from the --fault settings and is carried from one scheduled reading to the next; the
    // map hands them out in ascending order. With --fault silent, --fault-after 5=short-block and
    // --fault-after 9=wrong-opc, reading 5 gets the first two and reading 9 all three.
    sim::Faults later = faults;
    for (const auto& [reading, list] : fault_after) {
      for (const std::string& f : list) sim::ParseFault(f, later);
      a->ScheduleFault(reading, later);
    }
    return a;
  };
  // Declared outside the branches because the loop and the servers refer to these objects during
  // Run(). Locals are destroyed in reverse order, so each server goes before the analyzer it
  // serves, and the loop goes last.
  std::unique_ptr<sim::Analyzer> serial_analyzer, socket_analyzer;
  std::unique_ptr<sim::PtyServer> pty;
  std::unique_ptr<sim::TcpServer> tcp;
  if (!pty_path.empty()) {
    serial_analyzer = analyzer_on(sim::Link::Serial);
    pty = std::make_unique<sim::PtyServer>(*serial_analyzer, clock);
    if (int rc = pty->Open(pty_path); rc < 0)
      return Broken("cannot serve a pseudo-terminal at " + pty_path + ": " + std::strerror(-rc));
    loop.Add(*pty);
    where += " pty " + pty_path + " -> " + pty->slave_name() + " (" +
             std::to_string(options.baud) + " baud)";
  }
  if (tcp_port >= 0) {
    socket_analyzer = analyzer_on(sim::Link::Socket);
    tcp = std::make_unique<sim::TcpServer>(*socket_analyzer, clock);
    // A negative result is an errno value with its sign turned, hence the strerror(-rc). The cast
    // loses nothing, as the option's check kept the port within 0 to 65535.
    if (int rc = tcp->Listen(static_cast<std::uint16_t>(tcp_port), bind); rc < 0)
      return Broken("cannot listen on " + bind + ":" + std::to_string(tcp_port) + ": " +
                  std::strerror(-rc));
    loop.Add(*tcp);
    where += " tcp " + bind + ":" + std::to_string(tcp->port());
  }

  // Set before the handlers are installed, so that a signal arriving right after finds the loop to
  // stop.
  g_loop = &loop;
  CatchStopSignals();
  // Writing to a connection that the host has closed would otherwise end the process; now the
  // write fails with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);

  // Indexed by the value of sim::Model, so the names have to stand in the order of that
  // enumeration.
  const char* model_names[] = {"VARO1", "VARO4", "VARO8"};
  std::printf("quenda-sim %s listening:%s\n", model_names[static_cast<int>(options.model)],
              where.c_str());
  // Output to a pipe is buffered in full, so without the flush a script waiting for this line
  // would not see it while the simulator runs.
  std::fflush(stdout);

  const int rc = loop.Run();
  // Cleared while the loop still exists, so a signal that comes during the clean-up does not reach
  // a destroyed object.
  g_loop = nullptr;
  // The servers remove their symlink as they go.
  return rc < 0 ? 1 : 0;
}
