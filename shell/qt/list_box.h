#pragma once
// List box items painted from their escape codes: columns at pixel tab stops, centred
// plot marks and per-item colours (grey for unusable entries).

#include <QStyledItemDelegate>

namespace qtui {

/// Item role holding the raw Windows-1252 label, escape codes included (QByteArray).
inline constexpr int kRawLabelRole = Qt::UserRole + 1;

class ListCodeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qtui
