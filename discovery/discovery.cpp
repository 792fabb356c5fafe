/*
 * Finds out which analyzer is in use and fills the configuration and the start page from it. A
 * double click in cbStartTask picks a route: questions sent through the driver, or files read from
 * a drive. Both routes go through VAROExplore, which empties the earlier results and then collects
 * new ones in `s.config` and a Discovered. The identity gives the model, and model and options
 * give the channel and detector counts, so these must be read before the per-channel lists.
 * AfterDiscovery then passes the results to the panels, and is reached only when the route has not
 * failed.
 */
#include "discovery/discovery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "discovery/panels.h"
#include "driver/ortellVAROX.h"
#include "resources/panels/build.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"
#include "config/analyzer.h"
#include "state/byte_image.h"
#include "visa/visa.h"

namespace discovery {
namespace {

namespace st = res::start;
namespace fs = std::filesystem;

// The name may fill its array without a terminator, so the length is bounded by the field.
std::string FileName(const state::AsParam& a) {
  return std::string(a.file_name, strnlen(a.file_name, sizeof a.file_name));
}

/// Appends `text` to a buffer of `size` bytes (terminator included); the rest is cut.
void AppendCut(std::string* buffer, const std::string& text, std::size_t size) {
  // Leaving here when the buffer is full also keeps the subtraction below from wrapping. With a
  // size of 1024 and 1000 characters held, at most 23 more are taken.
  if (buffer->size() + 1 >= size) return;
  buffer->append(text, 0, size - 1 - buffer->size());
}

/// A range list keeps one line per channel, so a reply without its line end gets one.
void AppendLine(std::string* buffer, std::string reply, std::size_t size) {
  // An empty reply becomes a bare line end too, so the lines after it still belong to their
  // channels.
  if (reply.empty() || reply.back() != '\n') reply += '\n';
  AppendCut(buffer, reply, size);
}

// Both routes append to these lists, so an earlier analyzer's entries would stay in front of the
// new ones without this. The channel count and the model are not touched here.
void ClearLists(state::State& s, Discovered* out) {
  state::ConfigState& c = s.config;
  c.uranges.clear(), c.uranges_ext.clear(), c.iranges_int.clear(), c.iranges_ext.clear(),
      c.iranges_hf.clear();
  *out = Discovered{};
}

/// One command and its reply of at most `max` bytes.
class Dialogue {
 public:
  Dialogue(driver::ortellVAROX& drv, ViSession vi) : drv_(drv), vi_(vi) {}
  ViStatus Send(const char* command) { return drv_.VAROX_writeInstrData(vi_, command); }
  // The reply is emptied first, so a failed command or read leaves it empty and not with the
  // previous answer. `max` is handed to the driver as a 16-bit number and must fit one.
  ViStatus Ask(const char* command, int max, std::string* reply) {
    reply->clear();
    ViStatus status = Send(command);
    if (status < VI_SUCCESS) return status;
    std::vector<ViChar> buf(static_cast<std::size_t>(max) + 1, '\0');
    ViInt32 got = 0;
    status = drv_.VAROX_readInstrData(vi_, static_cast<ViInt16>(max), buf.data(), &got);
    if (status < VI_SUCCESS) return status;
    // The count comes from the driver; holding it within 0 and `max` keeps the copy inside the
    // buffer.
    reply->assign(buf.data(), static_cast<std::size_t>(std::clamp<ViInt32>(got, 0, max)));
    return status;
  }

 private:
  driver::ortellVAROX& drv_;
  ViSession vi_;
};

/// The session serves this exploration only; it is closed however the route ends.
struct SessionCloser {
  driver::ortellVAROX& drv;
  ViSession vi;
  ~SessionCloser() {
    if (vi != VI_NULL) drv.VAROX_close(vi, VI_TRUE);
  }
};

// Asks for identity and options first, then for sensor and ranges channel by channel. A failure up
// to the end of that loop ends the route with the driver's status, and the lists read so far stay
// filled. The optional lists come last, once nothing can fail the route any more.
int ExploreDirect(ui::Ui& ui, state::State& s, const state::Iface& f, Discovered* out) {
  driver::ortellVAROX& drv = config::Analyzer(ui, s);
  ViSession vi = VI_NULL;
  const ViStatus opened = drv.VAROX_init(
      static_cast<ViInt16>(f.if_type), static_cast<ViInt16>(f.gpib_address),
      static_cast<ViInt16>(f.com_port), f.baud, 1, 1, &vi, static_cast<ViInt16>(f.flow));
  if (opened < VI_SUCCESS) {
    // The closer below does not exist yet, so a session left by a failed opening is closed here.
    if (vi != VI_NULL) drv.VAROX_close(vi, VI_TRUE);
    return opened;
  }
  SessionCloser closer{drv, vi};
  Dialogue d(drv, vi);
  state::ConfigState& c = s.config;

  std::string reply;
  ViStatus status = d.Ask("*IDN?;:GTL\n", 100, &reply);
  if (status < VI_SUCCESS) return status;
  AppendCut(&out->identity, reply, kIdentitySize);
  // One channel stands until the options are known; if that query fails, the count stays at 1.
  c.rchan_num = 1;
  s.as_param.model = ModelOfIdentity(out->identity);

  status = d.Ask(":SYST:OPT?\n", 100, &reply);
  if (status < VI_SUCCESS) return status;
  // A reply that does not start with a number counts as 0, that is, no option set.
  out->options = static_cast<std::int32_t>(std::strtol(reply.c_str(), nullptr, 10));
  const ChannelPlan plan = PlanOf(s.as_param.model, out->options);
  c.rchan_num = plan.channels;

  // Position j in these arrays is the detector number. PlanOf gives at most three detectors, and
  // voltage is explored with one fewer, so neither array is overrun.
  std::string* const voltage[] = {&c.uranges, &c.uranges_ext};
  std::string* const current[] = {&c.iranges_int, &c.iranges_ext, &c.iranges_hf};
  char command[64];
  // A detector's range list is asked for once the detector is chosen.
  auto ranges = [&](int i, const char* quantity, int detectors, std::string* const* lists) {
    for (int j = 0; j < detectors; ++j) {
      std::snprintf(command, sizeof command, ":SENS:%s:DET%i %i\n", quantity, i, j);
      if (ViStatus rc = d.Send(command); rc < VI_SUCCESS) return rc;
      std::snprintf(command, sizeof command, ":SENS:%s:RANG:LINT%i?\n", quantity, i);
      if (ViStatus rc = d.Ask(command, 512, &reply); rc < VI_SUCCESS) return rc;
      AppendLine(lists[j], reply, kRangeListSize);
    }
    return VI_SUCCESS;
  };
  for (int i = 1; i <= plan.channels; ++i) {
    std::snprintf(command, sizeof command, ":SENS:CURR:IDEN%i?\n", i);
    if ((status = d.Ask(command, 512, &reply)) < VI_SUCCESS) return status;
    AppendCut(&out->sensors, SensorLine(reply), kSensorTextSize);
    // A VARO8 with its three detectors fills two voltage and three current lists; the other models
    // fill one and two.
    if ((status = ranges(i, "VOLT", plan.detectors - 1, voltage)) < VI_SUCCESS) return status;
    if ((status = ranges(i, "CURR", plan.detectors, current)) < VI_SUCCESS) return status;
  }
  // The lists and the clean-up are not needed to work with the analyzer: their
  // failures leave the lists empty.
  if (d.Ask(":SENS:FILT:LFIL?\n", 4095, &reply) >= VI_SUCCESS) out->filters = reply;
  if (d.Ask(":INP:LCO?\n", 4095, &reply) >= VI_SUCCESS) out->couplings = reply;
  if (d.Ask(":SENS:LWIR? 0\n", 4095, &reply) >= VI_SUCCESS) out->wiring_a = reply;
  // With four channels or fewer the second list is not requested and `wiring_b` stays empty.
  if (plan.channels >= 5 && d.Ask(":SENS:LWIR? 1\n", 4095, &reply) >= VI_SUCCESS)
    out->wiring_b = reply;
  // The answer is not used: reading the error queue empties it of what the queries above may have
  // left there. The reset then undoes the detector choices made in the loop.
  d.Ask(":SYST:ERR:ALL?\n", 2000, &reply);
  d.Send("*RST\n");
  return 0;
}

// ---- the VEDRA's files -----------------------------------------------------------------

/// Little-endian reader of "varo.par"; every read fails once the file has ended.
class ParFile {
 public:
  explicit ParFile(const fs::path& path) : in_(path, std::ios::binary) {}
  bool open() const { return in_.is_open(); }
  bool Int(std::int32_t* v) {
    std::uint8_t b[4];
    // The value is written only after four bytes have arrived, so a failed read leaves the
    // caller's variable as it was.
    if (!in_.read(reinterpret_cast<char*>(b), 4)) return false;
    *v = static_cast<std::int32_t>(state::LittleWord(b));
    return true;
  }
  /// A text of `n` bytes; a negative or absurd length counts as the end of the file.
  bool Bytes(std::int32_t n, std::string* text) {
    text->clear();
    if (n < 0 || n > (1 << 20)) return false;
    text->resize(static_cast<std::size_t>(n));
    // A length of 0 succeeds without touching the file. On a short read the text keeps its full
    // length, with zero bytes after what was read.
    return n == 0 || static_cast<bool>(in_.read(text->data(), n));
  }
  bool Text(std::string* text) {
    std::int32_t n = 0;
    return Int(&n) && Bytes(n, text);
  }

 private:
  std::ifstream in_;
};

/// Drive and directory of the project's data file, as one prefix names are appended to.
std::string DrivePrefix(const std::string& path) {
  // Accepts both kinds of separator and keeps it: "D:\data\a.txt" gives "D:\data\". A bare name
  // gives an empty prefix, so the files are then looked for in the current directory.
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

inline constexpr const char* kNoSyslogText =
    "QUENDA hasn't found the file syslog.\nPossible reasons:\n1. The chosen disk drive is "
    "not VEDRA. Check it.\n2. The file syslog was manually removed. Switch VEDRA off and on "
    "again.";
inline constexpr const char* kNoAnalyzerTitle = "No measuring instrument found";
inline constexpr const char* kNoAnalyzerText =
    "There is no VARO connected to VEDRA.\nConnect the VARO and restart your VEDRA.";
inline constexpr std::uintmax_t kSyslogLimit = 1000000;

// The drive is taken from the project's data file name, which must be set before this runs.
// "varo.par" has no field names: its numbers and texts must be read in exactly the order used
// here, since each text is found only by the length in front of it.
int ExploreLogger(ui::Ui& ui, state::State& s, Discovered* out) {
  state::ConfigState& c = s.config;
  const std::string prefix = DrivePrefix(FileName(s.as_param));
  const fs::path syslog = prefix + "syslog";
  std::error_code ec;
  // The presence of syslog is the sign that the chosen drive belongs to a VEDRA.
  if (!fs::is_regular_file(syslog, ec)) {
    ui.MessagePopup("Warning", kNoSyslogText);
    return -1;
  }
  // On an error file_size returns the largest possible number, which would pass the comparison;
  // the test of `ec` after it keeps that from clearing the file.
  if (fs::file_size(syslog, ec) > kSyslogLimit && !ec) {
    ui.MessagePopup("Warning", "syslog contains more than 1 MB. QUENDA will clear it");
    fs::resize_file(syslog, 0, ec);
  }
  const fs::path par = prefix + "varo.par";
  const bool present = fs::is_regular_file(par, ec) && fs::file_size(par, ec) > 0;
  ParFile in(par);
  std::int32_t n = 0;
  // The first number is the length of the identity text, so zero or less means that no analyzer
  // was recorded.
  if (!present || !in.open() || !in.Int(&n) || n <= 0) {
    ui.MessagePopup(kNoAnalyzerTitle, kNoAnalyzerText);
    return -1;
  }
  std::string text;
  in.Bytes(n, &text);
  AppendCut(&out->identity, text, kIdentitySize);
  c.rchan_num = 1;
  s.as_param.model = ModelOfIdentity(out->identity);
  in.Int(&out->options);
  const ChannelPlan plan = PlanOf(s.as_param.model, out->options);
  c.rchan_num = plan.channels;
  std::string* const voltage[] = {&c.uranges, &c.uranges_ext};
  std::string* const current[] = {&c.iranges_int, &c.iranges_ext, &c.iranges_hf};
  // For each channel the file holds the sensor, then the voltage lists, then the current lists.
  // The range texts are added as stored, without the line end that the direct route supplies.
  for (int i = 0; i < plan.channels; ++i) {
    in.Text(&text);
    AppendCut(&out->sensors, SensorLine(text), kSensorTextSize);
    for (int j = 0; j < plan.detectors - 1; ++j) {
      in.Text(&text);
      AppendCut(voltage[j], text, kRangeListSize);
    }
    for (int j = 0; j < plan.detectors; ++j) {
      in.Text(&text);
      AppendCut(current[j], text, kRangeListSize);
    }
  }
  std::int32_t len = 0;
  // This length is read apart from its text, so that a file ending after the channels can be told
  // from one with lists. That still counts as success, with filters, couplings and wirings left
  // empty.
  if (!in.Int(&len)) {
    ui.MessagePopup("VEDRA", "Old firmware of VEDRA connected.\n Contact manufacturer to update");
    return 0;
  }
  if (in.Bytes(len, &text)) AppendCut(&out->filters, text, kListSize);
  if (in.Text(&text)) AppendCut(&out->couplings, text, kListSize);
  if (in.Text(&text)) AppendCut(&out->wiring_a, text, kListSize);
  return 0;
}

// ---- the start page ----------------------------------------------------------------------

/// New project: identity, options and sensors; existing projects: the project list.
void ShowTaskView(ui::Ui& ui, int panel, bool projects) {
  Show(ui, panel, st::kProjectList, projects);
  for (int c : {st::kIdentity, st::kOptions, st::kSensors}) Show(ui, panel, c, !projects);
}

/// What every successful discovery leaves behind on the panels.
void AfterDiscovery(ui::Ui& ui, state::State& s, int panel, const Discovered& d) {
  // The count was set by the exploration just finished, so this must not run after a failed one.
  const int n = s.config.rchan_num;
  for (int c : {st::kIdentity, st::kSensors, st::kOptions})
    ui.SetAttr(panel, c, ui::Attr::Dimmed, 0);
  if (n == 1) {
    Show(ui, panel, st::kSensors, false);
  } else {
    Show(ui, panel, st::kSensors, true);
    ui.SetAttr(panel, st::kSensors, ui::Attr::Height, res::build::TextBoxHeight(n));
    std::size_t from = 0;
    // Cuts the text at its line ends, as each call adds one line to the box. A last line without a
    // line end is still shown.
    while (from < d.sensors.size()) {
      std::size_t end = d.sensors.find('\n', from);
      if (end == std::string::npos) end = d.sensors.size();
      ui.AppendLine(panel, st::kSensors, d.sensors.substr(from, end - from));
      from = end + 1;
    }
  }
  for (int page = 1; page <= 6; ++page)
    ui.SetTabPageDimmed(s.panels.panelPar2, res::par2::kTab, page, false);

  LoadCustomSettings(ui, s, n, d.options, d.filters, d.couplings, d.wiring_a, d.wiring_b);

  ui.SetPanelAttr(s.panels.panelHandle, ui::PanelAttr::Dimmed, 0);
  ui.SetAttr(s.panels.panelPar2, res::par2::kOk, ui::Attr::Dimmed, 0);
  // As if the operator chose the mode again: the catalogue follows the new analyzer.
  ui.CallCtrlCallback(s.panels.panelMeas, res::meas::kMode, ui::Event::ValueChanged, 0, 0);
  ui.CallCtrlCallback(s.panels.panelMeas, res::meas::kMode, ui::Event::Commit, 0, 0);
  // Ends the wait cursor that the discovery routes switch on; they switch it off themselves only
  // when they fail.
  ui.SetWaitCursor(false);

  // The box shows the model before the maker, although the identity names the maker first.
  s.VAROX = SplitIdentity(d.identity);
  for (const char* line : {s.VAROX.model, s.VAROX.maker, s.VAROX.serial_number, s.VAROX.firmware})
    ui.AppendLine(panel, st::kIdentity, line);
}

// The chosen list item carries an index into the search results; that entry is copied into
// `s.iface`, which then describes the connection to explore.
int DirectDiscovery(ui::Ui& ui, state::State& s, int panel, Discovered* d) {
  ui.SetWaitCursor(true);
  int index = -1;
  ui.GetActiveIndex(panel, st::kDeviceList, &index);
  // The -1 stays when nothing is selected, and the range check below then refuses it.
  ui::Value value = -1;
  if (index >= 0) ui.ItemValue(panel, st::kDeviceList, index, &value);
  const int* entry_index = std::get_if<int>(&value);
  const auto& entries = s.search.viparam;
  if (!entry_index || *entry_index < 0 || *entry_index >= static_cast<int>(entries.size())) {
    // Nothing found yet to explore.
    ui.SetWaitCursor(false);
    return -1;
  }
  const state::SearchEntry& e = entries[static_cast<std::size_t>(*entry_index)];
  state::Iface& f = s.iface;
  if (e.intf_type == VI_INTF_GPIB) {
    f.if_type = state::kIfGpib;
    f.gpib_address = e.intf_num;
  } else {
    f.if_type = state::kIfSerial;
    f.com_port = e.intf_num;
  }
  f.baud = e.baud;
  f.flow = e.flow;
  // Until the identity has been read there are no channels, so a failure to connect leaves 0 here.
  s.config.rchan_num = 0;
  const int status = VAROExplore(ui, s, f, d);
  if (status < 0) ui.SetWaitCursor(false);
  return status;
}

int NewProjectDiscovery(ui::Ui& ui, state::State& s, int panel, Discovered* d) {
  ShowTaskView(ui, panel, false);
  ui::FileRequest request;
  request.default_name = "*.txt";
  request.pattern = "*.txt";
  request.title = kSelectFileTitle;
  request.mode = ui::FileMode::Save;
  request.restrict_extension = true;
  std::string path;
  // Only a new file may become the project's data file.
  if (ui.FileSelectPopup(request, &path) != 2) return -1;
  std::error_code ec;
  if (fs::exists(path, ec)) return -1;
  if (const std::string refusal = state::PathTooLong(path); !refusal.empty()) {
    ui.MessagePopup("Error", refusal);
    return -1;
  }
  // The name has to be stored before the exploration, because ExploreLogger derives the drive from
  // it.
  state::SetFileName(&s.as_param, path.c_str());
  s.iface.if_type = state::kIfLogger;
  const std::string shown = FileName(s.as_param);
  ui.SetValue(s.panels.panelHandle, res::main_panel::kFileName, shown);
  ui.SetValue(s.panels.panelParam, res::param::kFileName, shown);
  s.config.rchan_num = 0;
  ui.SetWaitCursor(true);
  const int status = VAROExplore(ui, s, s.iface, d);
  if (status < 0) ui.SetWaitCursor(false);
  return status;
}

/// Whether a discovery may go ahead: one that would set a chosen measuring mode back or
/// empty the values to be logged asks first.
bool MayDiscoverAnew(ui::Ui& ui, const state::State& s) {
  // With no values to be logged and the mode at 0 nothing would be lost, so the discovery goes
  // ahead without a question.
  const bool chosen = !s.config.signals.items.empty() ||
                      ui::GetI(ui, s.panels.panelMeas, res::meas::kMode) != 0;
  return !chosen || ui.ConfirmPopup(kNewDiscoveryTitle, kNewDiscoveryText) == 1;
}

}  // namespace

// A plain search for the name anywhere in the text. Whatever names neither VARO8 nor VARO4, an
// empty identity included, is taken as a VARO1.
int ModelOfIdentity(const std::string& identity) {
  if (identity.find("VARO8") != std::string::npos) return state::kModelVaro8;
  if (identity.find("VARO4") != std::string::npos) return state::kModelVaro4;
  return state::kModelVaro1;
}

// Only a VARO8 takes its channel count from the options: 0x06000000 gives 6. A field of 0 is
// raised to 1 and one of 15 lowered to 8.
ChannelPlan PlanOf(int model, std::int32_t options) {
  ChannelPlan p;
  p.detectors = model == state::kModelVaro8 ? 3 : 2;
  if (model == state::kModelVaro1)
    p.channels = 1;
  else if (model == state::kModelVaro4)
    p.channels = 4;
  else
    p.channels = static_cast<int>((static_cast<std::uint32_t>(options) >> 24) & 0xF);
  // The panels and records hold eight channels; a count outside 1..8 would run off them.
  p.channels = std::clamp(p.channels, 1, state::kMaxChannels);
  return p;
}

std::string SensorLine(const std::string& reply) {
  // Too short to lose three characters: the subtraction below would wrap. The bare line end keeps
  // the channel's place in the text.
  if (reply.size() < 3) return "\n";
  // A seven-character reply made of a quote, ABCD, a quote and a line feed gives the four
  // characters ABCD and a new line end.
  return reply.substr(1, reply.size() - 3) + "\n";
}

int VAROExplore(ui::Ui& ui, state::State& s, const state::Iface& iface, Discovered* out) {
  ClearLists(s, out);
  return iface.if_type == state::kIfLogger ? ExploreLogger(ui, s, out)
                                           : ExploreDirect(ui, s, iface, out);
}

// Walks the text with `from`, which each field moves past its comma. "M,VARO8,123,2.10" gives "M",
// "VARO8" and "123" and leaves `from` at 12, where the firmware "2.10" starts. Fields that are not
// there come out empty.
state::VaroxIdentity SplitIdentity(const std::string& identity) {
  state::VaroxIdentity v;
  std::size_t from = 0;
  auto field = [&](char* dst, std::size_t size) {
    std::size_t end = identity.find(',', from);
    if (end == std::string::npos) end = identity.size();
    std::snprintf(dst, size, "%.*s", static_cast<int>(std::min(end - from, size - 1)),
                  identity.c_str() + from);
    // Without a further comma `end` is already the text's length; the limit keeps `from` from
    // passing it, so later fields read an empty rest.
    from = std::min(end + 1, identity.size());
  };
  field(v.maker, sizeof v.maker);
  field(v.model, sizeof v.model);
  field(v.serial_number, sizeof v.serial_number);
  std::size_t n = 0;
  // The firmware ends after six characters or at the first blank or line end, so the reply's own
  // line feed is not taken along.
  while (n < 6 && from + n < identity.size() &&
         std::string_view(" \t\r\n").find(identity[from + n]) == std::string_view::npos)
    ++n;
  std::snprintf(v.firmware, sizeof v.firmware, "%.*s", static_cast<int>(n),
                identity.c_str() + from);
  return v;
}

int cbVEDRA(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  // A click on the switch while it is on would turn it off and leave neither source chosen, so it
  // is put back on. It goes off by choosing the other source.
  if (GetI(ui, panel, control) == 0) {
    ui.SetValue(panel, control, 1);
    return 0;
  }
  ui.SetValue(panel, st::kDirect, 0);
  ui.SetAttr(panel, st::kDeviceList, ui::Attr::Dimmed, 1);
  ui.SetAttr(panel, st::kLoggerAction, ui::Attr::Dimmed, 0);
  return 0;
}

int cbSearchAgain(ui::Ui& ui, state::State&, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  // The switch is set first, so that its handler, called next as if the value had changed, finds
  // the direct connection on.
  ui.SetValue(panel, st::kDirect, 1);
  return ui.CallCtrlCallback(panel, st::kDirect, ui::Event::ValueChanged, 0, 0);
}

int cbStartTask(ui::Ui& ui, state::State& s, int panel, int, ui::Event event, int, int) {
  const int action = GetI(ui, panel, st::kLoggerAction);
  if (event == ui::Event::Commit || event == ui::Event::ValueChanged) {
    ShowTaskView(ui, panel, action == 2);
    return 0;
  }
  if (event != ui::Event::LeftDoubleClick) return 0;
  // Asked before anything is emptied, so a refusal leaves the page and the configuration as they
  // were.
  if (!MayDiscoverAnew(ui, s)) return -1;
  // AfterDiscovery only appends to these two boxes, so the previous analyzer's lines have to go
  // first. After a failed discovery they stay empty.
  ui.ResetTextBox(panel, st::kIdentity, "");
  ui.ResetTextBox(panel, st::kSensors, "");
  Discovered d;
  const int status = GetI(ui, panel, st::kLogger) == 0 ? DirectDiscovery(ui, s, panel, &d)
                                                      : NewProjectDiscovery(ui, s, panel, &d);
  if (status < 0) return status;
  AfterDiscovery(ui, s, panel, d);
  return 0;
}

}  // namespace discovery
