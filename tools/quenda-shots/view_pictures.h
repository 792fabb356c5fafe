#pragma once
// Pictures of the waveform and spectrum view: a capture put into the view and shown as
// the operator's switches show it, the waveform whole and zoomed, the amplitude spectrum
// on a linear and a logarithmic axis and the phase spectrum, with the cursor's read-out.

#include <functional>
#include <string>

class QWidget;

namespace qtui {
class Renderer;
}
namespace state {
struct State;
}
namespace ui {
class Ui;
}

namespace view_capture {

/// Writes each picture through `write`; false when one of them failed.
bool ViewPictures(ui::Ui& model, state::State& s, qtui::Renderer& renderer,
                  const std::function<bool(QWidget*, const std::string&)>& write);

}  // namespace view_capture
