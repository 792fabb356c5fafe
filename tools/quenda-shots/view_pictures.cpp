#include "tools/quenda-shots/view_pictures.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "resources/quenda_uir.h"
#include "shell/qt/graph_widget.h"
#include "shell/qt/renderer.h"
#include "tools/quenda-shots/view_capture.h"

namespace view_capture {
namespace {

namespace v = res::view;

void Settle(qtui::Renderer& r) {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    r.Flush();
  }
}

QRectF Area(const qtui::GraphWidget& g) { return qtui::PlotArea(g.fontMetrics(), g.rect(), true); }

/// Zooms the X axis to the `share` of it that starts at its fraction `from`.
void ZoomX(qtui::GraphWidget& g, double from, double share) {
  const QRectF a = Area(g);
  g.ZoomAt(QPointF(a.left() + from * a.width(), a.center().y()), share, 1);
}

/// The cursor over the point nearest to (x, y), as the mouse puts it there.
void Hover(qtui::GraphWidget& g, double x, double y) {
  const qtui::AxisSpan sx = g.ShownX(), sy = g.ShownY();
  qtui::ValueRange rx, ry;
  rx.lo = sx.lo;
  rx.hi = sx.hi;
  ry.lo = sy.lo;
  ry.hi = sy.hi;
  const QPointF at = qtui::MapToArea(Area(g), rx, ry, x, y);
  QMouseEvent move(QEvent::MouseMove, at, g.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&g, &move);
}

}  // namespace

bool ViewPictures(ui::Ui& model, state::State& s, qtui::Renderer& renderer,
                  const std::function<bool(QWidget*, const std::string&)>& write) {
  const int view = s.panels.panelView;
  Put(model, s);
  auto* graph = dynamic_cast<qtui::GraphWidget*>(renderer.ControlWidget(view, v::kGraph));
  auto* phase = dynamic_cast<qtui::GraphWidget*>(renderer.ControlWidget(view, v::kPhaseGraph));
  if (!graph || !phase) return false;
  auto shot = [&](Shown shown, const std::string& name, const std::function<void()>& look) {
    if (Show(model, s, shown) != 0) return false;
    Settle(renderer);
    QWidget* window = renderer.Window(view);
    window->resize(window->sizeHint());  // the whole panel, larger than the offscreen screen
    Settle(renderer);
    if (look) look();
    Settle(renderer);
    const bool done = write(renderer.Window(view), name);
    for (qtui::GraphWidget* g : {graph, phase}) {  // the mouse leaves for the next picture
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(g, &leave);
      g->ResetView();
    }
    return done;
  };
  bool ok = shot({}, "view-waveform", {});
  ok = shot({}, "view-waveform-zoomed", [&] {
         ZoomX(*graph, 0.25, 0.2);  // two periods from 10 ms after the window's start
         Hover(*graph, 0.0, 0.0);
       }) && ok;
  ok = shot({.spectrum = true}, "view-amplitude", {}) && ok;
  // The lines up to 1 kHz, the cursor on the fifth harmonic.
  ok = shot({.spectrum = true}, "view-amplitude-zoomed", [&] {
         ZoomX(*graph, 0, 0.2);
         Hover(*graph, 250, 10);
       }) && ok;
  ok = shot({.spectrum = true, .log = true}, "view-amplitude-log", {}) && ok;
  ok = shot({.spectrum = true, .phase = true}, "view-phase", [&] {
         ZoomX(*phase, 0, 0.2);
         Hover(*phase, 350, 0);
       }) && ok;
  model.HidePanel(view);
  Settle(renderer);
  return ok;
}

}  // namespace view_capture
