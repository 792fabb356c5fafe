/*
 * Shows the newest row of a run as a grid of tiles, one per column, and renders each number as
 * short text. The feed drives it: a restart leads to Rebuild, which makes the tiles, and added
 * rows lead to Show, which only rewrites the texts. Tiles and feed columns are matched by index,
 * so Rebuild has to run before Show whenever the column names change. The resize handler places
 * the tiles in as many grid columns as the width allows.
 */
#include "shell/qt/readout.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

constexpr int kTileWidth = 190;  // a tile's least width: a value of six digits and a sign

}  // namespace

QString ReadingText(double v) {
  // NaN and the infinities become the same dashes as a missing value. Otherwise %.6g drops
  // trailing zeros and turns to an exponent for large values: 0.5 gives "0.5", 1234567 gives
  // "1.23457e+06".
  if (!std::isfinite(v)) return QStringLiteral("---");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return QString::fromLatin1(buf);
}

Readout::Readout(RunFeed& feed, QWidget* parent) : QWidget(parent), feed_(feed) {
  setObjectName(QStringLiteral("readout"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(6, 6, 6, 6);
  empty_ = new QLabel(tr("The values appear here while a measurement runs."), this);
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);
  box->addWidget(empty_);
  grid_ = new QGridLayout;
  grid_->setSpacing(6);
  box->addLayout(grid_);
  box->addStretch(1);
  connect(&feed_, &RunFeed::Restarted, this, [this] { Rebuild(); });
  connect(&feed_, &RunFeed::RowsAdded, this, [this] { Show(); });
  // With no columns yet, Rebuild finds two empty lists equal and returns early, so the hint label
  // stays visible.
  Rebuild();
}

void Readout::SetUnits(std::map<std::string, std::string> units) {
  if (units == units_) return;
  units_ = std::move(units);
  Show();
}

void Readout::Rebuild() {
  // The same columns again (a table cleared, a run started anew): the tiles stay.
  if (tiles_.size() == feed_.names().size() &&
      std::equal(tiles_.begin(), tiles_.end(), feed_.names().begin(),
                 [](const Labels& t, const std::string& name) { return t.name->text() == FromModel(name); })) {
    Show();
    return;
  }
  // Deleting the frame deletes the three labels too, as they are its children.
  for (Labels& t : tiles_) delete t.tile;
  tiles_.clear();
  // Zero never equals a computed column count, which is at least 1, so the resizeEvent call below
  // is sure to place the new tiles.
  columns_ = 0;
  QFont big = font();
  big.setPixelSize(30);
  big.setBold(true);
  big.setStyleHint(QFont::Monospace);
  big.setFamily(QStringLiteral("DejaVu Sans Mono"));
  QFont small = font();
  small.setPixelSize(14);
  for (const std::string& name : feed_.names()) {
    auto* tile = new QFrame(this);
    tile->setFrameShape(QFrame::StyledPanel);
    tile->setMinimumWidth(kTileWidth);
    auto* v = new QVBoxLayout(tile);
    v->setContentsMargins(8, 4, 8, 4);
    v->setSpacing(0);
    Labels t{new QLabel(FromModel(name), tile), new QLabel(QStringLiteral("---"), tile),
             new QLabel(tile), tile};
    t.name->setFont(small);
    t.unit->setFont(small);
    t.value->setFont(big);
    t.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t.unit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* head = new QHBoxLayout;
    head->addWidget(t.name, 1);
    head->addWidget(t.unit);
    v->addLayout(head);
    v->addWidget(t.value);
    tiles_.push_back(t);
  }
  empty_->setVisible(tiles_.empty());
  resizeEvent(nullptr);
  Show();
}

void Readout::Show() {
  const std::optional<TableRow>& row = feed_.newest();
  const std::vector<std::string>& names = feed_.names();
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    // A row may be missing or shorter than the tiles; those tiles show dashes.
    const bool have = row && i < row->values.size();
    tiles_[i].value->setText(have ? ReadingText(row->values[i]) : QStringLiteral("---"));
    auto u = i < names.size() ? units_.find(names[i]) : units_.end();
    tiles_[i].unit->setText(u == units_.end() ? QString() : FromModel(u->second));
  }
}

void Readout::resizeEvent(QResizeEvent* e) {
  // Rebuild passes null to get the layout alone, without a real event for the base class.
  if (e) QWidget::resizeEvent(e);
  // The 12 is the left and right margin, the 6 the grid spacing: a width of 600 gives 588 / 196 =
  // 3 columns, a width of 150 still gives 1.
  const int cols = std::max(1, (width() - 12) / (kTileWidth + 6));
  if (cols == columns_) return;
  columns_ = cols;
  for (const Labels& t : tiles_) grid_->removeWidget(t.tile);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    grid_->addWidget(tiles_[i].tile, static_cast<int>(i) / cols, static_cast<int>(i) % cols);
    tiles_[i].tile->show();
  }
}

QSize Readout::minimumSizeHint() const { return {kTileWidth + 12, 80}; }

std::vector<Readout::Tile> Readout::Tiles() const {
  std::vector<Tile> out;
  for (const Labels& t : tiles_) out.push_back({t.name->text(), t.value->text(), t.unit->text()});
  return out;
}

}  // namespace qtui
