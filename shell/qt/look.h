#pragma once
// The program's look: one style, font and palette on every platform, so that panel
// geometry made for about seven pixels per character fits.

class QApplication;

namespace qtui {

void ApplyLook(QApplication& app);

}  // namespace qtui
