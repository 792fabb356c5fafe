#pragma once
// Sizes a window so that its panel's canvas gets `size` (the window's layout settles over
// a few turns of the event loop).

#include <QCoreApplication>
#include <QWidget>

namespace qtui {

inline void ResizeCanvas(QWidget* window, QWidget* canvas, QSize size) {
  QCoreApplication::processEvents();  // the canvas as the window's layout has it now
  for (int turn = 0; turn < 3 && canvas->size() != size; ++turn) {
    window->resize(window->size() + size - canvas->size());
    QCoreApplication::processEvents();
  }
}

}  // namespace qtui
