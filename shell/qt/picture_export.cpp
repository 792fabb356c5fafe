/*
 * Runs one paint function against either a raster image or an SVG generator, so both formats come
 * from the same drawing code. ChooseExportPath settles the path and its extension; the writers
 * take the path as given.
 */
#include "shell/qt/picture_export.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "shell/qt/plot_widgets.h"
#include "shell/qt/window_memory.h"

namespace qtui {

bool WritePng(const QString& path, QSize size, const PaintPicture& paint) {
  if (size.isEmpty()) return false;
  // Twice the pixels at a pixel ratio of 2 leave the painter in logical units: a 400 x 300 plot
  // fills an 800 x 600 image.
  QImage image(size * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  image.fill(kPlotBack);
  QPainter p(&image);
  paint(p);
  p.end();
  return image.save(path, "PNG");
}

bool WriteSvg(const QString& path, QSize size, const QString& title, const PaintPicture& paint) {
  if (size.isEmpty()) return false;
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(title);
  QPainter p;
  if (!p.begin(&svg)) return false;
  paint(p);
  // The generator completes the document as painting ends, so this result counts too.
  return p.end();
}

QString WithSuffix(const QString& path, bool svg) {
  // "trends" becomes "trends.png" or "trends.svg"; a name with a suffix stays as typed.
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path + (svg ? QStringLiteral(".svg") : QStringLiteral(".png"));
}

QString ChooseExportPath(QWidget* parent, const WindowMemory& memory, bool svg, const QString& what) {
  const QString path = QFileDialog::getSaveFileName(
      parent,
      svg ? QObject::tr("Export %1 as SVG").arg(what) : QObject::tr("Export %1 as PNG").arg(what),
      memory.LastFolder(),
      svg ? QObject::tr("SVG drawings (*.svg)") : QObject::tr("PNG pictures (*.png)"), nullptr,
      QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return path;
  memory.NoteFolder(path);
  return WithSuffix(path, svg);
}

}  // namespace qtui
