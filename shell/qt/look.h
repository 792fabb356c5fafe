#pragma once
// The program's look: one style, font and palette on every platform, so that panel
// geometry made for about seven pixels per character fits.

class QApplication;
class QColor;

namespace qtui {

void ApplyLook(QApplication& app);

/// A model colour, 0xRRGGBB, as an opaque Qt colour.
QColor FromRgb(int rgb);

}  // namespace qtui
