#pragma once
// One widget factory per model control kind. Each item owns the widgets of one model
// control on a panel canvas, placed at the model's absolute geometry, and redraws them
// from a ControlView snapshot. Operator input goes back through Host::Act.

#include <QPointer>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

#include "shell/ui/ui.h"

namespace qtui {

class Host;
class PanelCanvas;

// Dynamic properties of a control's main widget: its panel and control handles, and
// whether the arrow keys move its choice in the model (rings and list boxes).
inline constexpr const char* kPanelProperty = "quendaPanel";
inline constexpr const char* kControlProperty = "quendaControl";
inline constexpr const char* kMovesProperty = "quendaMoves";

class ControlItem {
 public:
  virtual ~ControlItem();
  ControlItem(const ControlItem&) = delete;
  ControlItem& operator=(const ControlItem&) = delete;

  /// Redraws from the snapshot: geometry, visibility, dimming, tooltip, caption, value.
  void Refresh(const ui::ControlView& view);
  QWidget* widget() const { return widget_; }
  int id() const { return id_; }
  ui::ControlKind kind() const { return kind_; }
  /// Whether Refresh needs the snapshot's text lines (a text box follows its edits).
  virtual bool WantsLines() const { return true; }
  /// Takes the keyboard focus, as the model asked (SetActiveCtrl).
  virtual void TakeFocus();

 protected:
  enum class Caption { None, Left, Above };
  ControlItem(Host& host, int panel, const ui::ControlView& view, Caption caption);
  /// Adopts the control's main widget (created as a child of `canvas`).
  void SetWidget(QWidget* w);
  virtual void Apply(const ui::ControlView& view) = 0;
  /// After the widget went to `at`, the place its design rectangle `design` has now.
  virtual void Placed(const QRect& /*design*/, const QRect& /*at*/) {}
  /// Sends an operator action for this control.
  void Act(std::function<void(ui::Ui&)> action);
  /// Which of the gestures every kind may be given the item's widget reports itself
  /// (a list box with the row under the mouse); the rest come from the gesture filter.
  struct OwnGestures {
    bool click = false, double_click = false, right_click = false;
  };
  virtual OwnGestures Own() const { return {}; }
  /// Watches `w` (a part of the control the mouse lands on, such as a pop-up list) for
  /// the gestures the item does not report itself.
  void WatchGestures(QWidget* w);
  /// Closes a pop-up the item's widget opened (a ring's list), when a double-click
  /// whose first click opened it is the operator's meaning.
  virtual void DismissPopup() {}
  /// Whether the program listens to the control's events (its last snapshot said so).
  bool listens() const { return listens_; }

  Host& host_;
  const int panel_;
  const int id_;
  const ui::ControlKind kind_;
  bool updating_ = false;  // set while Apply writes to the widgets

 private:
  void PlaceCaption(const ui::ControlView& view);
  /// Puts the widget and its caption at `at`, the control's rectangle on its canvas now.
  void PlaceAt(const QRect& at);

  class Gestures;
  friend class Gestures;

  Caption caption_kind_;
  bool listens_ = false;
  Gestures* gestures_ = nullptr;  // owned by the widget
  QPointer<QWidget> widget_;
  QPointer<QLabel> caption_;
  QPointer<PanelCanvas> canvas_;
  QRect design_;
};

/// The item for one control, or nullptr for controls without a widget (timers).
std::unique_ptr<ControlItem> MakeControlItem(Host& host, int panel,
                                             const ui::ControlView& view, QWidget* canvas);

}  // namespace qtui
