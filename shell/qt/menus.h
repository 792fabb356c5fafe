#pragma once
// The main panel's menu bar and toolbar, drawn from the model's menu and toolbar views.

#include <QPointer>
#include <QToolBar>

#include <map>
#include <vector>

#include "shell/ui/ui.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace qtui {

class Host;

/// The object name of the menu bar's menu `menu` (its id in the model), by which the
/// front end finds it on a window.
QString MenuObjectName(int menu);

class MenuBarItem {
 public:
  MenuBarItem(Host& host, int panel, QMainWindow* window);
  void Refresh(const ui::MenuBarView& view);
  QAction* Action(int item) const;
  int panel() const { return panel_; }

 private:
  void Build(const ui::MenuBarView& view);
  void AddItems(QMenu* menu, const std::vector<ui::MenuItemView>& items);
  void Update(const std::vector<ui::MenuItemView>& items);

  Host& host_;
  int panel_;
  int handle_ = 0;
  QMainWindow* window_;
  std::vector<int> layout_;  // item ids in order, -1 per separator: rebuild when it changes
  std::map<int, QAction*> actions_;
};

class ToolbarItem {
 public:
  ToolbarItem(Host& host, int panel, QMainWindow* window);
  ~ToolbarItem();
  void Refresh(const ui::ToolbarView& view);
  QAction* Action(int position) const;
  int panel() const { return panel_; }

 private:
  Host& host_;
  int panel_;
  QPointer<QToolBar> bar_;
  std::vector<ui::ToolKind> layout_;
  std::vector<std::string> icons_;
  std::vector<QAction*> actions_;  // position p is actions_[p - 1]; separators included
};

}  // namespace qtui
