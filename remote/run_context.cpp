/*
 * Turns the run's configuration and the analyzer's identity into the UTF-8 column names, units and
 * description that accompany the readings.
 */
#include "remote/run_context.h"

#include <cstring>

#include "config/signal_list.h"
#include "remote/json_text.h"

namespace remote {
namespace {

// The field may fill its array with no terminating zero, so the length is bounded by its size.
std::string FieldText(const char* field, std::size_t size) {
  std::string t(field, strnlen(field, size));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\n')) t.pop_back();
  return Utf8Of(t);
}

}  // namespace

// One column per signal item, in the same order. The first entry with the same value id gives the
// unit; without one it stays empty.
std::vector<Column> ColumnsOf(const state::State& s) {
  std::vector<Column> out;
  for (const state::SignalItem& item : s.config.signals.items) {
    Column c{Utf8Of(config::CutAtMark(item.text)), {}};
    for (const state::SignalEntry& e : s.config.sig_list)
      if (e.value_id == item.value) {
        c.unit = Utf8Of(e.unit);
        break;
      }
    out.push_back(std::move(c));
  }
  return out;
}

std::string AnalyzerOf(const state::VaroxIdentity& v) {
  const std::string model = FieldText(v.model, sizeof v.model);
  // Without a model the result is empty, even if a serial number is present.
  if (model.empty()) return {};
  std::string out = model;
  const std::string serial = FieldText(v.serial_number, sizeof v.serial_number);
  const std::string firmware = FieldText(v.firmware, sizeof v.firmware);
  if (!serial.empty()) out += " serial " + serial;
  if (!firmware.empty()) out += ", firmware " + firmware;
  return out;
}

}  // namespace remote
