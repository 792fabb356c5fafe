#pragma once
// The data table as a view of lines that draws only the rows on screen. During a run the
// program's table keeps its header and the newest rows only; here the rows it has rolled
// out come back from the run's store, so the whole run is reachable by scrolling while
// the widget holds no more than a screenful.

#include <QAbstractScrollArea>
#include <QAbstractTableModel>
#include <QPointer>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/ui.h"

class QWidget;

namespace qtui {

class ControlItem;
class Host;
class RunFeed;

/// The lines of a text box that holds a run's rows, the rolled-out rows included.
class RunLines final : public QAbstractTableModel {
 public:
  explicit RunLines(const RunFeed& feed, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  /// A run's header line stays above the rows as the column's title.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool pinned() const { return pinned_ != 0; }
  /// Every line's size in the view (one for all, so that the view keeps none per line).
  int width() const { return width_; }
  void SetWidth(int width, int height) {
    width_ = width;
    height_ = height;
  }

  /// Follows the box's changes since the last ones taken.
  void Take(ui::TextChanges changes);
  /// Tells the view what the run's store brought since.
  void Sync();
  /// Line `i` of the box with the rolled-out rows back in (0 the header), in the model's encoding.
  std::string Line(int i) const;
  /// The run's rows the box no longer holds, shown from the store after its header.
  std::size_t Restored() const;

 private:
  struct BoxLine {
    std::string text;
    bool row = false;
  };
  /// Whether the feed shows a finished run, not the box's.
  bool Reviewing() const;
  void Flag(BoxLine& line) const;
  void Reflag();

  QPointer<const RunFeed> feed_;  // the front end's view may go before the panels do
  std::deque<BoxLine> box_;
  std::size_t box_rows_ = 0;
  std::vector<std::string> names_;  // the value columns the header at line 0 names
  bool header_ = false;
  int width_ = 0, height_ = 0;
  int pinned_ = 0;           // 1 while the view has line 0 as its header
  int shown_ = 0;            // lines the view was told of, the pinned header included
  bool reviewed_ = false;    // the lines told of were a finished run's
};

/// A view of RunLines that keeps nothing per line: it draws the lines on screen from the
/// model, under the header line, and scrolls by lines (item views keep a record a row).
class RunLinesView final : public QAbstractScrollArea {
 public:
  RunLinesView(RunLines& lines, QWidget* parent);
  /// The first and last line on screen (rows of the model), -1 when there are none.
  int FirstShown() const;
  int LastShown() const;
  bool AtEnd() const;
  void ScrollTo(int row);
  void ScrollToEnd();
  /// Fits the scroll bars to the lines and the window.
  void Bars();

 private:
  int LineHeight() const;
  int HeaderHeight() const;
  int Visible() const;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  RunLines& lines_;
  bool at_end_ = true;
};

/// The widgets of the data table: a RunLines model in a RunLinesView.
std::unique_ptr<ControlItem> MakeRunTableItem(Host& host, int panel, const ui::ControlView& view,
                                              QWidget* canvas, const RunFeed& feed);

}  // namespace qtui
