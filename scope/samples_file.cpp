/*
 * Lays the retrieved samples out as rows of time and one value per item, in padded columns for the
 * data table and with separators for the file. Both outputs walk the row range from RowsOf and ask
 * the retrieval for each item's sample at that position. Items may cover different windows, so a
 * row can have gaps, which keep their column.
 */
#include "scope/samples_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/value_text.h"

namespace scope {
namespace {

constexpr std::size_t kCell = 15;

// Fills the cell that began at `from` up to 15 characters: "0.5" gets 12 spaces. Longer text is
// not cut and shifts the columns after it.
void Pad(std::string* line, std::size_t from) {
  if (line->size() < from + kCell) line->resize(from + kCell, ' ');
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Spans from the earliest first to the latest last sample received: 20 samples from -10 and 50
// from 0 give rows -10 to 49.
RowSpan RowsOf(const state::Retrieval& r) {
  RowSpan span;
  bool any = false;
  for (const state::PlotItem& item : r.items) {
    if (item.received <= 0) continue;
    const std::int64_t first = item.window.start, last = item.window.start + item.received - 1;
    span.first = any ? std::min(span.first, first) : first;
    span.last = any ? std::max(span.last, last) : last;
    any = true;
  }
  return any ? span : RowSpan{};
}

std::string TableHeader(const state::Retrieval& r) {
  std::string line = "Time, s        ";
  for (const state::PlotItem& item : r.items) {
    const std::size_t at = line.size();
    line += item.label;
    Pad(&line, at);
  }
  return line;
}

void TableLine(const state::Retrieval& r, double scope_rate, std::int64_t p, std::string* out) {
  std::string& line = *out;
  line.clear();
  char text[config::kValueTextSize];
  line.append(text, static_cast<std::size_t>(config::FormatValue(static_cast<double>(p) / scope_rate, text)));
  Pad(&line, 0);
  for (const state::PlotItem& item : r.items) {
    const std::size_t at = line.size();
    if (const float* v = r.Sample(item, p))
      line.append(text, static_cast<std::size_t>(config::FormatValue(*v, text)));
    else
      line += "       ";
    Pad(&line, at);
  }
}

SamplesFormat FormatOf(const state::AsParam& a) {
  SamplesFormat f;
  f.separator = static_cast<char>(a.separator);
  f.header = a.header_line == 1;
  f.decimal_point = a.decimal_point != 0;
  return f;
}

int WriteSamplesFile(const std::string& path, std::string_view first_line, const SamplesFormat& f,
                     double scope_rate, const state::Retrieval& r) {
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
  if (!file) return -1;
  std::string head(first_line);
  head += '\n';
  if (f.header) {
    head += "Time, s";
    for (const state::PlotItem& item : r.items) {
      head += f.separator;
      head += item.label;
    }
    head += '\n';
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
  // Rows go out in large pieces: a row costs its formatting and a copy, nothing more.
  const std::size_t row_room = (r.items.size() + 1) * (config::kValueTextSize + 1) + 1;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  // A row is started only while fewer than kPiece bytes are used, so the extra room for one full
  // row keeps the writes below inside the buffer.
  std::vector<char> buffer(kPiece + row_room);
  std::size_t used = 0;
  const char comma = f.decimal_point ? '.' : ',';
  const RowSpan span = RowsOf(r);
  for (std::int64_t p = span.first; ok && p <= span.last; ++p) {
    char* const row = buffer.data() + used;
    char* at = row + config::FormatValue(static_cast<double>(p) / scope_rate, row);
    for (const state::PlotItem& item : r.items) {
      *at++ = f.separator;
      // A missing sample writes nothing after its separator, leaving an empty field.
      if (const float* v = r.Sample(item, p)) at += config::FormatValue(*v, at);
    }
    *at++ = '\n';
    if (comma != '.') std::replace(row, at, '.', comma);
    used = static_cast<std::size_t>(at - buffer.data());
    if (used >= kPiece) {
      ok = std::fwrite(buffer.data(), 1, used, file.get()) == used;
      used = 0;
    }
  }
  if (ok && used > 0) ok = std::fwrite(buffer.data(), 1, used, file.get()) == used;
  // Closing flushes what is still buffered, so its result counts too. It stands first in the
  // expression to run even after a failed write, and release() keeps the deleter from closing the
  // file twice.
  ok = std::fclose(file.release()) == 0 && ok;
  return ok ? 0 : -1;
}

// Base "run" and n = 3 give "run_3smp.txt" when triggered, else "run_3.txt".
std::string SamplesFileName(std::string_view base, int n, bool triggered) {
  return std::string(base) + "_" + std::to_string(n) + (triggered ? "smp.txt" : ".txt");
}

}  // namespace scope
