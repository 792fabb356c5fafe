#include "sim/vedra.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "sim/vedra_files.h"
#include "sim/vedra_link.h"
#include "sim/vedra_names.h"
#include "sim/vedra_par.h"

namespace fs = std::filesystem;

namespace sim {
namespace {

constexpr std::int32_t kIdle = 0;  // a new project, or QUENDA's stop request
constexpr std::int32_t kRunning = 1;
constexpr std::int32_t kStopDone = 3;  // stopped and acknowledged

// The status word and the fixed records every project file starts with (as_param,
// meas_param0, meas_paramCE, meas_paramCE_FL, meas_paramH100, meas_paramTrans). A
// shorter file is still being written, or is not a project.
constexpr std::size_t kProjectFixedSize = 4 + 1488 + 72 + 24 + 12 + 52 + 104;
// Far above any real project file or settings script; anything larger is garbage.
constexpr std::size_t kMaxProjectSize = 4u << 20;
constexpr std::size_t kMaxScriptSize = 1u << 20;
// Recording numbers tried past the counter before a project is given up.
constexpr int kMaxRecordingTries = 10000;

/// Text from the drive as one harmless line of the log.
std::string Printable(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  std::string out(text.substr(0, 200));
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) c = '?';
  }
  return out;
}

bool Taken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string StampWords(const VedraStamp& s) {
  std::string out;
  AppendDriveWord(out, s.date);
  AppendDriveWord(out, s.time);
  return out;
}

std::string WordFile(std::int32_t word) {
  std::string out;
  AppendDriveWord(out, static_cast<std::uint32_t>(word));
  return out;
}

}  // namespace

struct Vedra::Impl {
  Impl(fs::path d, VedraOptions o, base::Clock& c)
      : dir(std::move(d)),
        options(std::move(o)),
        clock(c),
        analyzer(options.analyzer, clock),
        link(analyzer, clock) {}

  fs::path At(std::string_view name) const { return dir / std::string(name); }

  int Log(std::string_view event) {
    const VedraStamp now = link.Now();
    return AppendDriveFile(At("syslog"), (now.text.empty() ? std::string("--") : now.text) + " " +
                                             std::string(event) + "\n");
  }

  /// A reason not to start a project goes to the log once, not at every look.
  void Refuse(const std::string& why) {
    if (why == refusal) return;
    refusal = why;
    Log(why);
  }

  void StartProject();
  void Configure(std::string_view script);
  int WriteRecording(const std::string& project, const std::string& recording, int n,
                     const VedraStamp& start, std::string_view body);
  void WatchStop();
  void FinishStop();
  void MoveActivity();

  struct Recording {
    std::string project;  // P
    std::string name;     // R = P_n
    VedraStamp activity;
    bool stop_asked = false;
    std::optional<base::Clock::TimePoint> stop_due;  // nothing: never
  };

  fs::path dir;
  VedraOptions options;
  base::Clock& clock;
  Analyzer analyzer;
  VedraLink link;
  bool on = false;
  std::optional<Recording> run;
  std::string refusal;
};

void Vedra::Impl::StartProject() {
  const std::optional<std::string> script = ReadDriveFile(At("logconf.cfg"), kMaxScriptSize);
  if (!script) return;
  const std::optional<std::string> project = ActiveProjectName(*script);
  if (!project) {
    // An incomplete third line is a copy still under way; anything else is refused.
    if (const auto third = ThirdLine(*script))
      Refuse("logconf.cfg names no project of this drive: " + Printable(*third));
    return;
  }
  const fs::path tml = At(*project + ".tml");
  if (Taken(tml) && !PlainFileOnDrive(tml))
    return Refuse("the project file of " + *project + " is not a plain file of this drive");
  const std::optional<std::string> body = ReadDriveFile(tml, kMaxProjectSize);
  if (!body || body->size() < kProjectFixedSize || ReadFirstWord(tml) != kIdle) return;

  const std::optional<std::int32_t> last = ReadFirstWord(At(CounterName(*project)));
  int n = last && *last >= 0 && *last < INT32_MAX - kMaxRecordingTries ? *last + 1 : 0;
  // Files an earlier recording of the same number left behind are never overwritten.
  for (int tries = 0;; ++tries, ++n) {
    const std::string r = RecordingName(*project, n);
    if (!Taken(At(r + ".hdr")) && !Taken(At(FirstDataName(r))) && !Taken(At(r + ".act"))) break;
    if (tries == kMaxRecordingTries) return Refuse("no free recording number for " + *project);
  }
  const std::string recording = RecordingName(*project, n);
  const VedraStamp start = link.Now();
  if (int rc = WriteRecording(*project, recording, n, start, *body); rc < 0)
    return Refuse("cannot start project " + *project + ": " + std::strerror(-rc));
  Configure(*script);
  run = Recording{*project, recording, start, false, std::nullopt};
  refusal.clear();
  Log("project " + *project + " started, recording " + recording);
}

/// Sends the settings script's commands (from its fifth line on) to the analyzer, as the
/// program does for a direct session; lines the analyzer refuses go to the log.
void Vedra::Impl::Configure(std::string_view script) {
  // The script expects the analyzer as it powers on: SCPI, text replies.
  link.Query("*RST");
  link.QueryText("*ESR?");
  std::size_t from = 0;
  for (int number = 1; from < script.size(); ++number) {
    std::size_t lf = script.find('\n', from);
    if (lf == std::string_view::npos) lf = script.size();
    std::string_view line = script.substr(from, lf - from);
    from = lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number < 5 || line.empty()) continue;
    if (!link.Configure(line))
      Log("logconf.cfg line " + std::to_string(number) + " refused by the analyzer: " +
          Printable(line));
  }
}

/// Writes the files of a new recording and marks the project running; on a failure it
/// takes back what it wrote, so the next look starts cleanly.
int Vedra::Impl::WriteRecording(const std::string& project, const std::string& recording, int n,
                                const VedraStamp& start, std::string_view body) {
  const fs::path counter = At(CounterName(project));
  const std::optional<std::string> old_counter = ReadDriveFile(counter, 4096);
  std::string header = WordFile(kRunning);
  header.append(body.substr(4));
  // The data file before the header: a recording is listed only once its data file exists.
  const std::vector<std::pair<fs::path, std::string>> files = {
      {At(FirstDataName(recording)), StampWords(start)},
      {At(recording + ".act"), StampWords(start)},
      {At(recording + ".hdr"), header},
      {counter, WordFile(n)}};
  std::size_t written = 0;
  int rc = 0;
  while (written < files.size() &&
         (rc = ReplaceDriveFile(files[written].first, files[written].second)) == 0)
    ++written;
  if (rc == 0) rc = WriteFirstWord(At(project + ".tml"), kRunning);
  if (rc == 0) return 0;
  std::error_code ec;
  for (std::size_t i = 0; i < written && i + 1 < files.size(); ++i) fs::remove(files[i].first, ec);
  if (written == files.size()) {
    if (old_counter) {
      ReplaceDriveFile(counter, *old_counter);
    } else {
      fs::remove(counter, ec);
    }
  }
  return rc;
}

void Vedra::Impl::WatchStop() {
  if (run->stop_asked) return;
  // Anything but "running" in either file ends the recording: a request (0), QUENDA's
  // mark for a stale project (3), or a file taken away.
  if (ReadFirstWord(At(run->project + ".tml")) == kRunning &&
      ReadFirstWord(At(run->name + ".hdr")) == kRunning)
    return;
  run->stop_asked = true;
  if (options.stop_ack_delay) run->stop_due = clock.Now() + *options.stop_ack_delay;
  Log("stop requested for recording " + run->name);
}

void Vedra::Impl::FinishStop() {
  MoveActivity();
  for (const std::string& file : {run->project + ".tml", run->name + ".hdr"}) {
    const std::optional<std::int32_t> status = ReadFirstWord(At(file));
    if (!status) continue;
    // The status first: whoever sees the acknowledgement reads the file as stopped.
    WriteFirstWord(At(file), kStopDone);
    // Only a request is waited for; a file QUENDA marked stopped itself is not.
    if (*status == kIdle) ReplaceDriveFile(At(AcknowledgementName(file)), {});
  }
  Log("recording " + run->name + " stopped");
  run.reset();
}

void Vedra::Impl::MoveActivity() {
  const VedraStamp now = link.Now();
  if (now.text.empty() || now == run->activity) return;
  if (ReplaceDriveFile(At(run->name + ".act"), StampWords(now)) == 0) run->activity = now;
}

Vedra::Vedra(fs::path dir, VedraOptions options, base::Clock& clock)
    : impl_(std::make_unique<Impl>(std::move(dir), std::move(options), clock)) {}

Vedra::~Vedra() = default;

int Vedra::Start() {
  Impl& m = *impl_;
  std::error_code ec;
  if (!fs::is_directory(m.dir, ec)) return -ENOTDIR;
  const std::string par = VaroParImage(m.link, m.options.old_firmware);
  if (int rc = m.Log("VEDRA started, analyzer " + Printable(m.link.Query("*IDN?"))); rc < 0)
    return rc;
  if (int rc = ReplaceDriveFile(m.At("varo.par"), par); rc < 0) return rc;
  m.on = true;
  return 0;
}

void Vedra::Tick() {
  Impl& m = *impl_;
  if (!m.on) return;
  if (!m.run) return m.StartProject();
  m.WatchStop();
  if (m.run->stop_due && m.clock.Now() >= *m.run->stop_due) return m.FinishStop();
  m.MoveActivity();
}

}  // namespace sim
