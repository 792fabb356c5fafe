/*
 * Gathers what is known of one logged run into a Report and writes it as JSON, HTML or PDF.
 * MakeReport reads the notebook and settings found for the log, settles the measuring mode from
 * them or from the columns, and runs the check which that mode calls for; the writers then only
 * read the result. The Report points at the log data instead of holding it, so the log must
 * outlive the report. WriteReport chooses the format from the file name and puts the text formats
 * in place through a temporary file.
 */
#include "report/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace report {
namespace {

namespace fs = std::filesystem;
using analysis::LogData;

// Covers element text and attributes in double quotes; single quotes pass unchanged. The escaped
// characters are all ASCII, so UTF-8 sequences come through whole, and text from the files can go
// through Utf8 first.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

/// The bytes of the files (Windows-1252) as UTF-8, as HTML and JSON need them.
std::string Utf8(const std::string& s) {
  // Indexed by the byte minus 0x80, for 0x80 to 0x9F only. The remaining bytes equal their code
  // points, and the positions without a character map to themselves.
  static const char16_t kHigh[32] = {0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6, 0x2030, 0x160, 0x2039, 0x152, 0x8D, 0x17D, 0x8F,
                                     0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};
  std::string out;
  for (unsigned char c : s) {
    char32_t u = c;
    if (c >= 0x80 && c < 0xA0) u = kHigh[c - 0x80];
    // The usual UTF-8 split into six-bit groups: byte 0xB0 becomes 0xC2 0xB0. Three bytes are
    // enough, as no value of the table exceeds 0xFFFF.
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Returns the string with its quotes. It converts from Windows-1252 itself, so text that is
// already UTF-8 must not be passed in, or its bytes would be encoded twice.
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : Utf8(s)) {
    // Where char is signed, UTF-8 bytes are negative; without the cast they would count as below
    // 0x20 and be escaped as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", u);
      out += b;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// to_chars ignores the locale, so the decimal sign is a point everywhere. A number too long for
// the buffer gives "?".
std::string Fixed(double v, int decimals) {
  char b[64];
  const auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(b, end) : "?";
}

std::string Sig(double v) {
  // Four significant digits, as a table of amperes reads best.
  if (v == 0) return "0";
  // Decimals are 3 less the decimal exponent: 12.34 has exponent 1 and gets 2, and 0.01234 has
  // exponent -2 and gets 5. Large values keep all their integer digits, and the cap of 6 turns
  // 0.0001234 into "0.000123". Zero is answered earlier because it has no logarithm.
  const int digits = std::max(0, 3 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
  return Fixed(v, std::min(digits, 6));
}


// Fractions of a second are cut off and hours run on past a day: 3725.9 gives "01:02:05" and 90000
// gives "25:00:00".
std::string Span(double seconds) {
  const long s = static_cast<long>(seconds);
  char b[32];
  std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return b;
}

/// The settings script written beside the log ("setting.cfg"), when there is one.
std::vector<std::string> SettingsBeside(const std::string& log_path) {
  const fs::path p = fs::path(log_path).parent_path() / "setting.cfg";
  std::error_code ec;
  // The error_code form does not throw, so a missing or unreachable file simply means no settings.
  if (!fs::is_regular_file(p, ec)) return {};
  return analysis::ReadLines(p.string());
}

/// The value of command `name` in the settings script ("WIRE 3;*OPC?" gives "3").
std::string SettingOf(const std::vector<std::string>& script, const std::string& name) {
  // The first matching line wins. The space after the name keeps a longer command that starts with
  // the same letters from matching.
  for (const std::string& line : script)
    if (line.rfind(name + " ", 0) == 0) {
      const std::string rest = line.substr(name.size() + 1);
      // Without a ';' find gives npos, and substr then returns the whole rest of the line.
      return rest.substr(0, rest.find(';'));
    }
  return "";
}

}  // namespace

// Reads `t` as seconds since 1970 and prints it without any shift to the local time zone. The
// drawings use it as well, so charts and tables show the same clock.
std::string ClockText(double t) {
  if (std::isnan(t)) return "-";
  const std::time_t s = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d-%m-%Y %H:%M:%S", &tm);
  return b;
}

std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  // Seven significant digits: what the log holds, and no float noise behind it.
  char b[64];
  const auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 7);
  return ec == std::errc() ? std::string(b, end) : "null";
}

// A harmonic check goes before a flicker check, and "" means that neither was possible. The HTML
// uses the word as a style class, so the spellings must match its style sheet.
std::string Report::Verdict() const {
  if (precheck.possible) return precheck.result.pass ? "pass" : "fail";
  if (flicker.possible) return flicker.figures.pass ? "pass" : "fail";
  return "";
}

// Fills the Report in order of need: the settings first, since they may name the mode, then the
// mode, then the check for it, and last the set-up table that tells where the mode came from.
Report MakeReport(const std::string& log_path, const LogData& log, const ReportOptions& o) {
  Report r;
  r.log_path = log_path;
  // Only the address is kept; a temporary passed as `log` would leave the report with a dangling
  // pointer.
  r.log = &log;
  r.options = o;
  r.notebook_path = analysis::NotebookPathOf(log_path);
  if (!r.notebook_path.empty()) r.notebook = analysis::ReadLines(r.notebook_path);
  r.settings = SettingsBeside(log_path);
  // The settings script names the mode; the columns tell it only from what was picked.
  const std::string mode = SettingOf(r.settings, "MODE");
  // Exactly one digit from 0 to 3 is accepted, because it is cast straight to the enum. Anything
  // else, including a missing script, leaves the mode to the columns.
  const bool mode_known = mode.size() == 1 && mode[0] >= '0' && mode[0] <= '3';
  r.mode = mode_known ? static_cast<analysis::LogMode>(mode[0] - '0') : analysis::ModeOfColumns(log);
  r.harmonics = analysis::HarmonicsOf(log);
  const std::size_t rows = log.rows();
  // Only these two modes run the harmonic check and only Flicker runs the flicker check, so one
  // report carries at most one of them.
  if (r.mode == analysis::LogMode::CeHarmonics || r.mode == analysis::LogMode::Harmonics99) {
    analysis::PrecheckOptions p;
    p.cls = o.cls;
    p.power = o.power;
    p.power_factor = o.power_factor;
    r.precheck = analysis::RunPrecheck(log, p, rows);
  }
  if (r.mode == analysis::LogMode::Flicker) r.flicker = analysis::RunFlicker(log, 0, o.nominal, rows);

  // Name and value pairs in the order in which the set-up table shows them. The JSON does not
  // carry this list.
  auto& s = r.setup;
  s.emplace_back("Log file", log_path);
  // The list of files counts the first one too, hence the minus one.
  if (log.files.size() > 1)
    s.emplace_back("Continuation files", std::to_string(log.files.size() - 1));
  s.emplace_back("Measuring mode", std::string(analysis::ModeName(r.mode)) +
                                       (mode_known ? " (setting.cfg)" : " (as the logged values show)"));
  const std::string wire = SettingOf(r.settings, "WIRE");
  s.emplace_back("Wiring", wire.empty() ? "not recorded beside the log" : "code " + wire + " (setting.cfg)");
  s.emplace_back("Analyzer", "not recorded in the log files; see the notebook");
  std::string values;
  // A log of harmonics can have very many columns. With 45 names the first 40 are listed, followed
  // by ", ... (45 in all)".
  for (std::size_t k = 0; k < log.names.size() && k < 40; ++k) values += (k ? ", " : "") + log.names[k];
  if (log.names.size() > 40) values += ", ... (" + std::to_string(log.names.size()) + " in all)";
  s.emplace_back("Values", values);
  s.emplace_back("Rows", std::to_string(rows));
  // front() and back() need at least one row, and the times mean something only when the log has a
  // clock.
  if (rows > 0 && log.date_time) {
    s.emplace_back("First row", ClockText(log.times.front()));
    s.emplace_back("Last row", ClockText(log.times.back()));
    s.emplace_back("Duration", Span(log.times.back() - log.times.front()));
  }
  for (const std::string& n : log.notes) s.emplace_back("Note", n);
  return r;
}

// Writes the object by hand, one field per line. Optional parts are left out altogether when their
// check was not possible, so a reader must expect missing keys as well as nulls.
std::string ReportJson(const Report& r) {
  const LogData& log = *r.log;
  std::string j = "{\n";
  // `value` is inserted as it stands and must already be JSON: text through Json, numbers through
  // Number. Only the final field passes `last`, which drops the comma.
  auto field = [&](const std::string& name, const std::string& value, bool last = false) {
    j += "  " + Json(name) + ": " + value + (last ? "\n" : ",\n");
  };
  const std::string verdict = r.Verdict();
  field("verdict", verdict.empty() ? "null" : Json(verdict));
  field("log", Json(r.log_path));
  std::string files = "[";
  for (std::size_t k = 0; k < log.files.size(); ++k) files += (k ? ", " : "") + Json(log.files[k]);
  field("files", files + "]");
  field("mode", Json(analysis::ModeName(r.mode)));
  field("rows", std::to_string(log.rows()));
  if (log.rows() > 0 && log.date_time) {
    field("start", Json(ClockText(log.times.front())));
    field("end", Json(ClockText(log.times.back())));
    field("duration_s", Number(log.times.back() - log.times.front()));
  }
  field("disclaimer", Json(analysis::kPrecheckDisclaimer));
  // Either the full result of the check or the reason for its absence. With neither, nothing is
  // said about harmonics.
  if (r.precheck.possible) {
    const analysis::CheckResult& c = r.precheck.result;
    field("standard", Json(analysis::kHarmonicEdition));
    field("class", Json(analysis::ClassName(c.cls)));
    field("channel", std::to_string(r.precheck.channel));
    field("harmonics_verdict", Json(c.Verdict()));
    field("power", Number(c.basis.power));
    field("power_source", Json(r.precheck.power_source));
    field("power_factor", Number(c.basis.power_factor));
    field("power_factor_source", Json(r.precheck.pf_source));
    field("fundamental", Number(c.basis.fundamental));
    field("pohc", "{\"known\": " + std::string(c.pohc_known ? "true" : "false") + ", \"measured\": " +
                      Number(c.pohc) + ", \"limit\": " + Number(c.pohc_limit) + "}");
    std::string orders = "[";
    // An order without a limit gets null, not 0, since 0 would read as a limit that nothing can
    // meet.
    for (std::size_t k = 0; k < c.orders.size(); ++k) {
      const analysis::OrderResult& o = c.orders[k];
      orders += std::string(k ? ",\n    " : "\n    ") + "{\"order\": " + std::to_string(o.order) +
                ", \"limit\": " + (o.limit ? Number(*o.limit) : "null") +
                ", \"average\": " + Number(o.average) + ", \"maximum\": " + Number(o.maximum) +
                ", \"pass\": " + (o.pass ? "true" : "false") +
                ", \"disregarded\": " + (o.disregarded ? "true" : "false") +
                ", \"readings_over_150_percent\": " + std::to_string(o.readings_over) + "}";
    }
    field("orders", orders + "\n  ]");
    std::string notes = "[";
    for (std::size_t k = 0; k < c.notes.size(); ++k) notes += (k ? ", " : "") + Json(c.notes[k]);
    field("notes", notes + "]");
  } else if (!r.precheck.why_not.empty()) {
    field("harmonics_not_checked", Json(r.precheck.why_not));
  }
  if (r.flicker.possible) {
    const analysis::FlickerFigures& f = r.flicker.figures;
    const analysis::FlickerLimits& l = analysis::kFlickerLimits;
    std::string pst = "[";
    for (std::size_t k = 0; k < f.pst.size(); ++k) pst += (k ? ", " : "") + Number(f.pst[k]);
    // Joins value, limit and verdict of one figure. `value` arrives as text so that a figure that
    // was not logged can be null; the limit and the pass flag are written even then.
    auto figure = [](const std::string& name, const std::string& value, double limit, bool ok) {
      return Json(name) + ": {\"value\": " + value + ", \"limit\": " + Number(limit) +
             ", \"pass\": " + (ok ? "true" : "false") + "}";
    };
    std::string fl = "{\n    \"standard\": " + Json(analysis::kFlickerEdition) +
                     ",\n    \"channel\": " + std::to_string(r.flicker.channel) +
                     ",\n    \"nominal_voltage\": " + Number(r.flicker.nominal) +
                     ",\n    \"pst_per_observation\": " + pst + "]" +
                     ",\n    " + figure("pst", f.has_pst ? Number(f.pst_max) : "null", l.pst, f.pst_ok) +
                     ",\n    " + figure("plt", f.has_pst ? Number(f.plt) : "null", l.plt, f.plt_ok) +
                     ",\n    \"plt_observations\": " + std::to_string(f.plt_of) +
                     ",\n    " + figure("dc_percent", f.has_half_wave ? Number(f.changes.dc) : "null", l.dc, f.dc_ok) +
                     ",\n    " + figure("dmax_percent", f.has_half_wave ? Number(f.changes.dmax) : "null", l.dmax, f.dmax_ok) +
                     ",\n    " + figure("tmax_ms", f.has_half_wave ? Number(f.changes.tmax) : "null", l.tmax, f.tmax_ok) +
                     ",\n    \"pass\": " + (f.pass ? "true" : "false") + "\n  }";
    field("flicker", fl);
  }
  std::string notebook = "[";
  for (std::size_t k = 0; k < r.notebook.size(); ++k) notebook += (k ? ", " : "") + Json(r.notebook[k]);
  // Written unconditionally, even as an empty list, because it ends the object. A field added
  // later has to go before it, or the commas no longer fit.
  field("notebook", notebook + "]", true);
  return j + "}\n";
}

// Only the last suffix counts, in any case: "Run.HTM" is HTML, and "run.json.bak" is no known
// format.
std::optional<Format> FormatOfPath(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // tolower is undefined for negative values other than EOF, so a signed char has to go through
  // unsigned char first.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".json") return Format::kJson;
  if (ext == ".html" || ext == ".htm") return Format::kHtml;
  if (ext == ".pdf") return Format::kPdf;
  return std::nullopt;
}

// Returns 0 when written and -1 with a reason in `why`, which must therefore point to a string.
// For PDF the result is that of WritePdf, and the temporary file below is not used.
int WriteReport(const Report& r, const std::string& path, std::string* why) {
  const std::optional<Format> f = FormatOfPath(path);
  if (!f) {
    *why = path + ": the name must end in .json, .html or .pdf";
    return -1;
  }
  if (*f == Format::kPdf) return WritePdf(r, path, why);
  // Charts are drawn only for HTML; the JSON has no place for them.
  const std::string text = *f == Format::kJson ? ReportJson(r) : ReportHtml(r, MakeCharts(r));
  // A new file beside the target, renamed over it once whole.
  const std::string part = path + ".part";
  {
    // Binary mode keeps line ends as they are. The inner block closes the stream before the
    // rename, and the name beside the target keeps both in one directory, so the rename need not
    // cross file systems.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, because a full disk may show only when the buffer is written out.
    out.flush();
    if (!out) {
      *why = path + " cannot be written";
      std::error_code ec;
      fs::remove(part, ec);
      return -1;
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    *why = path + " cannot be written: " + ec.message();
    // Reuses `ec`, so the message above had to be built first or the cause of the failure would be
    // lost.
    fs::remove(part, ec);
    return -1;
  }
  return 0;
}

// ---- the document -----------------------------------------------------------------

namespace {

// Tables span the text width, so that a page of paper wraps no figure.
const std::string kTable = "<table width=\"100%\" cellspacing=\"0\">\n";

// Cells go in as HTML, so callers escape any text that may hold markup characters. `cls` sets the
// row's style, and "fail" colours it red.
std::string Row(const std::vector<std::string>& cells, bool head = false, const std::string& cls = "") {
  std::string s = cls.empty() ? "<tr>" : "<tr class=\"" + cls + "\">";
  for (const std::string& c : cells) s += (head ? "<th>" : "<td>") + c + (head ? "</th>" : "</td>");
  return s + "</tr>\n";
}

// Index 0 is the harmonic chart and 1 upwards are the trends, so index 3 is trends[2]. There is no
// range check; callers ask only for charts they have seen to exist. Without inline SVG just a
// "chart:3" style reference is written, which the renderer has to resolve with the same numbering.
std::string Chart(const Charts& charts, int index, bool inline_svg) {
  const std::string& svg = index == 0 ? charts.harmonics : charts.trends[static_cast<std::size_t>(index - 1)];
  if (inline_svg) return "<div class=\"chart\">" + svg + "</div>\n";
  // Paper: within the text width of A4 with 2 cm margins (170 mm, 482 points).
  return "<p><img src=\"chart:" + std::to_string(index) + "\" width=\"470\"></p>\n";
}

}  // namespace

// Builds the whole page in one string, with its style sheet inside, so it needs no other file when
// the charts are inline. Sections without data are left out, apart from the notebook, which then
// says that there is none.
std::string ReportHtml(const Report& r, const Charts& charts, bool inline_svg) {
  std::string h =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>Run report: " +
      Escape(Utf8(fs::path(r.log_path).filename().string())) +
      "</title>\n<style>\n"
      "body{font-family:sans-serif;font-size:10pt;margin:2em;color:#222}\n"
      "h1{font-size:16pt}h2{font-size:13pt;margin-top:1.5em;border-bottom:1px solid #999}\n"
      "table{border-collapse:collapse;margin:0.5em 0;width:100%}td,th{border:1px solid #bbb;padding:2px 6px;text-align:left}\n"
      "th{background:#eee}tr.fail td{background:#fbdada}tr.over td{background:#fbeacc}\n"
      ".verdict{font-size:12pt;font-weight:bold}.pass{color:#17652a}.fail{color:#a11}\n"
      ".note{color:#555}pre{font-size:9pt}\n"
      "</style></head><body>\n";
  h += "<h1>Run report: " + Escape(Utf8(fs::path(r.log_path).filename().string())) + "</h1>\n";

  h += "<h2>Set-up</h2>\n" + kTable;
  // Values may hold text from the log files and are converted to UTF-8 before escaping; the labels
  // are plain literals.
  for (const auto& [k, v] : r.setup) h += Row({Escape(k), Escape(Utf8(v))});
  h += "</table>\n";

  // One word serves both sections as style class. It fits whichever is shown, as MakeReport runs
  // at most one of the two checks.
  const std::string verdict = r.Verdict();
  // Three cases: a check with its table, a stated reason why there was none, or just the chart
  // when harmonics were logged but no check applied.
  if (r.precheck.possible) {
    const analysis::CheckResult& c = r.precheck.result;
    h += "<h2>Harmonic currents, class " + std::string(analysis::ClassName(c.cls)) + "</h2>\n";
    h += "<p class=\"verdict " + verdict + "\">Channel " + std::to_string(r.precheck.channel) + ": " +
         Escape(c.Verdict()) + ".</p>\n";
    h += "<p class=\"note\">" + Escape(analysis::kPrecheckDisclaimer) + " Limits: " +
         Escape(analysis::kHarmonicEdition) +
         ". The average of each order over the run is held to 100 % of its limit, every "
         "reading (as the analyzer logged it, smoothed by its own setting) to 150 %.</p>\n";
    h += kTable + Row({"Active power", Escape(Number(c.basis.power)) + " W (" + Escape(r.precheck.power_source) + ")"}) +
         Row({"Power factor", Escape(Number(c.basis.power_factor)) + " (" + Escape(r.precheck.pf_source) + ")"}) +
         Row({"Fundamental current", Sig(c.basis.fundamental) + " A"}) +
         Row({"Partial odd harmonic current (21 to 39)",
              c.pohc_known ? Sig(c.pohc) + " A of " + Sig(c.pohc_limit) + " A" : "not all orders logged"}) +
         "</table>\n";
    for (const std::string& n : c.notes) h += "<p class=\"note\">" + Escape(n) + "</p>\n";
    if (!charts.harmonics.empty()) h += Chart(charts, 0, inline_svg);
    h += kTable + Row({"Order", "Limit (A)", "Average (A)", "% of limit", "Maximum (A)", "% of limit",
                            "Over 150 %", "Result"}, true);
    for (const analysis::OrderResult& o : c.orders) {
      // The first reason that applies is named: a missing limit goes before disregarded, and that
      // before pass or fail. The row's colour depends on `pass` alone.
      const std::string result = !o.limit ? "no limit" : o.disregarded ? "disregarded" : o.pass ? "pass" : "fail";
      // Without a limit there is nothing to take a percentage of, so those cells show "-".
      h += Row({std::to_string(o.order), o.limit ? Sig(*o.limit) : "-", Sig(o.average),
                o.limit ? Fixed(o.AveragePercent(), 1) : "-", Sig(o.maximum),
                o.limit ? Fixed(o.MaximumPercent(), 1) : "-", std::to_string(o.readings_over),
                result + (o.relieved ? " (150 % allowed by the partial odd current)" : "")},
               false, o.pass ? "" : "fail");
    }
    h += "</table>\n";
  } else if (!r.precheck.why_not.empty()) {
    h += "<h2>Harmonic currents</h2>\n<p>Not checked: " + Escape(r.precheck.why_not) + ".</p>\n";
    if (!charts.harmonics.empty()) h += Chart(charts, 0, inline_svg);
  } else if (!charts.harmonics.empty()) {
    h += "<h2>Harmonics</h2>\n" + Chart(charts, 0, inline_svg);
  }

  if (r.flicker.possible) {
    const analysis::FlickerFigures& f = r.flicker.figures;
    const analysis::FlickerLimits& l = analysis::kFlickerLimits;
    h += "<h2>Flicker and voltage changes</h2>\n";
    h += "<p class=\"verdict " + verdict + "\">Channel " + std::to_string(r.flicker.channel) + ": " +
         (f.pass ? "within the limits" : "above the limits") + ".</p>\n";
    h += "<p class=\"note\">" + Escape(analysis::kPrecheckDisclaimer) + " Limits: " +
         Escape(analysis::kFlickerEdition) + ". d(t), dc and dmax relative to " +
         Number(r.flicker.nominal) + " V.</p>\n" + kTable +
         Row({"Figure", "Value", "Limit", "Result"}, true);
    // A figure that was not logged shows "not logged" and "-" and never turns the row red,
    // whatever its pass flag holds.
    auto fig = [&](const std::string& name, bool known, const std::string& value, const std::string& limit, bool ok) {
      h += Row({name, known ? value : "not logged", limit, known ? (ok ? "pass" : "fail") : "-"}, false,
               known && !ok ? "fail" : "");
    };
    fig("Pst (highest of " + std::to_string(f.pst.size()) + " observations)", f.has_pst, Fixed(f.pst_max, 3),
        Fixed(l.pst, 2), f.pst_ok);
    fig("Plt (of " + std::to_string(f.plt_of) + ")", f.has_pst, Fixed(f.plt, 3), Fixed(l.plt, 2), f.plt_ok);
    fig("dc", f.has_half_wave, Fixed(f.changes.dc, 3) + " %", Fixed(l.dc, 1) + " %", f.dc_ok);
    fig("dmax", f.has_half_wave, Fixed(f.changes.dmax, 3) + " %", Fixed(l.dmax, 1) + " %", f.dmax_ok);
    fig("Tmax (d(t) above 3.3 %)", f.has_half_wave, Fixed(f.changes.tmax, 0) + " ms", Fixed(l.tmax, 0) + " ms",
        f.tmax_ok);
    h += "</table>\n";
    for (const std::string& n : f.notes) h += "<p class=\"note\">" + Escape(n) + "</p>\n";
  }

  if (!charts.trends.empty()) {
    h += "<h2>Trends</h2>\n";
    // Shifted by one because index 0 belongs to the harmonic chart, even when that chart is empty.
    for (std::size_t k = 0; k < charts.trends.size(); ++k) h += Chart(charts, static_cast<int>(k + 1), inline_svg);
  }

  h += "<h2>Notebook</h2>\n";
  if (r.notebook.empty()) {
    h += "<p class=\"note\">No notebook beside the log file.</p>\n";
  } else {
    h += "<pre>";
    // The pre element keeps spaces and line ends, so the lines need escaping but no further
    // markup.
    for (const std::string& line : r.notebook) h += Escape(Utf8(line)) + "\n";
    h += "</pre>\n";
  }
  if (!r.settings.empty()) {
    h += "<h2>Settings sent to the analyzer (setting.cfg)</h2>\n<pre>";
    for (const std::string& line : r.settings) h += Escape(Utf8(line)) + "\n";
    h += "</pre>\n";
  }
  return h + "</body></html>\n";
}

}  // namespace report
