#pragma once
// Pictures of the power-quality docks (harmonics, phasors, compliance) in the main
// window at 1920x1080 and 1366x768, each showing a finished run made against the
// in-process simulator: CE harmonics above the class A limits, a three-phase normal
// measurement, a flicker measurement.

#include <functional>
#include <string>

class QWidget;

namespace quality_pictures {

/// Writes each picture through `write`; false when a run or a picture failed.
bool QualityPictures(const std::function<bool(QWidget*, const std::string&)>& write);

}  // namespace quality_pictures
