/*
 * Builds the project file in memory as one byte string, appended strictly in file order. Word and
 * Text produce integers and length-prefixed texts, while Image and RecordImage append records
 * already laid out as bytes. ProjectFileImage writes the same opening records in both modes and
 * then branches on `sampled`. The pieces carry no tags or offsets, so a change of order or size
 * shifts everything behind it.
 */
#include "logger/project_file.h"

#include <cstring>

#include "config/formula.h"
#include "state/byte_image.h"
#include "state/param_records.h"

namespace logger {
namespace {

void Word(std::string* out, std::int32_t v) {
  // Shifting the unsigned value puts the low byte first: 0x01020304 becomes 04 03 02 01.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void Text(std::string* out, const std::string& text) {
  Word(out, static_cast<std::int32_t>(text.size()));
  *out += text;
}

template <std::size_t N>
void Image(std::string* out, const std::array<std::uint8_t, N>& image) {
  out->append(reinterpret_cast<const char*>(image.data()), N);
}

template <std::size_t N, class Rec, class Fields>
void RecordImage(std::string* out, const Rec& rec, Fields fields) {
  Image(out, state::WriteImage<N>(rec, fields));
}

}  // namespace

std::string ColumnHeaderLine(const state::AsParam& a, const state::SignalList& signals) {
  const std::string sep(1, static_cast<char>(a.separator));
  std::string line;
  if (a.date_time_cols == 1) line = "Date" + sep + "Time" + sep;
  for (const state::SignalItem& item : signals.items)
    line += item.text.substr(0, item.text.find('\x1b')) + sep;
  // Overwrites the final separator. With no columns at all the line stays empty and gets no line
  // feed.
  if (!line.empty()) line.back() = '\n';
  return line;
}

std::string ChannelRecordImage(const state::ChannelRecord& c) {
  std::string out;
  Word(&out, c.used);
  Word(&out, c.kind);
  Word(&out, c.group);
  // 1036 less the three words leaves 1024 bytes. At most 1023 are copied, so the field always ends
  // in a zero byte.
  std::string description(kChannelRecordSize - 12, '\0');
  std::memcpy(description.data(), c.description.data(),
              std::min(c.description.size(), description.size() - 1));
  return out + description;
}

std::string ProjectFileImage(const state::State& s, const std::string& command_text,
                             const SampledProject* sampled) {
  const state::ConfigState& c = s.config;
  std::string out;
  Word(&out, 0);  // status: a new project
  Image(&out, state::ByteImage(s.as_param));
  Image(&out, state::ByteImage(c.meas_param0));
  Image(&out, state::ByteImage(c.meas_paramCE));
  Image(&out, state::ByteImage(c.meas_paramCE_FL));
  Image(&out, state::ByteImage(c.meas_paramH100));
  Image(&out, state::ByteImage(c.meas_paramTrans));
  if (sampled == nullptr) {
    // Each table fills exactly `number0` words, all of the first table before the second. Entries
    // a table lacks are written as 0, which keeps the texts behind them in place.
    for (const std::vector<int>* table : {&s.item_num, &s.long_flag})
      for (int i = 0; i < s.number0; ++i)
        Word(&out, static_cast<std::size_t>(i) < table->size() ? (*table)[static_cast<std::size_t>(i)] : 0);
    Text(&out, ColumnHeaderLine(s.as_param, c.signals));
    Text(&out, config::FormulaCommand(c.formula));
    Text(&out, command_text + "\n");
    return out;
  }
  RecordImage<state::kExtendedSize>(&out, sampled->extended,
                                [](auto& io, auto& r) { state::ExtendedFields(io, r); });
  RecordImage<state::kWbufSize>(&out, sampled->wbuf,
                                  [](auto& io, auto& r) { state::WbufFields(io, r); });
  // The number of pairs stands ahead of the channel records, the pairs themselves after them.
  Word(&out, static_cast<std::int32_t>(sampled->positions.size()));
  for (int i = 0; i < kProjectChannelRecords; ++i)
    out += ChannelRecordImage(c.chnl[static_cast<std::size_t>(i)]);
  for (std::int32_t p : sampled->positions) Word(&out, p);
  Text(&out, sampled->header);
  Text(&out, sampled->query);
  return out;
}

}  // namespace logger
