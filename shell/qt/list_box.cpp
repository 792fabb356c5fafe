/*
 * Paints list items from raw labels with embedded codes, which are split into runs with their own
 * position and colour. The style first draws the row without text, then each run is placed
 * relative to the text's left edge, with a running pen position for tabs and runs that simply
 * follow on.
 */
#include "shell/qt/list_box.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

#include "shell/qt/list_codes.h"
#include "shell/qt/look.h"
#include "shell/qt/text_codec.h"

namespace qtui {

void ListCodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QByteArray raw = index.data(kRawLabelRole).toByteArray();
  // The text is removed so that the style draws background, selection and focus only; otherwise
  // the label would appear twice.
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
  int pen = origin;
  // The lower bound of 1 keeps the tab step above zero.
  const int tab_step = 8 * std::max(1, fm.averageCharWidth());
  for (const ListRun& run : SplitListText(std::string_view(raw.constData(), raw.size()))) {
    QColor c = normal;
    // A negative colour means none was given. Selected rows ignore run colours to stay readable on
    // the highlight.
    if (run.colour >= 0 && !selected)
      c = FromRgb(run.colour);
    painter->setPen(c);
    const QStringList pieces = FromModel(run.text).split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < pieces.size(); ++k) {
      const int w = fm.horizontalAdvance(pieces[k]);
      int x = pen;
      // Alignment applies to a run's first piece only; later pieces follow a tab. A centred run at
      // 100 with a width of 30 starts 85 pixels from the origin.
      if (k > 0) x = origin + NextTabStop(tab_stops_, pen - origin, tab_step);
      else if (run.align == ListRun::Align::Left) x = origin + run.x;
      else if (run.align == ListRun::Align::Centre) x = origin + run.x - w / 2;
      painter->drawText(QRect(x, text_rect.top(), w + 1, text_rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, pieces[k]);
      pen = x + w;
    }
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
