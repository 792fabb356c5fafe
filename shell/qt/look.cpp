/*
 * Gives the application a fixed style, font and palette, and unpacks packed colour numbers.
 */
#include "shell/qt/look.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

namespace qtui {

void ApplyLook(QApplication& app) {
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(style);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  font.setStyleHint(QFont::SansSerif);
  app.setFont(font);
  // Has to follow setStyle, since the palette is taken from the style now in force.
  app.setPalette(app.style()->standardPalette());
  app.setQuitOnLastWindowClosed(false);  // the program ends when its own loop does
}

// 0xFFD400 becomes 255, 212, 0; bits above the low 24 are ignored.
QColor FromRgb(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace qtui
