/*
 * Turns a log's column names and readings into results: measuring mode, harmonic series, limit
 * check, flicker figures and phasors. Columns are chosen by the stem, channel and order that
 * SplitColumnName gives, or by a full name passed to log.Find. HarmonicsOf groups the harmonic
 * columns, and RunPrecheck builds the input of CheckHarmonics from one of those groups, while
 * RunFlicker fills the figures for JudgeFlicker. Functions that take `rows` clamp it to the rows
 * present, so a caller may work on the start of a log. Nothing is kept between calls.
 */
#include "analysis/review.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace analysis {
namespace {

constexpr double kObservation = 600.0;  // s, one short-term flicker period

// A null `thd` means that no distortion column is looked up for the quantity.
struct Quantity {
  const char* stem;
  const char* unit;
  const char* thd;
};
// HarmonicsOf uses the index in this table as part of its sort key, so reordering the entries
// reorders the series within a channel.
constexpr Quantity kHarmonicQuantities[] = {
    {"Iharm", "A", "Ithd"}, {"Uharm", "V", "Uthd"}, {"Pharm", "W", nullptr},
    {"Qharm", "VAr", nullptr}, {"Sharm", "VA", nullptr},
};

bool HasStem(const LogData& log, const char* stem) {
  for (const std::string& n : log.names)
    if (SplitColumnName(n).stem == stem) return true;
  return false;
}

std::string ChannelName(const char* stem, int channel) { return stem + std::to_string(channel); }

// Checks no bounds: a negative column, which is how a failed lookup shows, must be ruled out by
// the caller before the cast to an unsigned index.
double Value(const LogData& log, int column, std::size_t row) {
  return static_cast<double>(log.columns[static_cast<std::size_t>(column)][row]);
}

}  // namespace

// The tests run from the most telling stems to the least, and the first hit decides. A log with
// both "Uhw" and "Uharm" columns is therefore flicker.
LogMode ModeOfColumns(const LogData& log) {
  if (HasStem(log, "Uhw") || HasStem(log, "Pst") || HasStem(log, "Pmom") || HasStem(log, "Ihw") ||
      HasStem(log, "Phw") || HasStem(log, "d(t)"))
    return LogMode::Flicker;
  if (HasStem(log, "U(ph)") || HasStem(log, "I(ph)") || HasStem(log, "Pharm") ||
      HasStem(log, "Qharm") || HasStem(log, "Sharm"))
    return LogMode::Harmonics99;
  // Amplitudes alone fit both harmonic modes, so the orders decide: a single column above
  // kHighestLimitedOrder makes it order 99.
  bool harmonic = false, above40 = false;
  for (const std::string& n : log.names) {
    const ColumnName c = SplitColumnName(n);
    if (c.stem == "Iharm" || c.stem == "Uharm") {
      harmonic = true;
      above40 = above40 || c.order > kHighestLimitedOrder;
    }
  }
  if (harmonic) return above40 ? LogMode::Harmonics99 : LogMode::CeHarmonics;
  return LogMode::Normal;
}

const char* ModeName(LogMode m) {
  switch (m) {
    case LogMode::Normal: return "normal measurement";
    case LogMode::CeHarmonics: return "CE harmonics";
    case LogMode::Flicker: return "flicker";
    case LogMode::Harmonics99: return "harmonics up to order 99";
  }
  // Reached only when `m` holds a value outside the enumerators, for instance after a cast from an
  // integer.
  return "";
}

// The map key sorts by channel and then by table index. Columns Uharm1-1, Iharm2-1, Iharm1-1 come
// out as Iharm of channel 1, Uharm of channel 1, Iharm of channel 2.
std::vector<HarmonicSeries> HarmonicsOf(const LogData& log) {
  std::map<std::pair<int, int>, HarmonicSeries> by;  // (channel, quantity)
  for (std::size_t k = 0; k < log.names.size(); ++k) {
    const ColumnName c = SplitColumnName(log.names[k]);
    if (c.order < 0) continue;
    for (int q = 0; q < static_cast<int>(std::size(kHarmonicQuantities)); ++q) {
      if (c.stem != kHarmonicQuantities[q].stem) continue;
      HarmonicSeries& s = by[{c.channel, q}];
      s.stem = c.stem;
      s.unit = kHarmonicQuantities[q].unit;
      s.channel = c.channel;
      s.orders.push_back(c.order);
      s.columns.push_back(static_cast<int>(k));
    }
  }
  std::vector<HarmonicSeries> out;
  for (auto& [key, s] : by) {
    // Sorting an index keeps each order with its column. Orders {3, 1, 2} in columns {5, 6, 7}
    // give idx {1, 2, 0}, hence orders {1, 2, 3} in columns {6, 7, 5}. The result goes into a copy
    // because writing in place would overwrite entries still to be read.
    std::vector<std::size_t> idx(s.orders.size());
    for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
    std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return s.orders[a] < s.orders[b]; });
    HarmonicSeries sorted = s;
    for (std::size_t k = 0; k < idx.size(); ++k) {
      sorted.orders[k] = s.orders[idx[k]];
      sorted.columns[k] = s.columns[idx[k]];
    }
    // The null test keeps the power quantities out of ChannelName, which cannot take a null stem;
    // their thd_column keeps its default of -1.
    if (const char* thd = kHarmonicQuantities[key.second].thd)
      sorted.thd_column = log.Find(ChannelName(thd, key.first));
    out.push_back(std::move(sorted));
  }
  return out;
}

// The three vectors run parallel to s.columns, one entry per order. With no rows they still have
// full length, filled with zeros.
SpectrumFigures FiguresOf(const LogData& log, const HarmonicSeries& s, std::size_t rows) {
  SpectrumFigures f;
  rows = std::min(rows, log.rows());
  for (int col : s.columns) {
    double sum = 0, mx = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      const double v = Value(log, col, r);
      sum += v;
      // The first row seeds the maximum, so a series of negative powers keeps its own largest
      // value: -5 and -3 give -3, not 0.
      mx = r == 0 ? v : std::max(mx, v);
    }
    f.newest.push_back(rows ? Value(log, col, rows - 1) : 0.0);
    f.average.push_back(rows ? sum / static_cast<double>(rows) : 0.0);
    f.maximum.push_back(mx);
  }
  return f;
}

std::optional<double> ColumnMean(const LogData& log, const std::string& name, std::size_t rows) {
  const int c = log.Find(name);
  rows = std::min(rows, log.rows());
  // An empty log gives nullopt just as a missing column does, which also keeps the division below
  // from having a zero divisor.
  if (c < 0 || rows == 0) return std::nullopt;
  double sum = 0;
  for (std::size_t r = 0; r < rows; ++r) sum += Value(log, c, r);
  return sum / static_cast<double>(rows);
}

Precheck RunPrecheck(const LogData& log, const PrecheckOptions& o, std::size_t rows) {
  Precheck p;
  rows = std::min(rows, log.rows());
  // Points into `all`, so that vector has to stay alive and unchanged until the function ends.
  const HarmonicSeries* series = nullptr;
  const std::vector<HarmonicSeries> all = HarmonicsOf(log);
  for (const HarmonicSeries& s : all)
    if (s.stem == "Iharm" && (o.channel == 0 || s.channel == o.channel)) {
      // HarmonicsOf sorts by channel, so with channel 0 this is the lowest-numbered channel that
      // has "Iharm" columns.
      series = &s;
      break;
    }
  if (series == nullptr) {
    p.why_not = o.channel == 0 ? "the log holds no harmonic currents (\"Iharm\")"
                               : "the log holds no harmonic currents of channel " + std::to_string(o.channel);
    return p;
  }
  if (rows == 0) {
    p.why_not = "the log holds no rows";
    return p;
  }
  p.possible = true;
  p.channel = series->channel;
  CheckInput in;
  in.cls = o.cls;
  for (std::size_t k = 0; k < series->orders.size(); ++k) {
    OrderReadings r;
    r.order = series->orders[k];
    // A view of the log's own column, not a copy: the log must not change while `in` is in use.
    r.logged = std::span<const float>(log.columns[static_cast<std::size_t>(series->columns[k])]).first(rows);
    in.orders.push_back(std::move(r));
  }
  const int itrms = log.Find(ChannelName("Itrms", p.channel));
  for (std::size_t row = 0; row < rows; ++row) {
    double i = 0.0;
    if (itrms >= 0) {
      i = Value(log, itrms, row);
    } else {
      // Without an "Itrms" column the rms current is the root of the summed squares of the logged
      // orders: 3 A and 4 A give 5 A. Orders that were not logged add nothing.
      for (int col : series->columns) i += Value(log, col, row) * Value(log, col, row);
      i = std::sqrt(i);
    }
    in.input_current.push_back(i);
  }
  const std::string p_name = ChannelName("P", p.channel), pf_name = ChannelName("PF", p.channel);
  // A figure the operator gave, else the run's mean of the channel's column.
  auto basis = [&](const std::optional<double>& given, const std::string& name, double* to) {
    if (given) {
      *to = *given;
      return std::string("given");
    }
    // The sign is dropped after averaging, not per row: a mean of -120 becomes 120, while rows of
    // 100 and -100 give 0. If there is no column either, `*to` keeps the default it had in
    // CheckInput.
    if (auto m = ColumnMean(log, name, rows)) {
      *to = std::fabs(*m);
      return "measured " + name;
    }
    return std::string("not logged");
  };
  p.power_source = basis(o.power, p_name, &in.basis.power);
  p.pf_source = basis(o.power_factor, pf_name, &in.basis.power_factor);
  // in.orders was filled in the order of series->orders, so the same index `k` fits both. Without
  // order 1 the fundamental keeps its default.
  for (std::size_t k = 0; k < series->orders.size(); ++k)
    if (series->orders[k] == 1) {
      double sum = 0;
      for (std::size_t row = 0; row < rows; ++row) sum += in.orders[k].at(row);
      in.basis.fundamental = sum / static_cast<double>(rows);
    }
  p.result = CheckHarmonics(in);
  // The notes are added after CheckHarmonics because assigning p.result would discard any added
  // earlier.
  if (o.cls == HarmonicClass::C && in.basis.fundamental == 0.0)
    p.result.notes.push_back("Class C needs the fundamental current (\"Iharm\" order 1) logged.");
  // Compares with the text that `basis` returns, so the wording must be changed in both places
  // together.
  if ((o.cls == HarmonicClass::C || o.cls == HarmonicClass::D) && p.power_source == "not logged")
    p.result.notes.push_back("Classes C and D need the active power: log \"P\" or give it.");
  return p;
}

// Either kind of column is enough for a result: "Pst" supplies the list per observation, "Uhw" the
// voltage changes. The first matching column of each is used.
FlickerReview RunFlicker(const LogData& log, int channel, double nominal, std::size_t rows) {
  FlickerReview f;
  rows = std::min(rows, log.rows());
  f.nominal = nominal;
  int pst = -1, uhw = -1;
  for (std::size_t k = 0; k < log.names.size(); ++k) {
    const ColumnName c = SplitColumnName(log.names[k]);
    if (channel != 0 && c.channel != channel) continue;
    if (c.stem == "Pst" && pst < 0) pst = static_cast<int>(k), f.channel = c.channel;
    if (c.stem == "Uhw" && uhw < 0) uhw = static_cast<int>(k), f.channel = c.channel;
  }
  if (pst < 0 && uhw < 0) {
    f.why_not = "the log holds neither \"Pst\" nor the half-wave voltages \"Uhw\"";
    return f;
  }
  f.possible = true;
  if (pst >= 0 && rows > 0) {
    const double t0 = log.times[0];
    // Starting at -1 makes the first row, whose slot is 0, open an entry, so back() below has an
    // element to write to.
    long slot = -1;
    for (std::size_t r = 0; r < rows; ++r) {
      // With t0 = 100 s, a row at 699 s falls in slot 0 and one at 700 s in slot 1. A period
      // without rows adds no entry. If the first time is NaN, all rows share slot 0.
      const long s = std::isnan(t0) ? 0 : static_cast<long>((log.times[r] - t0) / kObservation);
      if (s != slot) {
        f.figures.pst.push_back(0.0);
        slot = s;
      }
      f.figures.pst.back() = Value(log, pst, r);
    }
  }
  if (uhw >= 0 && rows > 0) {
    f.figures.has_half_wave = true;
    std::vector<double> u(rows);
    for (std::size_t r = 0; r < rows; ++r) u[r] = Value(log, uhw, r);
    ChangeRules rules;
    rules.nominal = nominal;
    // A mean of 50 Hz gives a half period of 0.01 s. Without a positive mean frequency the default
    // in ChangeRules stays.
    if (auto freq = ColumnMean(log, ChannelName("f", f.channel), rows); freq && *freq > 0)
      rules.half_period = 0.5 / *freq;
    f.figures.changes = VoltageChangesOf(u, rules);
  }
  JudgeFlicker(f.figures);
  if (!f.figures.has_half_wave)
    f.figures.notes.push_back("dc, dmax and Tmax need the half-wave voltages \"Uhw\".");
  return f;
}

// `op` turns a phasor by 120 degrees. Equal phasors at 0, -120 and 120 degrees add up in `pos` and
// cancel in `neg`, giving 0; a lone phasor `a` gives equal parts, so 100. A zero positive sequence
// returns 0 instead of dividing by zero.
double Unbalance(std::complex<double> a, std::complex<double> b, std::complex<double> c) {
  const std::complex<double> op = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
  const std::complex<double> pos = (a + op * b + op * op * c) / 3.0;
  const std::complex<double> neg = (a + op * op * b + op * c) / 3.0;
  return std::abs(pos) > 0 ? 100.0 * std::abs(neg) / std::abs(pos) : 0.0;
}

PhasorReview RunPhasors(const LogData& log, std::size_t row) {
  PhasorReview p;
  if (row >= log.rows()) {
    p.why_not = "no row logged yet";
    return p;
  }
  constexpr double kDeg = std::numbers::pi / 180.0;
  std::vector<std::string> missing;
  for (int ch = 1; ch <= 3; ++ch) {
    const std::string n = std::to_string(ch);
    // Normal mode: the fundamental angles with the rms values; order 99: order 1.
    struct Pick {
      std::string mag, angle;
    };
    const Pick normal_u{"Utrms" + n, "UP" + n}, normal_i{"Itrms" + n, "IP" + n};
    const Pick h_u{"Uharm" + n + "-1", "U(ph)" + n + "-1"}, h_i{"Iharm" + n + "-1", "I(ph)" + n + "-1"};
    // Tries the order 1 pair first, then the rms pair. Magnitude and angle must come from the same
    // pair, so an rms value is not combined with an angle from the harmonic columns. Angles are
    // logged in degrees.
    auto take = [&](const Pick& a, const Pick& b, std::complex<double>* out) {
      for (const Pick* pk : {&b, &a}) {
        const int m = log.Find(pk->mag), g = log.Find(pk->angle);
        if (m >= 0 && g >= 0) {
          *out = std::polar(Value(log, m, row), Value(log, g, row) * kDeg);
          return true;
        }
      }
      // Asks only for columns that belong to the mode the log shows, though either pair would have
      // been accepted.
      const bool order99 = ModeOfColumns(log) == LogMode::Harmonics99;
      const Pick& want = order99 ? b : a;
      missing.push_back(want.mag + " with " + want.angle);
      return false;
    };
    Phasor ph;
    ph.channel = ch;
    // Both calls run before the test so that `missing` names voltage and current alike; joining
    // them with && would skip the current whenever the voltage is absent.
    const bool u = take(normal_u, h_u, &ph.u);
    const bool i = take(normal_i, h_i, &ph.i);
    if (u && i) p.phasors.push_back(ph);
  }
  if (!missing.empty()) {
    p.why_not = "Pick ";
    // Joins the entries as "x, y and z", or "x and y" for two.
    for (std::size_t k = 0; k < missing.size(); ++k)
      p.why_not += (k ? (k + 1 == missing.size() ? " and " : ", ") : "") + missing[k];
    p.why_not += " to see the phasors.";
  }
  // Fewer than three complete channels leave the unbalances unset, though the phasors found stay
  // in the list.
  p.possible = p.phasors.size() == 3;
  if (p.possible) {
    p.voltage_unbalance = Unbalance(p.phasors[0].u, p.phasors[1].u, p.phasors[2].u);
    p.current_unbalance = Unbalance(p.phasors[0].i, p.phasors[1].i, p.phasors[2].i);
  }
  return p;
}

}  // namespace analysis
