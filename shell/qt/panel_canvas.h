#pragma once
// A panel's canvas: the controls sit at the model's absolute geometry while the canvas
// has its panel's size, and follow it when the window is made larger (or a little lower)
// than that. Lists, tables, graphs, charts and tab controls take up the change; every
// other control keeps its size and moves with them.

#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

#include "shell/ui/ui.h"

namespace qtui {

/// How a control takes part when its canvas changes size, per axis.
enum class Give {
  Grows,   // takes a share of the change, and its extent decides where the change goes
  Spans,   // its edges follow the canvas (frames, wide text fields)
  Keeps,   // keeps its size; its centre follows the canvas
};

struct Gives {
  Give x = Give::Keeps, y = Give::Keeps;
};

/// What a control of this kind and design rectangle does when its canvas changes size.
Gives GivesOf(ui::ControlKind kind, const QRect& design);

/// One axis of a canvas: a monotonic map from design to actual coordinates that spreads
/// the change over the stretches that growing controls cover.
class AxisStretch {
 public:
  /// `spans` are [from, to) extents of the growing controls along the axis.
  AxisStretch(std::vector<std::pair<int, int>> spans, int design, int actual);
  double Map(double at) const;
  /// The least size the axis may take: the design, less `shrink` of what grows.
  static int Least(const std::vector<std::pair<int, int>>& spans, int design, double shrink);

 private:
  std::vector<std::pair<int, int>> merged_;
  double change_ = 0, covered_ = 0;
};

/// Where a control drawn at `design` sits on a canvas whose axes map as `x` and `y`.
QRect PlaceRect(const QRect& design, Gives gives, const AxisStretch& x, const AxisStretch& y);

class PanelCanvas : public QWidget {
 public:
  /// `can_shrink`: a window's canvas may go somewhat below its panel's height; a page or
  /// an embedded canvas keeps at least its panel's size.
  PanelCanvas(QSize design, bool can_shrink);

  void SetDesign(QSize design);
  QSize design() const { return design_; }

  /// A control's design rectangle; the canvas places it, now and on every resize.
  /// `place` puts the control's widgets at the rectangle it is given.
  void Note(const void* owner, const QRect& design, Gives gives,
            std::function<void(const QRect&)> place);
  void Forget(const void* owner);
  /// Where `design` sits now, for a control that gives as `gives`.
  QRect Place(const QRect& design, Gives gives) const;

  QSize sizeHint() const override { return design_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Entry {
    const void* owner;
    QRect design;
    Gives gives;
    std::function<void(const QRect&)> place;
  };
  std::vector<std::pair<int, int>> Spans(bool x_axis) const;
  void Relayout();

  QSize design_;
  bool can_shrink_;
  std::vector<Entry> entries_;
};

}  // namespace qtui
