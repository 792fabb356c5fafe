/*
 * Feeds a run's rows to a scrolling text view and draws them, joining two sources into one list of
 * lines. RunLines keeps a copy of the text box's lines, updated through Take(), and asks the
 * feed's store for rows that the box has dropped; Line() maps a line number to one of the two.
 * Sync() turns a change in either source into model signals, which make RunLinesView refit its
 * scroll bars and repaint. RunTableItem ties them to a control: Apply() fetches the box's changes,
 * and Widen() sets the common line width.
 */
#include "shell/qt/run_table.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "shell/qt/controls.h"
#include "shell/qt/renderer.h"
#include "shell/qt/run_feed.h"
#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

constexpr std::size_t kColumnWidth = 15;  // as the program lays out its rows

// Fills the column that starts at `from` with blanks up to 15 characters; longer text is kept
// whole. Callers therefore note line.size() before they append.
void Pad(std::string& line, std::size_t from) {
  if (line.size() < from + kColumnWidth) line.resize(from + kColumnWidth, ' ');
}

// A stored row as the program writes it: date and time in 15-character columns, then
// each value as "%.6e" in a column of at least 15.
std::string RowText(const TrendStore& store, std::size_t row, std::size_t columns) {
  using namespace std::chrono;
  // The time is cut to whole seconds and the day is found with floor, so that times before 1970
  // still give a time of day from 0 to 86399. For 90061.7 the day is 1 and the rest 3661, written
  // as 02-01-1970 and 01:01:01.
  const double t = std::floor(store.time(row));
  const auto days = static_cast<long long>(std::floor(t / 86400));
  const auto in_day = static_cast<long long>(t - static_cast<double>(days) * 86400);
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02u-%02u-%04d", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
  std::string line = stamp;
  Pad(line, 0);
  std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld", in_day / 3600, in_day / 60 % 60, in_day % 60);
  line += stamp;
  Pad(line, kColumnWidth);
  for (std::size_t c = 0; c < columns; ++c) {
    char text[40];
    // Unlike printf, to_chars writes a decimal point whatever the locale. For a double the longest
    // result, such as -1.234560e+100, has 14 characters and fits the column. A failed conversion
    // adds no text, but the padding still keeps the next columns in place.
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, store.value(static_cast<int>(c), row),
                      std::chars_format::scientific, 6);
    const std::size_t at = line.size();
    line.append(text, ec == std::errc() ? static_cast<std::size_t>(end - text) : 0);
    Pad(line, at);
  }
  return line;
}

// The header line the program writes above such rows.
std::string HeaderText(const std::vector<std::string>& names) {
  std::string line;
  for (const char* stamp : {"Date", "Time"}) {
    const std::size_t at = line.size();
    line += stamp;
    Pad(line, at);
  }
  for (const std::string& n : names) {
    const std::size_t at = line.size();
    line += n;
    Pad(line, at);
  }
  return line;
}

}  // namespace

RunLines::RunLines(const RunFeed& feed, QObject* parent) : QAbstractTableModel(parent), feed_(&feed) {
  connect(&feed, &RunFeed::RowsAdded, this, &RunLines::Sync);
  connect(&feed, &RunFeed::Restarted, this, &RunLines::Sync);
}

// Counts from shown_, the total last announced through the model signals, and not from the box or
// the store, which may already have moved on.
int RunLines::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_ - pinned_;
}

int RunLines::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant RunLines::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::SizeHintRole && width_ > 0) return QSize(width_, height_);
  if (role != Qt::DisplayRole) return {};
  return FromModel(Line(index.row() + pinned_));
}

QVariant RunLines::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section != 0) return {};
  if (role == Qt::DisplayRole) return pinned_ && (Reviewing() || !box_.empty()) ? FromModel(Line(0)) : QVariant();
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

bool RunLines::Reviewing() const { return feed_ && feed_->reviewing(); }

// The rows in the box are taken to be the newest of the store, so the difference in counts is the
// number of older rows to put back: 250 stored and 100 in the box give 150. If the box is ahead of
// the store the result is 0, since the unsigned subtraction would wrap.
std::size_t RunLines::Restored() const {
  // Only rows of this very run come back: the feed's columns are the header's.
  if (!header_ || !feed_ || feed_->names() != names_) return 0;
  const std::size_t stored = feed_->store().size();
  return stored > box_rows_ ? stored - box_rows_ : 0;
}

std::string RunLines::Line(int i) const {
  if (i < 0) return {};
  const auto at = static_cast<std::size_t>(i);
  if (Reviewing()) {
    // A finished run: all of it from the store, under the header its columns make.
    if (at == 0) return HeaderText(feed_->names());
    return at <= feed_->store().size() ? RowText(feed_->store(), at - 1, feed_->names().size()) : std::string();
  }
  const std::size_t restored = Restored();
  if (at == 0 || box_.empty()) return box_.empty() ? std::string() : box_[0].text;
  if (at <= restored) return RowText(feed_->store(), at - 1, names_.size());
  const std::size_t in_box = at - restored;
  return in_box < box_.size() ? box_[in_box].text : std::string();
}

void RunLines::Flag(BoxLine& line) const {
  line.row = header_ && ParseRow(line.text, names_.size()).has_value();
}

void RunLines::Reflag() {
  std::optional<std::vector<std::string>> names;
  if (!box_.empty()) names = HeaderNames(box_[0].text);
  header_ = names.has_value();
  names_ = names.value_or(std::vector<std::string>{});
  box_rows_ = 0;
  for (std::size_t i = 1; i < box_.size(); ++i) {
    Flag(box_[i]);
    box_rows_ += box_[i].row;
  }
  if (!box_.empty()) box_[0].row = false;
}

// Brings box_ up to date, then announces the result once through Sync(). The edits are applied in
// order, so each index refers to the box as the earlier edits left it.
void RunLines::Take(ui::TextChanges ch) {
  if (ch.whole) {
    box_.clear();
    for (std::string& l : ch.lines) box_.push_back({std::move(l), false});
    Reflag();
  } else {
    for (ui::TextEdit& e : ch.edits) {
      const auto pos = std::clamp<std::ptrdiff_t>(e.index, 0, static_cast<std::ptrdiff_t>(box_.size()));
      const auto at = box_.begin() + pos;
      const auto end = at + std::clamp<std::ptrdiff_t>(e.removed, 0, box_.end() - at);
      for (auto it = at; it != end; ++it) box_rows_ -= it->row;
      box_.erase(at, end);
      const bool header_line = e.index == 0;
      auto k = static_cast<std::size_t>(pos);
      for (std::string& l : e.inserted) {
        BoxLine line{std::move(l), false};
        if (!header_line) Flag(line);
        box_rows_ += line.row;
        box_.insert(box_.begin() + static_cast<std::ptrdiff_t>(k++), std::move(line));
      }
      if (header_line) Reflag();
    }
  }
  Sync();
}

// Compares the total now with shown_ and reports growth or shrinkage at the end of the list.
// shown_ changes between the begin and end calls, as Qt expects, because rowCount() depends on it.
// With the header pinned, going from 101 lines to 103 inserts model rows 100 and 101.
void RunLines::Sync() {
  const bool reviewing = Reviewing();
  const int total = static_cast<int>(reviewing ? feed_->store().size() + 1 : box_.size() + Restored());
  const int pin = header_ || reviewing ? 1 : 0;
  if (pin != pinned_ || reviewing != reviewed_) {  // a header came or went, or another run: every row moves
    beginResetModel();
    shown_ = total;
    pinned_ = pin;
    reviewed_ = reviewing;
    endResetModel();
  } else if (total > shown_) {
    beginInsertRows({}, shown_ - pin, total - pin - 1);
    shown_ = total;
    endInsertRows();
  } else if (total < shown_) {
    beginRemoveRows({}, total - pin, shown_ - pin - 1);
    shown_ = total;
    endRemoveRows();
  }
  // Lines in the box move under the rows coming back: what is on screen is drawn anew.
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
  if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

namespace {

}  // namespace

// ---- the view ------------------------------------------------------------------------------

RunLinesView::RunLinesView(RunLines& lines, QWidget* parent) : QAbstractScrollArea(parent), lines_(lines) {
  setObjectName(QStringLiteral("runTable"));
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  auto changed = [this] {
    Bars();
    viewport()->update();
  };
  connect(&lines_, &QAbstractItemModel::modelReset, this, changed);
  connect(&lines_, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(&lines_, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
  connect(&lines_, &QAbstractItemModel::headerDataChanged, this, [this] { viewport()->update(); });
  // Noted before the insertion, because Bars() raises the maximum afterwards and a bar that stood
  // at the end would no longer do so.
  connect(&lines_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { at_end_ = AtEnd(); });
  connect(&lines_, &QAbstractItemModel::rowsInserted, this, [this] {
    Bars();
    if (at_end_) ScrollToEnd();  // a log display follows its newest line
    viewport()->update();
  });
  Bars();
}

int RunLinesView::LineHeight() const { return fontMetrics().height() + 2; }

int RunLinesView::HeaderHeight() const { return lines_.pinned() ? LineHeight() + 4 : 0; }

int RunLinesView::Visible() const {
  return std::max(1, (viewport()->height() - HeaderHeight()) / LineHeight());
}

int RunLinesView::FirstShown() const { return lines_.rowCount() ? verticalScrollBar()->value() : -1; }

int RunLinesView::LastShown() const {
  return lines_.rowCount() ? std::min(lines_.rowCount(), FirstShown() + Visible()) - 1 : -1;
}

bool RunLinesView::AtEnd() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

void RunLinesView::ScrollTo(int row) { verticalScrollBar()->setValue(row); }

void RunLinesView::ScrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void RunLinesView::Bars() {
  const int visible = Visible();
  // The maximum leaves a full screen at the bottom: 100 rows with 20 visible scroll from 0 to 80.
  verticalScrollBar()->setRange(0, std::max(0, lines_.rowCount() - visible));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setRange(0, std::max(0, lines_.width() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
}

void RunLinesView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // Asked before Bars(), since a lower window raises the maximum and the view would seem to have
  // left the end.
  const bool end = AtEnd();
  Bars();
  if (end) ScrollToEnd();
}

void RunLinesView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.base());
  const int lh = LineHeight(), x = 4 - horizontalScrollBar()->value();
  const int ascent = fontMetrics().ascent() + 1;
  int y = HeaderHeight();
  p.setPen(pal.text().color());
  // Only the lines on screen are asked for: a week of rows costs a screenful.
  for (int row = FirstShown(), last = LastShown(); row >= 0 && row <= last; ++row, y += lh)
    p.drawText(x, y + ascent, lines_.data(lines_.index(row, 0), Qt::DisplayRole).toString());
  // The header is painted after the rows, at a fixed height but with the same x, so it moves
  // sideways with its columns and stays put when the rows scroll.
  if (lines_.pinned()) {
    const QRect head(0, 0, viewport()->width(), HeaderHeight());
    p.fillRect(head, pal.button());
    p.setPen(pal.mid().color());
    p.drawLine(head.bottomLeft(), head.bottomRight());
    p.setPen(pal.buttonText().color());
    p.drawText(x, 2 + ascent, lines_.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
  }
}

namespace {

class RunTableItem final : public ControlItem {
 public:
  RunTableItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas, const RunFeed& feed)
      : ControlItem(h, panel, v, Caption::Above), lines_(new RunLines(feed)),
        view_(new RunLinesView(*lines_, canvas)) {
    // The view needs the model at construction, so the model starts without a parent and is given
    // one here; the view then deletes it.
    lines_->setParent(view_);
    QObject::connect(lines_, &QAbstractItemModel::rowsInserted, view_, [this] { Widen(); });
    QObject::connect(lines_, &QAbstractItemModel::modelReset, view_, [this] { Widen(); });
    SetWidget(view_);
  }
  bool WantsLines() const override { return false; }

 private:
  void Apply(const ui::ControlView& v) override {
    if (revision_ && *revision_ == v.text_revision) return;
    ui::TextChanges ch;
    // Asks for what changed since the revision last taken, or passes the highest 64-bit value when
    // none was taken yet. On a negative result revision_ stays as it was, so the next call asks
    // again from the same point.
    if (host_.model().TextBoxChanges(panel_, id_, revision_.value_or(~std::uint64_t{0}), &ch) < 0) return;
    revision_ = ch.revision;
    lines_->Take(std::move(ch));
    Widen();
  }

  // The lines as wide as the longest of those at hand (the header and the newest).
  void Widen() {
    const int n = lines_->rowCount() + (lines_->pinned() ? 1 : 0);
    // Starts from the present width, so the width only grows and the horizontal range does not
    // jump as lines come and go.
    int width = lines_->width();
    const QFontMetrics fm = view_->fontMetrics();
    for (int i : {0, n - 1})
      if (i >= 0) width = std::max(width, fm.horizontalAdvance(FromModel(lines_->Line(i))) + 12);
    if (width == lines_->width()) return;
    // The height equals RunLinesView::LineHeight(). SetWidth() sends no signal, so the scroll bars
    // are refitted by the call below.
    lines_->SetWidth(width, fm.height() + 2);
    view_->Bars();
  }

  RunLines* lines_;
  RunLinesView* view_;
  std::optional<std::uint64_t> revision_;
};

}  // namespace

std::unique_ptr<ControlItem> MakeRunTableItem(Host& host, int panel, const ui::ControlView& view,
                                              QWidget* canvas, const RunFeed& feed) {
  return std::make_unique<RunTableItem>(host, panel, view, canvas, feed);
}

}  // namespace qtui
