#include "setupfile/setup_image.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "config/catalogue.h"
#include "config/text_format.h"

namespace setupfile {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr int kFirstPair = 4;  // channels whose ranges and current inputs blocks 9 and 27 hold
// The field lists are templates, so they are wrapped in generic lambdas that can be passed as
// arguments; Sink::Image and Source::Image get the same one, which keeps both directions in the
// same layout.
constexpr auto kExtendedFields = [](auto& io, auto& r) { state::ExtendedFields(io, r); };
constexpr auto kWbufFields = [](auto& io, auto& r) { state::WbufFields(io, r); };

// The older format always has the long record; in the current one the version stored in the file
// decides through LongRecords.
std::size_t MeasParam0Size(Format f, float version) {
  return f == Format::kOlder || LongRecords(version) ? state::kMeasParam0Size
                                                     : state::kMeasParam0ShortSize;
}
std::size_t H100Size(Format f, float version) {
  if (f == Format::kOlder) return state::kMeasParamH100OldSize;
  return LongRecords(version) ? state::kMeasParamH100Size : state::kMeasParamH100ShortSize;
}

class Sink {
 public:
  void Int(int32_t v) { Word(static_cast<std::uint32_t>(v)); }
  void Real(float v) { Word(std::bit_cast<std::uint32_t>(v)); }
  void Raw(Bytes b) { out.insert(out.end(), b.begin(), b.end()); }
  // Writes the first n bytes of the record's image, so a shorter n cuts fields off its end; n must
  // not exceed the image.
  template <class Rec>
  void Record(const Rec& r, std::size_t n = sizeof(Rec)) {
    const auto image = state::ByteImage(r);
    Raw(Bytes(image.data(), n));
  }
  /// A record without an image function of its own, written through its field list.
  template <std::size_t N, class Rec, class Fields>
  void Image(const Rec& r, Fields fields) {
    const auto image = state::WriteImage<N>(r, fields);
    Raw(Bytes(image.data(), N));
  }
  void Counted(std::string_view text) {
    Int(static_cast<int32_t>(text.size()));
    Raw(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  /// A line with its terminator, counted with it.
  void Terminated(std::string_view text) {
    // Counted writes "abc" as 3 and three bytes; here it becomes 4 and four bytes. An empty line
    // therefore has the length 1, and the reader's Lines refuses 0.
    Int(static_cast<int32_t>(text.size() + 1));
    Raw(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    out.push_back(0);
  }
  void Lines(const std::vector<std::string>& lines) {
    Int(static_cast<int32_t>(lines.size()));
    for (const std::string& l : lines) Terminated(l);
  }

  std::vector<std::uint8_t> out;

 private:
  void Word(std::uint32_t u) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
};

/// Takes the file apart; every take that the file cannot satisfy refuses it.
class Source {
 public:
  Source(Bytes in, ReadOutcome* outcome) : in_(in), outcome_(outcome) {}

  bool AtEnd() const { return pos_ == in_.size(); }
  std::size_t Left() const { return in_.size() - pos_; }

  bool Take(std::size_t n, std::string_view what, Bytes* out) {
    if (Left() < n) return Refuse(config::Format("The file ends inside %s.", {what}));
    *out = in_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool Int(std::string_view what, int32_t* v) {
    Bytes b;
    if (!Take(4, what, &b)) return false;
    *v = static_cast<int32_t>(state::LittleWord(b.data()));
    return true;
  }
  bool Real(std::string_view what, float* v) {
    int32_t w = 0;
    if (!Int(what, &w)) return false;
    *v = std::bit_cast<float>(w);
    return true;
  }
  /// A count or length between 0 and `max`.
  bool Count(std::string_view what, std::size_t max, int32_t* v) {
    if (!Int(what, v)) return false;
    if (*v < 0) return Refuse(config::Format("%s is negative (%i).", {what, *v}));
    if (static_cast<std::size_t>(*v) > max) {
      return Refuse(config::Format("%s (%i) is larger than %i.", {what, *v, static_cast<int>(max)}));
    }
    return true;
  }
  template <class Rec>
  bool Record(std::size_t n, std::string_view what, Rec* r) {
    Bytes b;
    if (!Take(n, what, &b)) return false;
    state::Serialise(b, r);
    return true;
  }
  template <std::size_t N, class Rec, class Fields>
  bool Image(std::string_view what, Rec* r, Fields fields) {
    Bytes b;
    if (!Take(N, what, &b)) return false;
    state::ReadImage(b, r, fields);
    return true;
  }
  template <std::size_t N>
  bool Raw(std::string_view what, std::array<std::uint8_t, N>* out) {
    Bytes b;
    if (!Take(N, what, &b)) return false;
    std::memcpy(out->data(), b.data(), N);
    return true;
  }
  /// A counted text of at most `max` bytes, none of them zero.
  bool Counted(std::string_view what, std::size_t max, std::string* text) {
    int32_t n = 0;
    Bytes b;
    if (!Count(config::Format("The length of %s", {what}), max, &n) ||
        !Take(static_cast<std::size_t>(n), what, &b))
      return false;
    return Text(b, what, text);
  }
  /// Lines counted with their terminator.
  bool Lines(std::string_view what, std::vector<std::string>* lines) {
    int32_t m = 0;
    if (!Count(config::Format("The line count of %s", {what}), kDescriptionLinesMax, &m))
      return false;
    lines->clear();
    for (int32_t i = 0; i < m; ++i) {
      int32_t n = 0;
      Bytes b;
      const std::string line = config::Format("line %i of %s", {i + 1, what});
      if (!Count("The length of " + line, kDescriptionLineMax, &n)) return false;
      if (n == 0) return Refuse(config::Format("The length of %s is 0.", {line}));
      std::string text;
      if (!Take(static_cast<std::size_t>(n), line, &b) || !Terminated(b, line, &text))
        return false;
      lines->push_back(std::move(text));
    }
    return true;
  }
  /// Text followed by its one zero byte.
  bool Terminated(Bytes b, std::string_view what, std::string* text) {
    if (b.empty() || b.back() != 0) {
      return Refuse(config::Format("The end of %s is not a zero byte.", {what}));
    }
    return Text(b.first(b.size() - 1), what, text);
  }

  // Returns false so that a caller can record the problem and leave in one statement. A later
  // refusal would overwrite the text, so callers stop at the first false.
  bool Refuse(std::string text) {
    outcome_->end = ReadOutcome::End::kRefused;
    outcome_->problem = std::move(text);
    return false;
  }

 private:
  /// A zero byte inside a text would cut it short without a word: refused.
  bool Text(Bytes b, std::string_view what, std::string* text) {
    const char* p = reinterpret_cast<const char*>(b.data());
    if (std::memchr(p, 0, b.size()) != nullptr) {
      std::string whole = config::Format("%s holds a zero byte.", {what});
      whole[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(whole[0])));
      return Refuse(std::move(whole));
    }
    text->assign(p, b.size());
    return true;
  }

  Bytes in_;
  std::size_t pos_ = 0;
  ReadOutcome* outcome_;
};

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

/// Refuses values the program would index its tables with beyond their ends.
bool CheckHead(Source& src, SetupRecords& s, Format f) {
  state::AsParam& a = s.as_param;
  // This has to come before CleanInterval, whose comparison with 0.05 is false for NaN and would
  // let it through.
  if (!std::isfinite(a.interval)) return src.Refuse("The logging interval is not a number.");
  // The options page takes the name as a C string, so a field without a zero byte would be read
  // past its end.
  if (strnlen(a.file_name, sizeof a.file_name) == sizeof a.file_name) {
    return src.Refuse("The log file name fills its whole field without an end.");
  }
  if (!InRange(a.mode, 0, 4)) {
    return src.Refuse(config::Format("The measuring mode %i is not known.", {a.mode}));
  }
  // The older format's head ends before the model.
  if (f == Format::kCurrent && !InRange(a.model, 0, 2)) {
    return src.Refuse(config::Format("The analyzer model %i is not known.", {a.model}));
  }
  return true;
}

bool CheckCounts(Source& src, const SetupRecords& s) {
  // This is the file's second copy of the mode, separate from the one CheckHead tested; it goes on
  // to pick the catalogue in ReadSignalList.
  if (!InRange(s.mode, 0, 4)) {
    return src.Refuse(config::Format("The measuring mode %i is not known.", {s.mode}));
  }
  if (!InRange(s.chan_num, 1, state::kDisplayChannels)) {
    return src.Refuse(config::Format("The number of display channels %i is not valid.", {s.chan_num}));
  }
  if (!InRange(s.rchan_num, 1, state::kMaxChannels)) {
    return src.Refuse(
        config::Format("The number of measuring channels %i is not valid.", {s.rchan_num}));
  }
  if (!InRange(s.ai_number, 0, state::kAnalogPorts)) {
    return src.Refuse(config::Format("The number of analog inputs %i is not valid.", {s.ai_number}));
  }
  return true;
}

bool ReadSignalList(Source& src, SetupRecords& s) {
  int32_t n = 0;
  if (!src.Int("the signal-list count", &n)) return false;
  // Each entry takes at least its three words.
  if (n < 0 || static_cast<std::size_t>(n) > src.Left() / 12) {
    return src.Refuse(config::Format("The signal-list count %i is not valid.", {n}));
  }
  // Transient mode has no table of its own; its items keep the values they had.
  const int entries = s.mode <= config::kModeH100 ? config::CatalogueSize(s.mode) : -1;
  s.items.clear();
  for (int32_t i = 0; i < n; ++i) {
    const std::string what = config::Format("signal-list entry %i", {i + 1});
    int32_t mark = 0, value = 0;
    std::string label;
    if (!src.Int(what, &mark) || !src.Counted("the label of " + what, kLabelMax, &label) ||
        !src.Int(what, &value))
      return false;
    // With a catalogue of 40 entries the values 0 to 39 pass; entries is -1 when there is no
    // table, and then only negative values are refused.
    if (value < 0 || (entries >= 0 && value >= entries)) {
      return src.Refuse(
          config::Format("Signal-list entry %i names the value %i, which the measuring mode "
                         "does not have.",
                         {i + 1, value}));
    }
    s.items.push_back({std::move(label), value, mark == 1});
  }
  return true;
}

bool ReadCommandText(Source& src, SetupRecords& s) {
  int32_t t = 0;
  Bytes b;
  if (!src.Count("The length of the command text", kCommandTextMax, &t) ||
      !src.Take(static_cast<std::size_t>(t) + 1, "the command text", &b))
    return false;
  if (b.back() != 0) return src.Refuse("The command text has no end.");
  return src.Terminated(b, "the command text", &s.command_text);
}

/// Blocks 1 to 17, which every file has.
bool ReadHead(Source& src, SetupRecords& s, Format f) {
  state::AnalogIo& io = s.io;
  if (!src.Record(state::kIfaceSize, "the interface record", &s.iface)) return false;
  for (int i = 0; i < kFirstPair; ++i)
    if (!src.Real("the analog input scales", &io.zero[i])) return false;
  for (int i = 0; i < kFirstPair; ++i)
    if (!src.Real("the analog input scales", &io.fs[i])) return false;
  const std::size_t head = f == Format::kOlder ? state::kAsParamOldSize : state::kAsParamSize;
  if (!src.Record(head, "the acquisition parameters", &s.as_param)) return false;
  if (!CheckHead(src, s, f)) return false;
  s.as_param.interval = CleanInterval(s.as_param.interval);

  const float version = s.as_param.version;
  if (!src.Record(MeasParam0Size(f, version), "the normal-mode parameters", &s.meas_param0) ||
      !src.Record(state::kMeasParamCESize, "the CE-harmonics parameters", &s.meas_paramCE) ||
      !src.Record(state::kMeasParamCEFLSize, "the flicker parameters", &s.meas_paramCE_FL) ||
      !src.Record(H100Size(f, version), "the order-99 parameters", &s.meas_paramH100))
    return false;
  for (int k = 0; k < kFirstPair; ++k)
    if (!src.Record(state::kChRangeSize, "the channel ranges", &s.ch_range[k])) return false;

  // Kept as stored, with the line break that ends its last line (an empty last line
  // included); a file that lacks that line break gets it. The limit holds for the
  // formula itself.
  std::string formula;
  if (!src.Counted("the formula", kFormulaMax + 1, &formula)) return false;
  if (!formula.empty() && formula.back() != '\n') formula += '\n';
  if (formula.size() > kFormulaMax + 1) {
    return src.Refuse(config::Format("The formula is longer than %i characters.",
                                     {static_cast<int>(kFormulaMax)}));
  }
  s.formula = std::move(formula);

  if (!src.Int("the measuring mode", &s.mode) || !src.Int("the channel counts", &s.chan_num) ||
      !src.Int("the channel counts", &s.ai_number) || !src.Int("the channel counts", &s.rchan_num))
    return false;
  return CheckCounts(src, s) && ReadSignalList(src, s) && ReadCommandText(src, s);
}

// kOn means that more blocks may follow, kEnd that the file stopped between two blocks, kRefused
// that the problem is already recorded in the outcome.
enum class Step { kOn, kEnd, kRefused };

/// Reads of the items a file may end before: once it has ended, none reads anything.
class EndableItems {
 public:
  explicit EndableItems(Source& src) : src_(src) {}

  /// `read()` for the next item unless the file has ended; false when it refused the file.
  template <class Read>
  bool operator()(Read read) {
    if (!ended_ && src_.AtEnd()) ended_ = true;
    return ended_ || read();
  }
  bool ended() const { return ended_; }

 private:
  Source& src_;
  bool ended_ = false;
};

/// Blocks 18 to 32. An older program's file may end before any item of them (a record,
/// a word, a counted text; never inside one): kEnd then, and what it lacks keeps its
/// value.
Step ReadMiddle(Source& src, SetupRecords& s) {
  EndableItems item(src);
  state::AnalogIo& io = s.io;
  auto record = [&](std::size_t n, const char* what, auto* r) {
    return item([&] { return src.Record(n, what, r); });
  };
  auto integer = [&](const char* what, int32_t* v) { return item([&] { return src.Int(what, v); }); };
  auto reals = [&](const char* what, float* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!item([&] { return src.Real(what, &v[i]); })) return false;
    return true;
  };
  auto integers = [&](const char* what, int32_t* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!integer(what, &v[i])) return false;
    return true;
  };
  constexpr int kSecondHalf = state::kAnalogPorts - kFirstPair;
  bool ok = record(state::kXTrigSize, "the external trigger settings", &s.xtrig_A) &&
            record(state::kXTrigSize, "the external trigger settings", &s.xtrig_B) &&
            integer("the sampling-mode flag", &s.sample) &&
            item([&] { return src.Raw("the reserved block", &s.logic); }) &&
            item([&] {
              return src.Image<state::kExtendedSize>("the scope parameters", &s.extended,
                                                     kExtendedFields);
            }) &&
            item([&] {
              return src.Image<state::kWbufSize>("the capture record", &s.wbuf, kWbufFields);
            }) &&
            integer("the operational mode", &s.trans_mode) &&
            integer("the remote-lock switch", &s.len) &&
            reals("the scales of analog inputs 5 to 8", &io.zero[kFirstPair], kSecondHalf) &&
            reals("the scales of analog inputs 5 to 8", &io.fs[kFirstPair], kSecondHalf) &&
            integer("the analog input switches", &io.io_flag1) &&
            integer("the analog input switches", &io.io_flag2) &&
            integers("the current inputs", s.shunt.data(), kFirstPair) &&
            reals("the analog output scales", io.o_zero, state::kAnalogPorts) &&
            reals("the analog output scales", io.o_fs, state::kAnalogPorts);
  for (int i = 0; ok && i < state::kAnalogPorts; ++i) {
    ok = item([&] {
      std::string name;
      if (!src.Counted(config::Format("the value name of analog output %i", {i + 1}), kOValMax,
                       &name))
        return false;
      std::memset(io.o_val[i], 0, state::kOValSize);
      std::memcpy(io.o_val[i], name.data(), name.size());
      return true;
    });
  }
  ok = ok && integer("the analog output switches", &io.o_flag1) &&
       integer("the analog output switches", &io.o_flag2) &&
       integer("the harmonic references", &s.href) &&
       integer("the harmonic references", &s.href_b) &&
       record(state::kMeasParamTransSize, "the transient parameters", &s.meas_paramTrans);
  if (!ok) return Step::kRefused;
  return item.ended() ? Step::kEnd : Step::kOn;
}

/// A file that describes its analyzer names the model on its first line, which the start
/// page must show too. A file without a description (saved before any analyzer was
/// described) has no line that could differ; its model record must still be the
/// program's, or a set-up for another model would be taken over.
bool SameModel(const std::vector<std::string>& saved, const std::vector<std::string>& now,
               int32_t file_model, int32_t program_model) {
  if (saved.empty()) return file_model == program_model;
  return !now.empty() && saved[0] == now[0];
}

bool SensorsDiffer(const std::vector<std::string>& saved, const std::vector<std::string>& now) {
  // Only the lines both lists have are compared: four saved against eight present checks the first
  // four, and an empty list differs from nothing.
  for (std::size_t i = 0; i < saved.size() && i < now.size(); ++i)
    if (saved[i] != now[i]) return true;
  return false;
}

/// Blocks 33 to 36 and the second pair's block of the current format.
bool ReadTail(Source& src, SetupRecords& s, const Description& now, int32_t program_model,
              ReadOutcome& out) {
  Description& d = s.description;
  if (!src.AtEnd()) {
    if (!src.Lines("the analyzer description", &d.identity)) return false;
    out.analyzer_mismatch = !SameModel(d.identity, now.identity, s.as_param.model, program_model);
  }
  if (!src.AtEnd()) {
    if (!src.Lines("the sensor description", &d.sensors)) return false;
    out.sensor_mismatch = SensorsDiffer(d.sensors, now.sensors);
  }
  if (!src.AtEnd()) {
    int32_t k = 0;
    if (!src.Count("The option count", kOptionMarksMax, &k)) return false;
    d.options.assign(static_cast<std::size_t>(k), 0);
    for (int32_t& mark : d.options)
      if (!src.Int("the option marks", &mark)) return false;
    out.option_mismatch = d.options != now.options;
  }
  // A short condition block is the file's end: the records it lacks keep theirs.
  out.condV8_read = 0;
  while (out.condV8_read < state::kMaxChannels && src.Left() >= state::kCondV8Size) {
    src.Record(state::kCondV8Size, "", &s.condV8[static_cast<std::size_t>(out.condV8_read)]);
    ++out.condV8_read;
  }
  if (out.condV8_read < state::kMaxChannels || src.AtEnd()) return true;

  // The VARO8's second pair, which files of earlier versions end before.
  const char* what = "the block of channels 5 to 8";
  if (!src.Record(state::kMeasParam0Size, what, &s.meas_param0_slave) ||
      !src.Record(state::kMeasParamH100Size, what, &s.meas_paramH100_slave) ||
      !src.Int(what, &s.href_s) || !src.Int(what, &s.href_s_b))
    return false;
  for (int32_t& u : s.u_shunt)
    if (!src.Int(what, &u)) return false;
  for (int k = kFirstPair; k < state::kMaxChannels; ++k)
    if (!src.Int(what, &s.shunt[k])) return false;
  for (int k = kFirstPair; k < state::kMaxChannels; ++k)
    if (!src.Record(state::kChRangeSize, what, &s.ch_range[k])) return false;

  // The clamp choices, which files of earlier versions end before. Bytes after the
  // block are a later version's.
  if (src.AtEnd()) return true;
  const char* clamps = "the clamp choices";
  for (int32_t& on : s.clamp_ranges)
    if (!src.Int(clamps, &on)) return false;
  for (float& nominal : s.clamp)
    if (!src.Real(clamps, &nominal)) return false;
  return true;
}

}  // namespace

// Both bounds are exclusive: 2.05 and 5.0 mean short records, 2.06 and 4.9 long ones.
bool LongRecords(float version) { return version > 2.05f && version < 5.0f; }

// Reduces the interval to whole hundredths. 0.29f scales to about 28.999999, where a plain floor
// would give 0.28; since 29 / 100 as a float is the same 0.29f, the nearest value 29 is kept. For
// 0.127f the nearest is 13, 0.13f differs from the input, and the floor gives 0.12. Whatever ends
// below 0.05, negatives included, becomes 0.
float CleanInterval(float seconds) {
  const double scaled = static_cast<double>(seconds) * 100.0;
  const double nearest = std::nearbyint(scaled);
  const double hundredths =
      static_cast<float>(nearest / 100.0) == seconds ? nearest : std::floor(scaled);
  const float cleaned = static_cast<float>(hundredths / 100.0);
  return cleaned < 0.05f ? 0.0f : cleaned;
}

std::vector<std::uint8_t> SetupImage(const SetupRecords& s) {
  Sink out;
  const state::AnalogIo& io = s.io;
  const float version = s.as_param.version;
  out.Record(s.iface);
  for (int i = 0; i < kFirstPair; ++i) out.Real(io.zero[i]);
  for (int i = 0; i < kFirstPair; ++i) out.Real(io.fs[i]);
  out.Record(s.as_param);
  out.Record(s.meas_param0, MeasParam0Size(Format::kCurrent, version));
  out.Record(s.meas_paramCE);
  out.Record(s.meas_paramCE_FL);
  out.Record(s.meas_paramH100, H100Size(Format::kCurrent, version));
  for (int k = 0; k < kFirstPair; ++k) out.Record(s.ch_range[k]);
  // The stored formula ends with its line break; a loaded one has lost it.
  std::string formula = s.formula;
  if (!formula.empty() && formula.back() != '\n') formula += '\n';
  out.Counted(formula);
  for (int32_t v : {s.mode, s.chan_num, s.ai_number, s.rchan_num}) out.Int(v);
  out.Int(static_cast<int32_t>(s.items.size()));
  for (const state::SignalItem& item : s.items) {
    out.Int(item.checked ? 1 : 0);
    out.Counted(item.text);
    out.Int(item.value);
  }
  out.Int(static_cast<int32_t>(s.command_text.size()));
  out.Raw(Bytes(reinterpret_cast<const std::uint8_t*>(s.command_text.data()),
                s.command_text.size()));
  out.out.push_back(0);
  out.Record(s.xtrig_A);
  out.Record(s.xtrig_B);
  out.Int(s.sample);
  out.Raw(s.logic);
  out.Image<state::kExtendedSize>(s.extended, kExtendedFields);
  out.Image<state::kWbufSize>(s.wbuf, kWbufFields);
  out.Int(s.trans_mode);
  out.Int(s.len);
  for (int i = kFirstPair; i < state::kAnalogPorts; ++i) out.Real(io.zero[i]);
  for (int i = kFirstPair; i < state::kAnalogPorts; ++i) out.Real(io.fs[i]);
  out.Int(io.io_flag1);
  out.Int(io.io_flag2);
  for (int k = 0; k < kFirstPair; ++k) out.Int(s.shunt[k]);
  for (float v : io.o_zero) out.Real(v);
  for (float v : io.o_fs) out.Real(v);
  for (const auto& name : io.o_val) out.Counted(std::string_view(name, strnlen(name, kOValMax)));
  out.Int(io.o_flag1);
  out.Int(io.o_flag2);
  out.Int(s.href);
  out.Int(s.href_b);
  out.Record(s.meas_paramTrans);
  out.Lines(s.description.identity);
  out.Lines(s.description.sensors);
  out.Int(static_cast<int32_t>(s.description.options.size()));
  for (int32_t mark : s.description.options) out.Int(mark);
  for (const state::CondV8& c : s.condV8) out.Record(c);
  out.Record(s.meas_param0_slave);
  out.Record(s.meas_paramH100_slave);
  out.Int(s.href_s);
  out.Int(s.href_s_b);
  for (int32_t u : s.u_shunt) out.Int(u);
  for (int k = kFirstPair; k < state::kMaxChannels; ++k) out.Int(s.shunt[k]);
  for (int k = kFirstPair; k < state::kMaxChannels; ++k) out.Record(s.ch_range[k]);
  for (int32_t on : s.clamp_ranges) out.Int(on);
  for (float nominal : s.clamp) out.Real(nominal);
  return std::move(out.out);
}

ReadOutcome ReadSetup(std::span<const std::uint8_t> bytes, Format format,
                      const Description& current, SetupRecords* setup) {
  ReadOutcome out;
  Source src(bytes, &out);
  const int32_t program_model = setup->as_param.model;
  // The ranges of a file that names no clamp are those of the current inputs, as they
  // always were before files named clamps.
  setup->clamp_ranges.fill(0);
  if (!ReadHead(src, *setup, format)) return out;
  switch (ReadMiddle(src, *setup)) {
    case Step::kRefused: return out;
    case Step::kEnd: out.end = ReadOutcome::End::kEarly; return out;
    case Step::kOn: break;
  }
  if (format == Format::kOlder) {
    if (src.AtEnd()) {
      out.end = ReadOutcome::End::kEarly;
      return out;
    }
    if (!src.Int("the divider of group B", &setup->fdiv_2)) return out;
    setup->meas_paramH100.fdiv_b = setup->fdiv_2;
    return out;
  }
  if (src.AtEnd()) {
    out.end = ReadOutcome::End::kEarly;
    return out;
  }
  ReadTail(src, *setup, current, program_model, out);
  return out;
}

}  // namespace setupfile
