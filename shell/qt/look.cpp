#include "shell/qt/look.h"

#include <QApplication>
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
  app.setPalette(app.style()->standardPalette());
  app.setQuitOnLastWindowClosed(false);  // the program ends when its own loop does
}

}  // namespace qtui
