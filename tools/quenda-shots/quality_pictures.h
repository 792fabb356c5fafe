#pragma once
// Pictures of the power-quality docks (harmonics, phasors, compliance) in the main
// window at 1920x1080 and 1366x768, each showing a finished run made against the
// in-process simulator: CE harmonics above the class A limits, a three-phase normal
// measurement, a flicker measurement.

#include <functional>
#include <memory>
#include <string>

#include "shell/qt/operator_view.h"
#include "shell/qt/renderer.h"
#include "shell/ui/headless.h"
#include "state/state.h"

class QWidget;

namespace quality_pictures {

/// The program started against the simulated analyzer `target` on the first serial
/// port, on a fake clock, with the operator's view around its panels.
struct ShotProgram {
  explicit ShotProgram(const std::string& target);
  ui::Headless h;
  qtui::Renderer renderer;
  qtui::OperatorView view;
  std::unique_ptr<state::State> state;
  bool started = false;
};

/// Writes each picture through `write`; false when a run or a picture failed.
bool QualityPictures(const std::function<bool(QWidget*, const std::string&)>& write);

}  // namespace quality_pictures
