// The report's drawings as SVG: the harmonic bar chart with the class's limit lines and
// one trend chart per value. Kept small: a long run is thinned to the extremes of each
// pixel column, so the picture shows every peak.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "report/report.h"

namespace report {
namespace {


// Pixel sizes shared by both kinds of chart. The plot is 640 - 64 - 12 = 564 wide, and the margins
// hold the title, the unit and the axis labels.
constexpr int kWidth = 640;
constexpr int kLeft = 64, kRight = 12, kTop = 26, kBottom = 34;
// The most trend charts in one report, and below it the most that columns other than THD and Pst
// may take.
constexpr std::size_t kMostTrends = 8;
constexpr int kPlainTrends = 4;

// snprintf follows the C locale, which may write a decimal comma; in SVG a comma separates numbers
// and would split a coordinate in two.
std::string N(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);  // only digits and '.' in SVG coordinates
  for (char* c = b; *c; ++c)
    if (*c == ',') *c = '.';
  return b;
}

std::string Label(double v) {
  if (v == 0) return "0";
  const double a = std::fabs(v);
  const int decimals = a >= 100 ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3;
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals + (a < 0.01 ? 2 : 0), v);
  for (char* c = b; *c; ++c)
    if (*c == ',') *c = '.';
  return b;
}

// `y` is the baseline of the text. The text is escaped here, so callers pass it raw.
std::string Text(double x, double y, const std::string& t, const char* anchor = "start", int size = 11) {
  std::string e;
  for (char c : t) e += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  return "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" font-size=\"" + std::to_string(size) +
         "\" font-family=\"sans-serif\" text-anchor=\"" + anchor + "\">" + e + "</text>\n";
}

/// A "nice" upper end of a value axis.
double NiceTop(double v) {
  // Written as a negation so that NaN ends here as well as zero and negatives, before log10 sees
  // them.
  if (!(v > 0)) return 1.0;
  // `p` is the power of ten at or below v. For 37 it is 10, and the first step that holds 37 is 5,
  // so the axis ends at 50; 0.12 ends at 0.2.
  const double p = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (v <= m * p) return m * p;
  return 10 * p;
}

// Leaves the svg element open; the chart functions append their drawing and the closing tag.
std::string Frame(int height, const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(height) +
         "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" + Text(kLeft, 16, title, "start", 12);
}

/// Horizontal grid lines and labels of a value axis from `lo` to `hi`.
std::string ValueAxis(double lo, double hi, int height, const std::string& unit) {
  std::string s;
  const double plot_h = height - kTop - kBottom;
  // Enough decimals that neighbouring labels differ.
  const double step = (hi - lo) / 4.0;
  // One decimal more than the step's leading digit needs: a step of 0.05 gives 3 decimals, 2.5
  // gives 1 and 12.5 gives 0. A zero step has no logarithm and falls back to 2.
  const int decimals = step > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(step))), 0, 6) : 2;
  for (int k = 0; k <= 4; ++k) {
    const double v = lo + step * k;
    // SVG's y grows downwards, so k = 0 (`lo`) lies at the bottom of the plot.
    const double y = kTop + plot_h * (1.0 - k / 4.0);
    char label[32];
    std::snprintf(label, sizeof label, "%.*f", decimals, v);
    for (char* c = label; *c; ++c)
      if (*c == ',') *c = '.';
    s += "<line x1=\"" + N(kLeft) + "\" y1=\"" + N(y) + "\" x2=\"" + N(kWidth - kRight) + "\" y2=\"" + N(y) +
         "\" stroke=\"#ddd\"/>\n" + Text(kLeft - 4, y + 4, label, "end", 10);
  }
  s += Text(8, kTop - 8, unit, "start", 10);
  return s;
}

// Draws one harmonic series, or returns "" when there is nothing to draw, which the report takes
// as "no chart".
std::string HarmonicChart(const Report& r) {
  const analysis::HarmonicSeries* series = nullptr;
  // With a precheck, the current series of the checked channel is wanted, so that bars and limits
  // belong together. Without one the first series will do.
  for (const analysis::HarmonicSeries& s : r.harmonics)
    if (r.precheck.possible ? (s.stem == "Iharm" && s.channel == r.precheck.channel) : true) {
      series = &s;
      break;
    }
  if (series == nullptr || series->orders.empty()) return "";
  const analysis::SpectrumFigures f = analysis::FiguresOf(*r.log, *series, r.log->rows());
  // Order 1 would dwarf the rest: it is named in the title instead.
  std::vector<std::size_t> shown;
  double fundamental = -1;
  for (std::size_t k = 0; k < series->orders.size(); ++k) {
    // An order 1 that stands alone is still drawn, or the chart would be empty.
    if (series->orders[k] == 1 && series->orders.size() > 1) {
      fundamental = f.average[k];
      continue;
    }
    // `shown` holds indexes into the series, which also index the figures, not the orders
    // themselves.
    shown.push_back(k);
  }
  const analysis::CheckResult* check = r.precheck.possible ? &r.precheck.result : nullptr;
  // Gives nothing both for an order the check does not list and for one listed without a limit; no
  // red line is drawn in either case.
  auto limit_of = [&](int order) -> std::optional<double> {
    if (check == nullptr) return std::nullopt;
    for (const analysis::OrderResult& o : check->orders)
      if (o.order == order) return o.limit;
    return std::nullopt;
  };
  auto result_of = [&](int order) -> const analysis::OrderResult* {
    if (check == nullptr) return nullptr;
    for (const analysis::OrderResult& o : check->orders)
      if (o.order == order) return &o;
    return nullptr;
  };
  double top = 0;
  for (std::size_t k : shown) {
    top = std::max(top, f.maximum[k]);
    // Limits count towards the top, so a limit far above the readings stays visible instead of
    // being cut off.
    if (auto l = limit_of(series->orders[k])) top = std::max(top, *l);
  }
  top = NiceTop(top);
  const int height = 300;
  std::string title = series->stem + std::to_string(series->channel) + ": average (bars), maximum (ticks)";
  if (check) title += ", class " + std::string(analysis::ClassName(check->cls)) + " limits (red)";
  std::string s = Frame(height, title) + ValueAxis(0, top, height, series->unit);
  // The starting value of -1 marks that no order 1 was set aside.
  if (fundamental >= 0)
    s += Text(kWidth - kRight, 16, "order 1: " + Label(fundamental) + " " + series->unit, "end", 10);
  const double plot_w = kWidth - kLeft - kRight, plot_h = height - kTop - kBottom;
  const double slot = plot_w / std::max<std::size_t>(1, shown.size());
  // Values outside the axis are held at its edge, which keeps bar heights from going negative.
  auto y_of = [&](double v) { return kTop + plot_h * (1.0 - std::clamp(v / top, 0.0, 1.0)); };
  for (std::size_t j = 0; j < shown.size(); ++j) {
    const std::size_t k = shown[j];
    const int order = series->orders[k];
    const double x = kLeft + slot * j;
    // A bar fills 70 % of its slot and is centred in it: 20 orders give slots of 28.2 and bars of
    // about 19.7. The minimum of 1 keeps bars visible in a crowded chart.
    const double bw = std::max(1.0, slot * 0.7);
    const double bx = x + (slot - bw) / 2;
    const analysis::OrderResult* o = result_of(order);
    const char* colour = "#4a7bb7";
    // A failed reading (red) outranks a failed average (amber), and green means both hold. Orders
    // without a limit or disregarded keep the neutral blue.
    if (o && o->limit && !o->disregarded)
      colour = !o->readings_ok ? "#c62828" : !o->average_ok ? "#ef8f00" : "#3b9b50";
    s += "<rect x=\"" + N(bx) + "\" y=\"" + N(y_of(f.average[k])) + "\" width=\"" + N(bw) + "\" height=\"" +
         N(kTop + plot_h - y_of(f.average[k])) + "\" fill=\"" + colour + "\"/>\n";
    s += "<line x1=\"" + N(bx) + "\" y1=\"" + N(y_of(f.maximum[k])) + "\" x2=\"" + N(bx + bw) + "\" y2=\"" +
         N(y_of(f.maximum[k])) + "\" stroke=\"#222\" stroke-width=\"1.5\"/>\n";
    // The line spans the whole slot, not just the bar, so neighbouring limits join into a
    // staircase.
    if (auto l = limit_of(order))
      s += "<line x1=\"" + N(x) + "\" y1=\"" + N(y_of(*l)) + "\" x2=\"" + N(x + slot) + "\" y2=\"" + N(y_of(*l)) +
           "\" stroke=\"#d00\" stroke-width=\"2\"/>\n";
    // Order labels thin out as bars crowd: 39 bars label the orders divisible by 2, and more than
    // 40 those divisible by 5.
    const std::size_t every = shown.size() > 40 ? 5 : shown.size() > 20 ? 2 : 1;
    if (order % static_cast<int>(every) == 0 || every == 1)
      s += Text(x + slot / 2, height - kBottom + 14, std::to_string(order), "middle", 9);
  }
  s += Text(kLeft + plot_w / 2, height - 6, "order", "middle", 10);
  return s + "</svg>\n";
}

// `column` indexes both the names and the columns of the log; an empty unit is left out of the
// chart title.
struct TrendPick {
  int column;
  std::string unit;
};

std::string UnitOf(const std::string& stem) {
  static const std::pair<const char*, const char*> kUnits[] = {
      {"Utrms", "V"}, {"Uac", "V"}, {"Udc", "V"}, {"Itrms", "A"}, {"Iac", "A"}, {"Idc", "A"},
      {"P", "W"},     {"Q", "VAr"}, {"S", "VA"},  {"f", "Hz"},    {"Ithd", "%"}, {"Uthd", "%"},
      {"Uhw", "V"},   {"Ihw", "A"}, {"Phw", "W"}, {"UP", "\xC2\xB0"}, {"IP", "\xC2\xB0"}};
  for (const auto& [s, u] : kUnits)
    if (stem == s) return u;
  return "";
}

// Chooses the columns worth a trend: THD first, then Pst, then the first few others in log order.
// The order matters because the cut takes from the end: 6 THD, 3 Pst and 4 others leave the 6 THD
// and 2 Pst.
std::vector<TrendPick> Picks(const analysis::LogData& log) {
  std::vector<TrendPick> thd, pst, plain;
  for (std::size_t k = 0; k < log.names.size(); ++k) {
    const analysis::ColumnName c = analysis::SplitColumnName(log.names[k]);
    // Columns of single harmonic orders are left to the bar chart.
    if (c.order >= 0) continue;
    const TrendPick p{static_cast<int>(k), UnitOf(c.stem)};
    if (c.stem == "Ithd" || c.stem == "Uthd") thd.push_back(p);
    else if (c.stem == "Pst") pst.push_back(p);
    else if (static_cast<int>(plain.size()) < kPlainTrends) plain.push_back(p);
  }
  std::vector<TrendPick> all = thd;
  all.insert(all.end(), pst.begin(), pst.end());
  all.insert(all.end(), plain.begin(), plain.end());
  if (all.size() > kMostTrends) all.resize(kMostTrends);
  return all;
}

std::string TrendChart(const analysis::LogData& log, const TrendPick& p) {
  const std::vector<float>& v = log.columns[static_cast<std::size_t>(p.column)];
  const std::size_t n = v.size();
  const int height = 180;
  const double plot_w = kWidth - kLeft - kRight, plot_h = height - kTop - kBottom;
  // Time axis: the rows' clock, or the row number without one.
  auto t_of = [&](std::size_t k) { return log.date_time ? log.times[k] : static_cast<double>(k); };
  const double t0 = n ? t_of(0) : 0, t1 = n ? t_of(n - 1) : 1;
  // A single row, or rows all at one time, would give a zero span and a division by zero in x_of.
  const double span = t1 > t0 ? t1 - t0 : 1.0;
  double lo = std::numeric_limits<double>::max(), hi = -lo;
  for (float x : v) lo = std::min(lo, static_cast<double>(x)), hi = std::max(hi, static_cast<double>(x));
  if (n == 0) lo = 0, hi = 1;
  // A flat trace gets an artificial range so that y_of can divide by it. A constant 230 is drawn
  // on an axis from 227.7 to 232.3, and a constant 0 on one of plus and minus 1e-6.
  if (hi - lo < 1e-12 * std::max(1.0, std::fabs(hi))) {
    const double pad = std::max(std::fabs(hi) * 0.01, 1e-6);
    lo -= pad, hi += pad;
  } else {
    const double pad = (hi - lo) * 0.05;
    lo -= pad, hi += pad;
  }
  std::string s = Frame(height, log.names[static_cast<std::size_t>(p.column)] + (p.unit.empty() ? "" : " (" + p.unit + ")")) +
                  ValueAxis(lo, hi, height, p.unit);
  auto x_of = [&](double t) { return kLeft + plot_w * (t - t0) / span; };
  auto y_of = [&](double x) { return kTop + plot_h * (1.0 - (x - lo) / (hi - lo)); };
  // The extremes of each pixel column, in time order.
  const std::size_t columns = static_cast<std::size_t>(plot_w);
  std::string path;
  std::size_t k = 0;
  for (std::size_t c = 0; c < columns && k < n; ++c) {
    const double t_end = t0 + span * static_cast<double>(c + 1) / static_cast<double>(columns);
    // No row falls into this pixel column, so it adds no point and the line runs straight across
    // the gap.
    if (t_of(k) > t_end && c + 1 < columns) continue;
    double mn = v[k], mx = v[k];
    const double t_first = t_of(k);
    const double first = v[k];
    // The last column takes all remaining rows, so rounding in t_end cannot lose the end of the
    // run.
    while (k < n && (t_of(k) <= t_end || c + 1 == columns)) {
      mn = std::min(mn, static_cast<double>(v[k]));
      mx = std::max(mx, static_cast<double>(v[k]));
      ++k;
    }
    const double x = x_of(t_first);
    path += (path.empty() ? "M" : " L") + N(x) + " " + N(y_of(first));
    // A vertical stroke from lowest to highest at the same x. Values 5, 9, 2 in one column give
    // the points 5, 2, 9, so at most three per column however long the run.
    if (mx != mn) path += " L" + N(x) + " " + N(y_of(mn)) + " L" + N(x) + " " + N(y_of(mx));
  }
  s += "<path d=\"" + path + "\" fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"1.2\"/>\n";
  // The time axis: the clock of the first and the last row, or the row numbers.
  const std::string first = n == 0 ? "" : log.date_time ? ClockText(t0) : "row 1";
  const std::string last = n == 0 ? "" : log.date_time ? ClockText(t1) : "row " + std::to_string(n);
  s += Text(kLeft, height - 12, first, "start", 10) + Text(kWidth - kRight, height - 12, last, "end", 10);
  return s + "</svg>\n";
}

}  // namespace

// The trends follow the order of Picks, and the HTML refers to them by their position, so the list
// must not be reordered between the two.
Charts MakeCharts(const Report& r) {
  Charts c;
  c.harmonics = HarmonicChart(r);
  for (const TrendPick& p : Picks(*r.log)) c.trends.push_back(TrendChart(*r.log, p));
  return c;
}

}  // namespace report
