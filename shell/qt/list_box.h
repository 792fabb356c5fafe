#pragma once
// List box items painted from their escape codes: columns at pixel tab stops, centred
// plot marks, per-item colours (grey for unusable entries) and tab characters that
// move to the list's tab stops.

#include <QStyledItemDelegate>

#include <vector>

namespace qtui {

/// Item role holding the raw Windows-1252 label, escape codes included (QByteArray).
inline constexpr int kRawLabelRole = Qt::UserRole + 1;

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
