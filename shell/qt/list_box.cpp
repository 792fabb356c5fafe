#include "shell/qt/list_box.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

#include "shell/qt/list_codes.h"
#include "shell/qt/look.h"
#include "shell/qt/text_codec.h"

namespace qtui {

std::vector<PlacedPiece> PlaceListRuns(const std::vector<ListRun>& runs, const std::vector<int>& tab_stops,
                                       int tab_step, const std::function<int(const QString&)>& width_of) {
  // A gap of a few pixels before the next column.
  constexpr int kGap = 6;
  std::vector<PlacedPiece> placed;
  std::vector<bool> column;  // placed at a stop or a pixel of its own, not after the last
  int pen = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const ListRun& run = runs[r];
    const QStringList pieces = FromModel(run.text).split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
      PlacedPiece p;
      p.run = r;
      p.text = pieces[k];
      p.width = width_of(p.text);
      p.x = pen;
      if (k > 0) p.x = NextTabStop(tab_stops, pen, tab_step);
      else if (run.align == ListRun::Align::Left) p.x = run.x;
      else if (run.align == ListRun::Align::Centre) p.x = run.x - p.width / 2;
      const bool own_place = k > 0 || run.align != ListRun::Align::Flow;
      // A column whose place the column before still covers moves right of it: in a
      // narrow list the later columns shift, and none is drawn over another.
      if (own_place && !placed.empty() && column.back()) p.x = std::max(p.x, pen + kGap);
      column.push_back(own_place);
      pen = p.x + p.width;
      placed.push_back(std::move(p));
    }
  }
  // Only free text (a name, a path) is shortened: a column's own text (a date, a time, a
  // status) keeps every character, as the list's layout gave it its place.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (column[i]) continue;
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      if (!column[j] || placed[j].x <= placed[i].x) continue;
      placed[i].room = std::max(0, placed[j].x - placed[i].x - kGap);
      break;
    }
  }
  return placed;
}

void ListCodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QByteArray raw = index.data(kRawLabelRole).toByteArray();
  opt.text.clear();
  const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
  const bool selected = opt.state & QStyle::State_Selected;
  const auto group = opt.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
  const QColor normal =
      opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  const QFontMetrics fm(opt.font);
  painter->save();
  painter->setFont(opt.font);
  painter->setClipRect(opt.rect);
  // Tab stops count from the text's left edge, where the model's columns start.
  const int origin = text_rect.left() + 2;
  const int tab_step = 8 * std::max(1, fm.averageCharWidth());
  const std::vector<ListRun> runs = SplitListText(std::string_view(raw.constData(), raw.size()));
  for (const PlacedPiece& p :
       PlaceListRuns(runs, tab_stops_, tab_step, [&fm](const QString& t) { return fm.horizontalAdvance(t); })) {
    const ListRun& run = runs[p.run];
    painter->setPen(run.colour >= 0 && !selected ? FromRgb(run.colour) : normal);
    // A path keeps its start and its file name.
    const QString text = p.room >= 0 && p.width > p.room ? fm.elidedText(p.text, Qt::ElideMiddle, p.room) : p.text;
    painter->drawText(QRect(origin + p.x, text_rect.top(), fm.horizontalAdvance(text) + 1, text_rect.height()),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
  }
  painter->restore();
}

QSize ListCodeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // Keeps rows at least 3 pixels taller than the font, even if the style asks for less.
  s.setHeight(std::max(s.height(), QFontMetrics(option.font).height() + 3));
  return s;
}

}  // namespace qtui
