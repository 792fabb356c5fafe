#pragma once
// Plots written as the operator sees them: a PNG picture (at twice the screen's
// resolution) or an SVG drawing, painted by the plot's own drawing function.

#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace qtui {

class WindowMemory;

/// Paints a picture of `size` logical pixels.
using PaintPicture = std::function<void(QPainter&)>;

/// False when the file cannot be written.
bool WritePng(const QString& path, QSize size, const PaintPicture& paint);
bool WriteSvg(const QString& path, QSize size, const QString& title, const PaintPicture& paint);

/// `path`, with the format's extension when it has none of its own.
QString WithSuffix(const QString& path, bool svg);

/// Asks for the file to export into, starting in the folder last used (which it notes);
/// empty when cancelled; a name typed without an extension gets the format's. `what` names the plot in the chooser's title ("the trends").
QString ChooseExportPath(QWidget* parent, const WindowMemory& memory, bool svg, const QString& what);

}  // namespace qtui
