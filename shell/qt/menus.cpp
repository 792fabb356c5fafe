/*
 * Mirrors the model's menu and toolbar views in Qt widgets and sends the operator's choices back
 * through the host. Refresh in both classes compares the structure of the view with the one last
 * built: a difference rebuilds the actions, and the texts, dimming and check marks are then
 * applied to the existing actions in either case. Open menus and action pointers therefore survive
 * a refresh that changes state only. A triggered action passes the model's handle with an item id
 * or a position to Host::Act.
 */
#include "shell/qt/menus.h"

#include <QAction>
#include <QKeySequence>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>

#include "shell/qt/renderer.h"
#include "shell/qt/text_codec.h"

namespace qtui {
namespace {

// Flattens the menu tree into a list that can be compared. The marks -2 and -3 enclose a submenu,
// so that nesting counts: item 5 holding 6 and 7, followed by 8, gives 5, -2, 6, 7, -3, 8, while
// four plain items give 5, 6, 7, 8. This relies on no item having the id -1, -2 or -3. Labels and
// states are left out, as Update applies them without a rebuild.
void Layout(const std::vector<ui::MenuItemView>& items, std::vector<int>* out) {
  for (const auto& item : items) {
    out->push_back(item.separator ? -1 : item.id);
    if (!item.items.empty()) {
      out->push_back(-2);
      Layout(item.items, out);
      out->push_back(-3);
    }
  }
}


// A tool button whose icon file is missing still needs a face: a plain tile with the
// command's initial.
QIcon FallbackIcon(const QString& tooltip) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(70, 110, 150));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
  // Text is drawn with the pen, which was switched off above to give the tile no outline.
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, tooltip.left(1).toUpper());
  return QIcon(pm);
}

// Icon paths are relative to the working directory, as the program gives them; an
// installed program also finds them beside its executable.
QString IconFile(const QString& path) {
  // An empty result means that no file was found; the toolbar then uses FallbackIcon.
  if (path.isEmpty()) return {};
  if (QFileInfo::exists(path)) return path;
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(path);
  return QFileInfo(path).isRelative() && QFileInfo::exists(beside) ? beside : QString();
}

}  // namespace

namespace {

// The texts of sibling menus or items, each with a mnemonic: the one its label marks,
// else its first letter no sibling has taken yet (Alt+letter opens a menu, a letter
// picks an item in an open one). Separators get an empty text.
std::vector<QString> MnemonicTexts(const std::vector<ui::MenuItemView>& items) {
  // Two passes: the letters that labels mark themselves are gathered first, so that a letter
  // chosen for an early item cannot clash with one marked on a later sibling.
  std::vector<QString> texts;
  QString taken;
  for (const auto& item : items) {
    texts.push_back(item.separator ? QString() : MnemonicText(item.label));
    const QString& t = texts.back();
    // A doubled ampersand is a literal one and marks nothing, so the search steps over both
    // characters. In "A && &B" only the b is taken.
    for (qsizetype i = t.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < t.size();
         i = t.indexOf(QLatin1Char('&'), i + 2))
      if (t[i + 1] != QLatin1Char('&')) taken.append(t[i + 1].toLower());
  }
  // With "File" and "Filter" unmarked, the first takes f and the second becomes "F&ilter". Upper
  // and lower case count as the same letter, and a text whose letters and digits are all taken
  // stays without a mnemonic.
  for (QString& t : texts) {
    if (t.isEmpty() || t.contains(QLatin1Char('&'))) continue;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar c = t[i].toLower();
      if (!c.isLetterOrNumber() || taken.contains(c)) continue;
      taken.append(c);
      t.insert(i, QLatin1Char('&'));
      break;
    }
  }
  return texts;
}

// The desktop's standard keys for the commands that have one.
QKeySequence StandardKey(const ui::MenuItemView& item) {
  QString label = FromModel(item.label);
  label.remove(QStringLiteral("__"));
  // Ctrl+Q named, not the platform's "quit" binding: some platforms have none.
  if (label == QLatin1String("Quit")) return QKeySequence(Qt::CTRL | Qt::Key_Q);
  return {};
}

}  // namespace

QString MenuObjectName(int menu) { return QStringLiteral("menu%1").arg(menu); }

MenuBarItem::MenuBarItem(Host& host, int panel, QMainWindow* window)
    : host_(host), panel_(panel), window_(window) {}

QAction* MenuBarItem::Action(int item) const {
  auto it = actions_.find(item);
  return it == actions_.end() ? nullptr : it->second;
}

// A submenu is recorded under its own id through its menu action, so Update can rename or dim it
// like a command. The ids share one map for the whole bar.
void MenuBarItem::AddItems(QMenu* menu, const std::vector<ui::MenuItemView>& items) {
  const std::vector<QString> texts = MnemonicTexts(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ui::MenuItemView& item = items[i];
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    if (!item.items.empty()) {
      QMenu* sub = menu->addMenu(texts[i]);
      actions_[item.id] = sub->menuAction();
      AddItems(sub, item.items);
      continue;
    }
    QAction* a = menu->addAction(texts[i]);
    a->setShortcut(StandardKey(item));
    actions_[item.id] = a;
    QObject::connect(a, &QAction::triggered, a, [this, id = item.id] {
      // The handle is read when the command is triggered, because Refresh can bring a new one
      // without rebuilding the actions.
      const int bar = handle_;
      host_.Act(panel_, 0, [bar, id](ui::Ui& u) { u.UserMenu(bar, id); });
    });
  }
}

void MenuBarItem::Build(const ui::MenuBarView& view) {
  QMenuBar* bar = window_->menuBar();
  bar->clear();
  // The map is emptied together with the bar, as its pointers refer to the menus being replaced.
  actions_.clear();
  const std::vector<QString> texts = MnemonicTexts(view.menus);
  for (std::size_t i = 0; i < view.menus.size(); ++i) {
    const ui::MenuItemView& menu = view.menus[i];
    QMenu* m = bar->addMenu(texts[i]);
    m->setObjectName(MenuObjectName(menu.id));
    actions_[menu.id] = m->menuAction();
    AddItems(m, menu.items);
    host_.MenuBuilt(menu.id, m);
  }
  bar->setVisible(true);  // made after its window was shown, it would appear a turn late
}

// Mnemonics are worked out again over all siblings, since one changed label can shift the letters
// of the others.
void MenuBarItem::Update(const std::vector<ui::MenuItemView>& items) {
  const std::vector<QString> texts = MnemonicTexts(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ui::MenuItemView& item = items[i];
    if (item.separator) continue;
    if (QAction* a = Action(item.id)) {
      a->setText(texts[i]);
      a->setEnabled(!item.dimmed);
      a->setCheckable(item.checkable || item.checked);
      // Qt toggles a checkable action by itself on a click; this puts the model's state back. It
      // does not emit triggered, so nothing is sent to the model again.
      a->setChecked(item.checked);
    }
    Update(item.items);
  }
}

void MenuBarItem::Refresh(const ui::MenuBarView& view) {
  handle_ = view.handle;
  std::vector<int> layout;
  Layout(view.menus, &layout);
  // Build sets neither dimming nor check marks, so Update has to follow a rebuild as well.
  if (layout != layout_) {
    Build(view);
    layout_ = std::move(layout);
  }
  Update(view.menus);
}

ToolbarItem::ToolbarItem(Host& host, int panel, QMainWindow* window)
    : host_(host), panel_(panel), bar_(new QToolBar(window)) {
  bar_->setObjectName(QStringLiteral("toolbar"));
  bar_->setMovable(false);
  bar_->setFloatable(false);
  bar_->setIconSize(QSize(24, 24));
  bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  window->addToolBar(Qt::TopToolBarArea, bar_);
}

// The window is the bar's parent and may have deleted it already; the QPointer is then null, and
// deleting null does nothing.
ToolbarItem::~ToolbarItem() { delete bar_; }

// Positions count from 1, separators included: in button, separator, button the last is position
// 3. Positions outside the bar give nullptr.
QAction* ToolbarItem::Action(int position) const {
  if (position < 1 || position > static_cast<int>(actions_.size())) return nullptr;
  return actions_[static_cast<std::size_t>(position - 1)];
}

void ToolbarItem::Refresh(const ui::ToolbarView& view) {
  std::vector<ui::ToolKind> layout;
  std::vector<std::string> icons;
  for (const auto& item : view.items) {
    layout.push_back(item.kind);
    icons.push_back(item.icon_path);
  }
  if (layout != layout_ || icons != icons_) {
    bar_->clear();
    actions_.clear();
    for (std::size_t i = 0; i < view.items.size(); ++i) {
      const auto& item = view.items[i];
      if (item.kind == ui::ToolKind::Separator) {
        // A separator takes a slot too, which keeps actions_[i] in step with view.items[i] for the
        // loop below.
        actions_.push_back(bar_->addSeparator());
        continue;
      }
      const QString tip = FromModel(item.tooltip);
      const QString path = IconFile(FromModel(item.icon_path));
      QIcon icon = path.isEmpty() ? QIcon() : QIcon(path);
      if (icon.isNull()) icon = FallbackIcon(tip);
      QAction* a = bar_->addAction(icon, tip);
      a->setCheckable(item.kind == ui::ToolKind::Toggle);
      const int position = static_cast<int>(i) + 1;
      QObject::connect(a, &QAction::triggered, a, [this, position, tb = view.handle] {
        host_.Act(panel_, 0, [tb, position](ui::Ui& u) { u.UserToolbar(tb, position); });
      });
      actions_.push_back(a);
    }
    layout_ = std::move(layout);
    icons_ = std::move(icons);
    // Clearing the bar also takes out actions that others had added to it, so the host is told
    // after each rebuild.
    host_.ToolbarBuilt(bar_);
  }
  for (std::size_t i = 0; i < view.items.size(); ++i) {
    const auto& item = view.items[i];
    QAction* a = actions_[i];
    if (item.kind == ui::ToolKind::Separator) continue;
    a->setToolTip(FromModel(item.tooltip));
    a->setEnabled(!item.dimmed);
    if (item.kind == ui::ToolKind::Toggle) a->setChecked(item.on);
  }
  bar_->setVisible(view.visible);
}

}  // namespace qtui
