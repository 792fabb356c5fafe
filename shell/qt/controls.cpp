/*
 * Builds a Qt widget for a control of the panel model and carries the operator's gestures back to
 * that model. MakeControlItem picks the item by the control's kind; the item's constructor creates
 * the widget, connects its signals and calls SetWidget, and Refresh then fills it from a
 * ControlView through Apply. Refresh keeps updating_ raised meanwhile, so signals that Qt emits
 * for the program's own changes are not sent back as entries. Operator input leaves through Act as
 * a closure carrying the panel and control numbers. Clicks that a widget does not report itself
 * are caught by the Gestures event filter. Positions come back from the canvas through PlaceAt.
 */
#include "shell/qt/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <cmath>
#include <tuple>

#include "shell/qt/list_box.h"
#include "shell/qt/list_codes.h"
#include "shell/qt/look.h"
#include "shell/qt/panel_canvas.h"
#include "shell/qt/graph_widget.h"
#include "shell/qt/picture_export.h"
#include "shell/qt/plot_widgets.h"
#include "shell/qt/renderer.h"
#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

// Pixels between a left caption and its box, and the strip above boxes with a caption
// on top; the panel definitions leave exactly this room.
constexpr int kCaptionGap = 6;
constexpr int kCaptionHeight = 18;

// Text is read by strtod, which takes the leading number and ignores the rest: "3.5 V" gives 3.5,
// and text that does not start with a number gives 0.
double AsDouble(const ui::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) return *d;
  return std::strtod(std::get<std::string>(v).c_str(), nullptr);
}

// An int passes through untouched; a real or a text is rounded to the nearest whole number, halves
// away from zero, so 2.5 gives 3 and -2.5 gives -3.
int AsInt(const ui::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  const double d = AsDouble(v);
  // NaN would pass through the clamp below and has no meaningful rounding, so it becomes 0 here,
  // as does an infinity.
  if (!std::isfinite(d)) return 0;
  // The clamp comes before the rounding because a value past the int range could not be converted:
  // 1e12 ends as INT_MAX.
  return static_cast<int>(std::lround(std::clamp(d, double{INT_MIN}, double{INT_MAX})));
}

std::string AsString(const ui::Value& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  char buf[40];
  if (const int* i = std::get_if<int>(&v)) std::snprintf(buf, sizeof buf, "%d", *i);
  else std::snprintf(buf, sizeof buf, "%g", std::get<double>(v));
  return buf;
}

// Rings and lists rebuild their items only when these change.
std::vector<std::string> ItemLabels(const ui::ControlView& v) {
  std::vector<std::string> labels;
  labels.reserve(v.items.size());
  // Only the label is compared later, so a changed check mark alone does not cause a rebuild.
  for (const auto& item : v.items) labels.push_back(item.label);
  return labels;
}

// For text shown without a keyboard shortcut: double underscores are taken out wherever they
// stand, so "Sa__ve" becomes "Save".
QString CaptionText(const std::string& label) {
  QString t = FromModel(label);
  t.remove(QStringLiteral("__"));
  return t;
}

// ---- Numeric ----------------------------------------------------------------------------
class NumericItem final : public ControlItem {
 public:
  // The type the value has at construction fixes the kind of box for the item's whole life. A
  // later value of another type is converted by Apply and does not change the box.
  NumericItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Left), real_(std::holds_alternative<double>(v.value)) {
    if (real_) {
      auto* box = new QDoubleSpinBox(canvas);
      QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [this](double d) {
        // setRange and setValue in Apply can emit this signal too; without the check the program's
        // own values would return as operator entries.
        if (!updating_) Act([p = panel_, c = id_, d](ui::Ui& u) { u.UserSetValue(p, c, d); });
      });
      box_ = box;
    } else {
      auto* box = new QSpinBox(canvas);
      QObject::connect(box, &QSpinBox::valueChanged, box, [this](int i) {
        if (!updating_) Act([p = panel_, c = id_, i](ui::Ui& u) { u.UserSetValue(p, c, i); });
      });
      box_ = box;
    }
    box_->setKeyboardTracking(false);  // one commit per entry, not per keystroke
    box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetWidget(box_);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    // An indicator stays enabled and keeps its normal look, but loses typing, arrows and keyboard
    // focus.
    box_->setReadOnly(v.indicator);
    box_->setButtonSymbols(v.indicator ? QAbstractSpinBox::NoButtons
                                       : QAbstractSpinBox::UpDownArrows);
    box_->setFocusPolicy(v.indicator ? Qt::NoFocus : Qt::StrongFocus);
    if (real_) {
      auto* b = static_cast<QDoubleSpinBox*>(box_);
      // The decimals go first because the box rounds its limits and its value to them: with one
      // decimal left over from before, 0.26 would be stored as 0.3.
      b->setDecimals(std::clamp(v.precision, 0, 12));
      b->setRange(v.min ? AsDouble(*v.min) : -1e15, v.max ? AsDouble(*v.max) : 1e15);
      // Without an increment the arrows move the last decimal shown, but no finer than a
      // thousandth: precision 2 steps by 0.01, precision 6 by 0.001.
      b->setSingleStep(v.increment ? AsDouble(*v.increment) : std::pow(10.0, -std::min(v.precision, 3)));
      b->setValue(AsDouble(v.value));
    } else {
      auto* b = static_cast<QSpinBox*>(box_);
      // The range must be set before the value, since a spin box pulls a value into the range it
      // has at that moment; 500 would end as 99 under Qt's default limits.
      b->setRange(v.min ? AsInt(*v.min) : INT_MIN, v.max ? AsInt(*v.max) : INT_MAX);
      // An increment such as 0.4 rounds to 0, which would leave the arrows without effect, so the
      // step is at least 1.
      b->setSingleStep(v.increment ? std::max(1, AsInt(*v.increment)) : 1);
      b->setValue(AsInt(v.value));
    }
    // A box refuses what lies outside its range as it is typed: the range is said where
    // the operator looks for help, and an entry left past a limit takes the limit.
    box_->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    if (!v.indicator && v.min && v.max) {
      const QString range = QObject::tr("From %1 to %2")
                                .arg(QString::fromStdString(AsString(*v.min)),
                                     QString::fromStdString(AsString(*v.max)));
      // Refresh sets the control's own tooltip anew before it calls Apply, so the range line is
      // added once and does not pile up from one refresh to the next.
      const QString tip = box_->toolTip();
      box_->setToolTip(tip.isEmpty() ? range : tip + QLatin1Char('\n') + range);
    }
  }

  // Tells which class box_ points to; the static_casts in Apply rely on it.
  bool real_;
  // The same widget the base class holds as widget_ and deletes in its destructor, so the item
  // does not delete it here. The other items' widget pointers work the same way.
  QAbstractSpinBox* box_;
};

// ---- String -----------------------------------------------------------------------------
class StringItem final : public ControlItem {
 public:
  StringItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Left), edit_(new QLineEdit(canvas)) {
    // editingFinished comes on Enter and again when the box loses the focus. Comparing with shown_
    // lets one entry reach the model once, and an untouched box sends nothing.
    QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
      std::string typed = ToModel(edit_->text());
      if (updating_ || typed == shown_) return;
      // Stored before the action goes out, so that a second editingFinished for the same text
      // finds it already settled.
      shown_ = typed;
      Act([p = panel_, c = id_, t = std::move(typed)](ui::Ui& u) { u.UserSetValue(p, c, t); });
    });
    SetWidget(edit_);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    edit_->setReadOnly(v.indicator);
    shown_ = AsString(v.value);
    const QString text = FromModel(shown_);
    // setText moves the cursor to the end and drops the selection, so it is left out when the box
    // already shows this text.
    if (edit_->text() != text) edit_->setText(text);
  }

  QLineEdit* edit_;
  std::string shown_;
};

// ---- Label --------------------------------------------------------------------------------
class LabelItem final : public ControlItem {
 public:
  LabelItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::None), label_(new QLabel(canvas)) {
    // Plain text keeps Qt from reading characters such as "<" in a program's text as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetWidget(label_);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    // A non-empty text value wins over the label; an empty one, or a value that is a number,
    // leaves the label showing.
    const std::string text = std::holds_alternative<std::string>(v.value) &&
                                     !std::get<std::string>(v.value).empty()
                                 ? std::get<std::string>(v.value)
                                 : v.label;
    label_->setText(FromModel(text));
    // Wrapping is turned on just for texts that contain a line break; a single line stays on one
    // line even when it is wider than its box.
    label_->setWordWrap(text.find('\n') != std::string::npos);
    // An own colour for the enabled look only; dimmed labels grey like the rest.
    QPalette pal = label_->parentWidget()->palette();
    // A negative colour means none of its own. The palette starts from the parent's at each Apply,
    // so a colour given earlier disappears once the model takes it back.
    if (v.text_colour >= 0) {
      pal.setColor(QPalette::Active, QPalette::WindowText, FromRgb(v.text_colour));
      pal.setColor(QPalette::Inactive, QPalette::WindowText, FromRgb(v.text_colour));
    }
    label_->setPalette(pal);
  }

  QLabel* label_;
};

// ---- Button -------------------------------------------------------------------------------
class ButtonItem final : public ControlItem {
 public:
  ButtonItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::None), button_(new QPushButton(canvas)) {
    // In a dialog an auto-default button would be pressed by Enter while another control has the
    // focus.
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
      Act([p = panel_, c = id_](ui::Ui& u) { u.UserClick(p, c); });
    });
    SetWidget(button_);
  }

 private:
  // Tells the Gestures filter that the widget reports its clicks itself; otherwise one press would
  // reach the model twice, from the filter and from the signal.
  OwnGestures Own() const override { return {.click = true}; }
  void Apply(const ui::ControlView& v) override { button_->setText(MnemonicText(v.label)); }
  QPushButton* button_;
};

// ---- ToggleButton (a check box with its text) ---------------------------------------------
class ToggleItem final : public ControlItem {
 public:
  ToggleItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::None), box_(new QCheckBox(canvas)) {
    // clicked is not emitted by setChecked, unlike toggled, so Apply cannot trigger it and no test
    // of updating_ is needed.
    QObject::connect(box_, &QCheckBox::clicked, box_, [this](bool on) {
      Act([p = panel_, c = id_, on](ui::Ui& u) { u.UserSetValue(p, c, on ? 1 : 0); });
    });
    SetWidget(box_);
  }

 private:
  OwnGestures Own() const override { return {.click = true}; }
  void Apply(const ui::ControlView& v) override {
    box_->setText(MnemonicText(v.label));
    box_->setChecked(AsInt(v.value) != 0);
    // The mouse passes an indicator by while it keeps its enabled look; disabling it would grey
    // it.
    box_->setAttribute(Qt::WA_TransparentForMouseEvents, v.indicator);
  }
  QCheckBox* box_;
};

// ---- BinarySwitch -------------------------------------------------------------------------
class SwitchItem final : public ControlItem {
 public:
  SwitchItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::None) {
    switch_ = new SwitchWidget(canvas, [this](bool on) {
      // The callback has no ControlView at hand, so it goes by the flag that the last Apply
      // stored.
      if (indicator_) return;
      Act([p = panel_, c = id_, on](ui::Ui& u) { u.UserSetValue(p, c, on ? 1 : 0); });
    });
    SetWidget(switch_);
  }

 private:
  OwnGestures Own() const override { return {.click = true}; }
  void Apply(const ui::ControlView& v) override {
    indicator_ = v.indicator;
    switch_->Set(AsInt(v.value) != 0, CaptionText(v.label), FromModel(v.off_text),
                 FromModel(v.on_text));
  }
  SwitchWidget* switch_;
  bool indicator_ = false;
};

// ---- Ring ---------------------------------------------------------------------------------
class RingItem final : public ControlItem {
 public:
  RingItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Left), combo_(new QComboBox(canvas)) {
    // activated comes when the operator picks an entry, even the one already shown, so choosing
    // the same entry again still reaches the model. setCurrentIndex does not emit it.
    QObject::connect(combo_, &QComboBox::activated, combo_, [this](int index) {
      if (!updating_)
        Act([p = panel_, c = id_, index](ui::Ui& u) { u.UserSelectItem(p, c, index); });
    });
    SetWidget(combo_);
    // The first click of a double-click opens the list; the second lands on it.
    WatchGestures(combo_->view());
    // In an item view the mouse events arrive at the viewport, so it needs the filter as well.
    // Both calls stand after SetWidget because the filter is created there.
    WatchGestures(combo_->view()->viewport());
  }

 private:
  // Called by the Gestures filter when the second press of a double-click lands on the open list.
  void DismissPopup() override { combo_->hidePopup(); }
  void Apply(const ui::ControlView& v) override {
    std::vector<std::string> labels = ItemLabels(v);
    // Refilling clears the selection and redoes the whole list, so it is done only for changed
    // labels.
    if (labels != labels_) {
      combo_->clear();
      for (const auto& l : labels) combo_->addItem(FromModel(PlainListText(l)));
      labels_ = std::move(labels);
    }
    // Set after any refill, which would otherwise decide the current entry itself; an index of -1
    // shows no entry.
    combo_->setCurrentIndex(v.active_index);
    combo_->setAttribute(Qt::WA_TransparentForMouseEvents, v.indicator);
  }
  QComboBox* combo_;
  std::vector<std::string> labels_;
};

// ---- ListBox ------------------------------------------------------------------------------
class ListItem final : public ControlItem {
 public:
  ListItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Above),
        list_(new QListWidget(canvas)),
        delegate_(new ListCodeDelegate(list_)) {
    list_->setItemDelegate(delegate_);
    // Lets the view measure one row and use its height for the others, which keeps long lists
    // quick.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) {
      // Refilling the list in Apply moves the current row, and a list without a current entry
      // reports row -1; neither is a choice of the operator.
      if (updating_ || row < 0) return;
      moved_ = true;
      Act([p = panel_, c = id_, row](ui::Ui& u) { u.UserSelectItem(p, c, row); });
    });
    // A click on the entry already chosen is a click all the same (the program shows a
    // harmonic entry's order fields on it); one that moved the choice told it so already.
    QObject::connect(list_, &QListWidget::itemPressed, list_, [this] { moved_ = false; });
    QObject::connect(list_, &QListWidget::itemClicked, list_, [this](QListWidgetItem*) {
      if (!std::exchange(moved_, false))
        Act([p = panel_, c = id_](ui::Ui& u) { u.UserClick(p, c); });
    });
    QObject::connect(list_, &QListWidget::itemChanged, list_, [this](QListWidgetItem* item) {
      // itemChanged is emitted for a change to an item's data or flags, so the labels and check
      // marks written by Apply would arrive here as well.
      if (updating_) return;
      const int row = list_->row(item);
      const bool on = item->checkState() == Qt::Checked;
      Act([p = panel_, c = id_, row, on](ui::Ui& u) { u.UserCheckItem(p, c, row, on); });
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this](QListWidgetItem* item) {
      const int row = list_->row(item);
      Act([p = panel_, c = id_, row](ui::Ui& u) { u.UserDoubleClick(p, c, row); });
    });
    QObject::connect(list_, &QListWidget::customContextMenuRequested, list_,
                     [this](const QPoint& pos) {
                       // A right-click below the last entry finds no item and goes to the model
                       // with row -1.
                       const int row = list_->indexAt(pos).row();
                       Act([p = panel_, c = id_, row](ui::Ui& u) { u.UserRightClick(p, c, row); });
                     });
    SetWidget(list_);
  }

 private:
  // The connections above already report click, double-click and right-click, so the filter must
  // add none of the three.
  OwnGestures Own() const override { return {true, true, true}; }
  void Apply(const ui::ControlView& v) override {
    std::vector<std::string> labels = ItemLabels(v);
    // A change of check mode also needs new items, because whether an entry can be ticked is part
    // of its flags.
    const bool rebuild = labels != labels_ || check_mode_ != v.check_mode;
    if (rebuild) {
      list_->clear();
      for (const auto& l : labels) {
        auto* item = new QListWidgetItem(list_);
        // The untouched bytes of the label, kept beside the plain text so that the codes in it are
        // there for painting.
        item->setData(kRawLabelRole, QByteArray(l.data(), static_cast<qsizetype>(l.size())));
        // The plain text serves keyboard search and accessibility; painting uses the codes.
        item->setText(FromModel(PlainListText(l)));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (v.check_mode) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
      }
      labels_ = std::move(labels);
      check_mode_ = v.check_mode;
    }
    // Rows and v.items match one to one here: the list either was just rebuilt from them or has
    // the same labels, so the index is in range.
    for (int i = 0; i < list_->count(); ++i) {
      QListWidgetItem* item = list_->item(i);
      if (v.check_mode) {
        const auto state = v.items[static_cast<std::size_t>(i)].checked ? Qt::Checked : Qt::Unchecked;
        // A new item has no check state stored, yet checkState() reads it as Unchecked. Comparing
        // alone would skip the unticked entries of a new list, and they would appear without a
        // check box.
        if (rebuild || item->checkState() != state) item->setCheckState(state);
      }
    }
    // After a rebuild the list has lost its current row, so the model's choice is restored here,
    // still under updating_.
    if (list_->currentRow() != v.active_index) list_->setCurrentRow(v.active_index);
    // Tab stops live in the delegate, not in the items, so Qt does not notice the change and the
    // viewport is repainted explicitly.
    if (auto stops = ParseTabStops(v.tab_stops); stops != delegate_->tab_stops()) {
      delegate_->SetTabStops(std::move(stops));
      list_->viewport()->update();
    }
  }

  QListWidget* list_;
  ListCodeDelegate* delegate_;
  std::vector<std::string> labels_;
  bool check_mode_ = false;
  bool moved_ = false;
};

// ---- TextBox ------------------------------------------------------------------------------
// Follows the model's edits (TextBoxChanges): a run's table that rolls a row in under its
// header costs one block taken out and one put in, not a rebuilt document.
class TextBoxItem final : public ControlItem, public QObject {
 public:
  // The QObject base serves as context for the textChanged connection. Bases are destroyed in
  // reverse order, so the connection is cut before ControlItem's destructor deletes the edit box,
  // and the lambda cannot run on a half-destroyed item.
  TextBoxItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Above), edit_(new QPlainTextEdit(canvas)) {
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The program's lines are no operator's edits to undo, and a long run must not
    // pile them up.
    edit_->setUndoRedoEnabled(false);
    // Each edit reaches the model as it is typed: a session that ends by itself (a
    // run's time limit) writes the notebook without the box ever losing the focus.
    QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
      if (updating_ || edit_->isReadOnly()) return;
      std::string text = ToModel(edit_->toPlainText());
      // Remembered so that Apply can recognise this text when the model hands it back.
      typed_.push_back(text);
      Act([p = panel_, c = id_, t = std::move(text)](ui::Ui& u) { u.UserSetValue(p, c, t); });
    });
    SetWidget(edit_);
  }
  bool WantsLines() const override { return false; }
  // The operator goes on writing after the text there is.
  void TakeFocus() override {
    edit_->moveCursor(QTextCursor::End);
    edit_->setFocus(Qt::OtherFocusReason);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    edit_->setReadOnly(v.indicator);
    // The model's text has not changed since the last fetch, so the box, its cursor and its scroll
    // position stay as they are.
    if (revision_ && *revision_ == v.text_revision) return;
    ui::TextChanges ch;
    // Asks for what changed since the revision held, with an all-ones number when none is held
    // yet. On failure revision_ stays as it was, so the next refresh asks again.
    if (host_.model().TextBoxChanges(panel_, id_, revision_.value_or(~std::uint64_t{0}), &ch) < 0)
      return;
    revision_ = ch.revision;
    // When the operator types "a" and then "ab", the model's "a" may come back while the box shows
    // "ab". Setting the box to it would undo the second keystroke, so an echoed text updates
    // lines_ and leaves the document alone.
    if (ch.whole && Echoed(ch.lines)) {
      // The model took what was typed: the box already shows it, or more.
      lines_.assign(ch.lines.begin(), ch.lines.end());
      return;
    }
    // The change is the program's own, so texts still awaiting their echo no longer matter.
    typed_.clear();
    QScrollBar* bar = edit_->verticalScrollBar();
    // Both the scroll state and the cursor are read before the document changes, since the edit
    // moves the bar's range and may move the cursor.
    const bool at_end = bar->value() == bar->maximum();
    const int cursor_at = edit_->textCursor().position();
    if (ch.whole) {
      lines_.assign(ch.lines.begin(), ch.lines.end());
      QString all;
      for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) all.append(QLatin1Char('\n'));
        all.append(FromModel(lines_[i]));
      }
      edit_->setPlainText(all);
      // The operator typing on keeps his place.
      if (edit_->hasFocus()) {
        QTextCursor cur = edit_->textCursor();
        // characterCount includes the document's closing separator, so the last valid position is
        // one less: "abc" counts 4 and ends at position 3. A shorter new text therefore puts the
        // cursor at its end.
        cur.setPosition(std::min(cursor_at, edit_->document()->characterCount() - 1));
        edit_->setTextCursor(cur);
      }
    } else {
      // The edits apply in order, each index counting lines as the edits before it left them.
      // Remove and Insert read the size of lines_ as it was before their step, so lines_ is
      // changed right after each call; swapping the two would pick the wrong case at the end of
      // the text.
      for (ui::TextEdit& e : ch.edits) {
        Remove(e.index, e.removed);
        const auto at = lines_.begin() + e.index;
        lines_.erase(at, at + e.removed);
        Insert(e.index, e.inserted);
        lines_.insert(lines_.begin() + e.index, std::make_move_iterator(e.inserted.begin()),
                      std::make_move_iterator(e.inserted.end()));
      }
    }
    if (at_end) bar->setValue(bar->maximum());  // a log display follows its newest line
  }

  // Whether `lines` are one of the texts handed over and not yet come back; those
  // handed over before it are then settled too.
  bool Echoed(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    // The search runs from the oldest entry, so with "a", "ab", "a" outstanding the echo of "a"
    // settles the first one and the other two are still awaited.
    const auto it = std::find(typed_.begin(), typed_.end(), text);
    if (it == typed_.end()) return false;
    // With "a", "ab" and "abc" outstanding, the echo of "ab" removes the first two and leaves
    // "abc".
    typed_.erase(typed_.begin(), it + 1);
    return true;
  }

  // Lines [index, index + count) of the document, whose blocks are the box's lines
  // (an empty box is one empty block); called with lines_ as before the removal.
  void Remove(int index, int count) {
    if (count <= 0) return;
    const int total = static_cast<int>(lines_.size());
    QTextDocument* doc = edit_->document();
    QTextCursor cur(doc);
    // Clearing the whole document leaves one empty block, the state in which Insert expects a box
    // with no lines.
    if (count == total) {
      cur.select(QTextCursor::Document);
    } else if (index + count < total) {
      // Selects up to the start of the line that follows, so the break after the removed lines
      // goes with them: taking B from A, B, C removes "B\n".
      cur.setPosition(doc->findBlockByNumber(index).position());
      cur.setPosition(doc->findBlockByNumber(index + count).position(), QTextCursor::KeepAnchor);
    } else {  // the last lines, with the line break before them
      cur.setPosition(doc->findBlockByNumber(index - 1).position() +
                      doc->findBlockByNumber(index - 1).length() - 1);
      cur.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cur.removeSelectedText();
  }

  // Called with lines_ as before the insertion.
  void Insert(int index, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) text.append(QLatin1Char('\n'));
      text.append(FromModel(lines[i]));
    }
    QTextDocument* doc = edit_->document();
    QTextCursor cur(doc);
    const int total = static_cast<int>(lines_.size());
    // The document's one empty block becomes the first new line, so no line break is added.
    if (total == 0) {
      cur.insertText(text);
    } else if (index < total) {
      // The text goes in front of the line now at index, and the closing break pushes that line
      // down whole.
      cur.setPosition(doc->findBlockByNumber(index).position());
      cur.insertText(text + QLatin1Char('\n'));
    } else {
      // Behind the last line the break must come first: adding C to A, B inserts "\nC".
      cur.movePosition(QTextCursor::End);
      cur.insertText(QLatin1Char('\n') + text);
    }
  }

  QPlainTextEdit* edit_;
  // The model's lines as last fetched, which give Remove and Insert the line count. A deque keeps
  // taking lines from either end cheap.
  std::deque<std::string> lines_;
  std::deque<std::string> typed_;  // handed to the model, oldest first, not yet seen back
  // The model revision that lines_ corresponds to; empty until the first fetch succeeds.
  std::optional<std::uint64_t> revision_;
};

// ---- Graph and StripChart -----------------------------------------------------------------
class GraphItem final : public ControlItem {
 public:
  GraphItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Above), graph_(new GraphWidget(canvas)) {
    graph_->setObjectName(QStringLiteral("graph%1").arg(v.id));
    graph_->OnExport([this](bool svg) {
      const QString path = ChooseExportPath(graph_, host_.memory(), svg, QObject::tr("the plot"));
      // An empty path means no file was chosen, and nothing is written.
      if (!path.isEmpty()) svg ? graph_->ExportSvg(path) : graph_->ExportPng(path);
    });
    SetWidget(graph_);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    graph_->SetAxisLabels(FromModel(v.x_label), FromModel(v.y_label));
    graph_->SetScaling({v.x_autoscale, v.x_min, v.x_max}, {v.y_autoscale, v.y_min, v.y_max});
    graph_->SetLogY(v.y_log);
    graph_->SetPlots(v.plots);
  }
  GraphWidget* graph_;
};

// The strip chart reports its click through its own callback, so Own names the click and the
// filter leaves it out; a double-click or right-click still comes from the filter.
class StripItem final : public ControlItem {
 public:
  StripItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Above), strip_(new StripWidget(canvas)) {
    strip_->OnClick([this] { Act([p = panel_, c = id_](ui::Ui& u) { u.UserClick(p, c); }); });
    SetWidget(strip_);
  }

 private:
  OwnGestures Own() const override { return {.click = true}; }
  void Apply(const ui::ControlView& v) override {
    strip_->SetAxisLabels(FromModel(v.x_label), FromModel(v.y_label));
    strip_->SetScaling({v.y_autoscale, v.y_min, v.y_max});
    strip_->SetTraces(v.traces, v.points_per_screen);
  }
  StripWidget* strip_;
};

// ---- Led ----------------------------------------------------------------------------------
class LedItem final : public ControlItem {
 public:
  LedItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::None), led_(new LedWidget(canvas)) {
    SetWidget(led_);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    // Any value that does not round to 0 lights the lamp. The item sends no value to the model;
    // clicks on it go through the Gestures filter.
    led_->Set(AsInt(v.value) != 0, FromRgb(v.on_colour), CaptionText(v.label));
  }
  LedWidget* led_;
};

// ---- Tab ----------------------------------------------------------------------------------
class TabItem final : public ControlItem {
 public:
  TabItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::Above), tabs_(new QTabWidget(canvas)) {
    tabs_->setUsesScrollButtons(true);
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int index) {
      // Inserting and removing pages in Apply also changes the current tab, and the last page to
      // go reports -1; neither is a switch by the operator.
      if (!updating_ && index >= 0)
        Act([p = panel_, c = id_, index](ui::Ui& u) { u.UserSwitchTab(p, c, index); });
    });
    SetWidget(tabs_);
  }
  // The pages belong to their own panels: hand them back before the tab widget goes.
  ~TabItem() override {
    // Stays raised to the end, so taking the pages out does not report tab switches to the model.
    updating_ = true;
    while (tabs_->count() > 0) {
      QWidget* page = tabs_->widget(0);
      tabs_->removeTab(0);
      page->hide();
      // removeTab does not delete the page but leaves it a child inside the tab widget. Without
      // this call the base destructor, which runs next and deletes the tab widget, would delete
      // the page's canvas too.
      page->setParent(nullptr);
    }
  }

 private:
  void Apply(const ui::ControlView& v) override {
    // Pages in the model's order; a rebuilt page's canvas is adopted again.
    for (std::size_t i = 0; i < v.tab_pages.size(); ++i) {
      QWidget* page = host_.Canvas(v.tab_pages[i]);
      if (!page) continue;
      const int at = static_cast<int>(i);
      // A page already at its place is left alone, so an ordinary refresh does not move tabs.
      // Otherwise it is taken out first if present and put in at its model position.
      if (tabs_->indexOf(page) != at) {
        if (tabs_->indexOf(page) >= 0) tabs_->removeTab(tabs_->indexOf(page));
        // Earlier pages without a canvas were skipped, so there may be fewer tabs than the index
        // says; the page then goes to the end.
        tabs_->insertTab(std::min(at, tabs_->count()), page, QString());
      }
      // Page labels: those the program gave the pages, else the page panel's title.
      const std::string title = i < v.tab_labels.size() && !v.tab_labels[i].empty()
                                    ? v.tab_labels[i]
                                    : host_.model().PanelTitle(v.tab_pages[i]);
      tabs_->setTabText(tabs_->indexOf(page), CaptionText(title));
      // The dimmed and hidden lists may be shorter than the list of pages; a page without an entry
      // counts as enabled and visible.
      const bool dimmed = i < v.tab_dimmed.size() && v.tab_dimmed[i];
      tabs_->setTabEnabled(tabs_->indexOf(page), !dimmed);
      tabs_->setTabVisible(tabs_->indexOf(page), !(i < v.tab_hidden.size() && v.tab_hidden[i]));
    }
    while (tabs_->count() > static_cast<int>(v.tab_pages.size())) tabs_->removeTab(tabs_->count() - 1);
    // Set last, since inserting, removing and hiding tabs can all move the current one. An index
    // outside the tabs leaves the current choice.
    if (v.active_tab >= 0 && v.active_tab < tabs_->count()) tabs_->setCurrentIndex(v.active_tab);
  }

  // A page keeps its panel's size while the tab control keeps its own, and grows by as
  // much as the tab control grew.
  void Placed(const QRect& design, const QRect& at) override {
    // A tab control designed at 400 x 300 and placed at 500 x 280 has grown by 100 x 0: a
    // shrinking side counts as 0, so a page never falls below its own design size.
    const QSize grown = (at.size() - design.size()).expandedTo(QSize(0, 0));
    for (int i = 0; i < tabs_->count(); ++i)
      if (auto* page = dynamic_cast<PanelCanvas*>(tabs_->widget(i)))
        page->setFixedSize(page->design() + grown);
  }
  QTabWidget* tabs_;
};

// ---- Picture (group frames and decorations) -----------------------------------------------
class PictureItem final : public ControlItem {
 public:
  PictureItem(Host& h, int panel, const ui::ControlView& v, QWidget* canvas)
      : ControlItem(h, panel, v, Caption::None), box_(new QGroupBox(canvas)) {
    // The frame covers the area of the controls it groups, so the mouse passes through it.
    box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetWidget(box_);
  }

 private:
  void Apply(const ui::ControlView& v) override {
    box_->setTitle(CaptionText(v.label));
    box_->lower();  // a frame stays behind the controls it groups
  }
  QGroupBox* box_;
};

}  // namespace

// The gestures the panel model knows on a control of any kind, for those its widget does
// not report itself: a left click, a left double-click and a right-click (the context
// menu's gesture, by mouse or by the keyboard's menu key) reach the program when the
// control's callback listens. The program's right-click then replaces the widget's own
// menu. An event that a child ignored and Qt hands on to its parent counts once.
class ControlItem::Gestures final : public QObject {
 public:
  // The watched widget owns the filter, and the item's destructor deletes that widget, so the
  // reference to the item stays valid for as long as the filter exists.
  Gestures(ControlItem& item, QWidget* owner) : QObject(owner), item_(item) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    // The control has no callback, so its gestures are not reported and the widget handles them as
    // usual.
    if (!item_.listens_) return false;
    const OwnGestures own = item_.Own();
    const int p = item_.panel_, c = item_.id_;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton || !Fresh(m)) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // A watched widget in another window than the control is the ring's drop-down list.
        if (w && item_.widget_ && w->window() != item_.widget_->window()) {
          // The list its first click opened: a second click at once and in place is
          // the double-click the operator made on the control.
          const bool second = pressed_.isValid() &&
                              pressed_.elapsed() < QApplication::doubleClickInterval() &&
                              (m->globalPosition().toPoint() - pressed_at_).manhattanLength() <=
                                  QApplication::startDragDistance();
          // Any other press in the open list is an ordinary choice and is left to the list.
          if (!second || own.double_click) return false;
          // Ends the pair, so a third quick press does not count as another double-click.
          pressed_.invalidate();
          item_.DismissPopup();
          item_.Act([p, c](ui::Ui& u) { u.UserDoubleClick(p, c, 0); });
          // Taking the press away keeps the list from also choosing the entry under the pointer.
          return true;
        }
        // Qt delivers the first press as a plain press, so the program has already had its click
        // when the double-click arrives. The event goes on to the widget either way.
        if (e->type() == QEvent::MouseButtonDblClick) {
          pressed_.invalidate();
          if (!own.double_click) item_.Act([p, c](ui::Ui& u) { u.UserDoubleClick(p, c, 0); });
          return false;
        }
        // Time and place are kept for every fresh left press, even where the widget reports clicks
        // itself, since the test for a second press in an opened list needs them.
        pressed_.start();
        pressed_at_ = m->globalPosition().toPoint();
        if (!own.click) item_.Act([p, c](ui::Ui& u) { u.UserClick(p, c); });
        return false;
      }
      case QEvent::ContextMenu:
        if (own.right_click || !Fresh(static_cast<QInputEvent*>(e))) return false;
        item_.Act([p, c](ui::Ui& u) { u.UserRightClick(p, c, 0); });
        // Swallowing the event keeps the widget's own context menu from opening.
        return true;
      default:
        return false;
    }
  }

 private:
  // An event passed from child to parent keeps its address, type and timestamp and is refused the
  // second time. The address alone would not do, because a later event can be created at the same
  // one.
  bool Fresh(const QInputEvent* e) {
    const auto key = std::make_tuple(static_cast<const void*>(e), e->type(), e->timestamp());
    if (key == last_) return false;
    last_ = key;
    return true;
  }

  ControlItem& item_;
  std::tuple<const void*, QEvent::Type, quint64> last_{nullptr, QEvent::None, 0};
  // Runs from the last left press; invalid before the first one and after a double-click.
  QElapsedTimer pressed_;
  // In screen coordinates, because the second press may arrive in another window, the opened list.
  QPoint pressed_at_;
};

ControlItem::ControlItem(Host& host, int panel, const ui::ControlView& view, Caption caption)
    : host_(host), panel_(panel), id_(view.id), kind_(view.kind), caption_kind_(caption) {}

ControlItem::~ControlItem() {
  // The canvas holds a callback to this item's PlaceAt, so it must let go before the item is gone.
  if (canvas_) canvas_->Forget(this);
  // The caption is a sibling of the widget, not its child, and needs a delete of its own; it is
  // null for kinds without a caption.
  delete caption_;
  delete widget_;
}

// Called once by each item's constructor when its widget is complete. The widget must already have
// a parent, which is also the caption's parent.
void ControlItem::SetWidget(QWidget* w) {
  widget_ = w;
  // Null when the parent is not a PanelCanvas; Refresh then places the control at its design
  // position itself.
  canvas_ = dynamic_cast<PanelCanvas*>(w->parentWidget());
  w->setObjectName(QStringLiteral("c%1_%2").arg(panel_).arg(id_));
  // The renderer's key handling finds the control of the focused widget by these.
  w->setProperty(kPanelProperty, panel_);
  w->setProperty(kControlProperty, id_);
  w->setProperty(kMovesProperty, kind_ == ui::ControlKind::ListBox || kind_ == ui::ControlKind::Ring);
  gestures_ = new Gestures(*this, w);
  WatchGestures(w);
  // The mouse events of a composite widget go to its parts, such as the line edit within a spin
  // box. Parts made after this call must be passed to WatchGestures separately, as RingItem does
  // with its list.
  for (QWidget* part : w->findChildren<QWidget*>()) WatchGestures(part);
  if (caption_kind_ != Caption::None) {
    caption_ = new QLabel(w->parentWidget());
    caption_->setTextFormat(Qt::PlainText);
  }
}

// Does nothing until SetWidget has created the filter.
void ControlItem::WatchGestures(QWidget* w) {
  if (gestures_ && w) w->installEventFilter(gestures_);
}

void ControlItem::Act(std::function<void(ui::Ui&)> action) {
  host_.Act(panel_, id_, std::move(action));
}

void ControlItem::PlaceCaption(const ui::ControlView& v) {
  if (!caption_) return;
  const QString text = CaptionText(v.label);
  caption_->setText(text);
  // An empty caption is hidden. The position is not set here: PlaceAt measures the text, so it has
  // to run after this.
  caption_->setVisible(v.visible && !text.isEmpty());
  caption_->setEnabled(!v.dimmed);
  caption_->setAlignment(caption_kind_ == Caption::Left ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignBottom);
}

void ControlItem::PlaceAt(const QRect& at) {
  if (!widget_) return;
  widget_->setGeometry(at);
  if (caption_ && caption_kind_ == Caption::Left) {
    // The caption ends at the gap before the box: a text 60 pixels wide gives w = 62, and with the
    // box at 200 the label runs from 200 - 6 - 62 = 132 to 194.
    const int w = caption_->fontMetrics().horizontalAdvance(caption_->text()) + 2;
    caption_->setGeometry(at.left() - kCaptionGap - w, at.top(), w, at.height());
  } else if (caption_) {
    // For a box whose top is at 100 the caption starts at 82 and is 16 high, which leaves two
    // pixels of air above the box.
    caption_->setGeometry(at.left(), at.top() - kCaptionHeight, at.width(), kCaptionHeight - 2);
  }
  Placed(design_, at);
}

void ControlItem::TakeFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

// The order matters: the tooltip is set before Apply, which may extend it, and caption and content
// come before the placing, which measures the caption and resizes the tab pages that Apply put in.
void ControlItem::Refresh(const ui::ControlView& v) {
  updating_ = true;
  // A width or height of 0 or less becomes 1, so the design rectangle is never empty.
  design_ = QRect(v.left, v.top, std::max(1, v.width), std::max(1, v.height));
  listens_ = v.has_callback;
  widget_->setEnabled(!v.dimmed);
  widget_->setToolTip(FromModel(v.tooltip));
  PlaceCaption(v);
  Apply(v);
  // With a canvas the item hands in its design rectangle and a callback, and the canvas decides
  // the actual position.
  if (canvas_) canvas_->Note(this, design_, GivesOf(kind_, design_), [this](const QRect& r) { PlaceAt(r); });
  else PlaceAt(design_);
  widget_->setVisible(v.visible);
  // From here on a change reported by the widget counts as the operator's again.
  updating_ = false;
}

// The new item is still empty: its widget gets content, position and visibility from the first
// Refresh. The caller must expect a null result.
std::unique_ptr<ControlItem> MakeControlItem(Host& host, int panel, const ui::ControlView& v,
                                             QWidget* canvas) {
  using K = ui::ControlKind;
  switch (v.kind) {
    case K::Numeric: return std::make_unique<NumericItem>(host, panel, v, canvas);
    case K::String: return std::make_unique<StringItem>(host, panel, v, canvas);
    case K::Label: return std::make_unique<LabelItem>(host, panel, v, canvas);
    case K::Button: return std::make_unique<ButtonItem>(host, panel, v, canvas);
    case K::ToggleButton: return std::make_unique<ToggleItem>(host, panel, v, canvas);
    case K::BinarySwitch: return std::make_unique<SwitchItem>(host, panel, v, canvas);
    case K::Ring: return std::make_unique<RingItem>(host, panel, v, canvas);
    case K::ListBox: return std::make_unique<ListItem>(host, panel, v, canvas);
    case K::TextBox: return std::make_unique<TextBoxItem>(host, panel, v, canvas);
    case K::Graph: return std::make_unique<GraphItem>(host, panel, v, canvas);
    case K::StripChart: return std::make_unique<StripItem>(host, panel, v, canvas);
    case K::Led: return std::make_unique<LedItem>(host, panel, v, canvas);
    case K::Tab: return std::make_unique<TabItem>(host, panel, v, canvas);
    case K::Picture: return std::make_unique<PictureItem>(host, panel, v, canvas);
    // A timer has nothing to show, so it gets no item.
    case K::Timer: return nullptr;
  }
  // Reached only by a value that matches none of the cases. With no default branch, compilers can
  // warn when a new kind is missing from the switch.
  return nullptr;
}

}  // namespace qtui
