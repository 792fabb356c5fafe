#pragma once
// List box items painted from their escape codes: columns at pixel tab stops, centred
// plot marks, per-item colours (grey for unusable entries) and tab characters that
// move to the list's tab stops.

#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

#include "shell/qt/list_codes.h"

namespace qtui {

/// Item role holding the raw Windows-1252 label, escape codes included (QByteArray).
inline constexpr int kRawLabelRole = Qt::UserRole + 1;

/// One piece of an item's text as placed: at `x` (pixels from the text's left edge),
/// `width` wide, and `room` the pixels free text may take before the next placed column
/// (-1: no limit), so that a long name is shortened rather than drawn under the next.
struct PlacedPiece {
  int x = 0, width = 0, room = -1;
  std::size_t run = 0;  // of the runs given
  QString text;
};

/// The pieces of `runs` (tabs split them) placed with the tab stops, their widths
/// measured by `width_of`.
std::vector<PlacedPiece> PlaceListRuns(const std::vector<ListRun>& runs, const std::vector<int>& tab_stops,
                                       int tab_step, const std::function<int(const QString&)>& width_of);

class ListCodeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  /// Pixel positions from the text's left edge; beyond the last, every 8 average
  /// character widths.
  void SetTabStops(std::vector<int> stops) { tab_stops_ = std::move(stops); }
  const std::vector<int>& tab_stops() const { return tab_stops_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::vector<int> tab_stops_;
};

}  // namespace qtui
