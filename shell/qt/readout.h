#pragma once
// The values being logged, large enough to read across a lab: one tile per column of
// the run's newest row with its name and, where a plot's title gives it, its unit.

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "shell/qt/run_feed.h"

class QGridLayout;
class QLabel;

namespace qtui {

class Readout final : public QWidget {
 public:
  /// `units` gives the unit of each column name it knows (the rest show none).
  explicit Readout(RunFeed& feed, QWidget* parent = nullptr);
  void SetUnits(std::map<std::string, std::string> units);

  /// What tile `i` shows now: name, value and unit texts.
  struct Tile {
    QString name, value, unit;
  };
  std::vector<Tile> Tiles() const;
  QSize minimumSizeHint() const override;

 private:
  void Rebuild();
  void Show();
  void resizeEvent(QResizeEvent* e) override;

  RunFeed& feed_;
  std::map<std::string, std::string> units_;
  QGridLayout* grid_;
  QLabel* empty_;
  struct Labels {
    QLabel *name, *value, *unit;
    QWidget* tile;
  };
  std::vector<Labels> tiles_;
  int columns_ = 0;
};

/// A value as the readout and the plots' legends show it: six significant digits.
QString ReadingText(double v);

}  // namespace qtui
