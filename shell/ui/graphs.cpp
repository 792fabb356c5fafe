// Graphs (X-Y and Y plots) and strip charts (bounded scrolling traces).
#include <algorithm>
#include <cmath>

#include "shell/ui/model.h"

namespace ui {

namespace {

template <class C>
int FindGraph(const Ui::Impl& impl, int panel, int control, C** out) {
  return impl.FindOf(panel, control, {ControlKind::Graph}, out);
}

template <class C>
int FindStrip(const Ui::Impl& impl, int panel, int control, C** out) {
  return impl.FindOf(panel, control, {ControlKind::StripChart}, out);
}

}  // namespace

int Ui::PlotXY(int panel, int control, const std::vector<double>& x,
               const std::vector<double>& y, int colour, PlotStyle style) {
  // An empty x stands for a plot of y alone, which is how PlotY calls this; otherwise both must
  // have the same length.
  if (!x.empty() && x.size() != y.size()) return kErrBadValue;
  int handle = 0;
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindGraph(*impl_, panel, control, &c); rc < 0) return rc;
    // DeletePlots does not turn this counter back, so the handle of a deleted plot does not pass
    // to a later one.
    handle = c->next_plot++;
    c->plots.push_back(Plot{handle, x, y, colour, style});
  }
  impl_->NotifyControl(panel, control);
  return handle;
}

int Ui::PlotY(int panel, int control, const std::vector<double>& y, int colour,
              PlotStyle style) {
  return PlotXY(panel, control, {}, y, colour, style);
}

int Ui::DeletePlots(int panel, int control, int plot) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindGraph(*impl_, panel, control, &c); rc < 0) return rc;
    // -1 clears the graph and succeeds even if it was empty, while an unknown handle gives
    // kErrBadIndex without a notification.
    if (plot == -1) {
      c->plots.clear();
    } else if (std::erase_if(c->plots, [&](const Plot& p) { return p.handle == plot; }) == 0) {
      return kErrBadIndex;
    }
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::SetAxisScaling(int panel, int control, bool x_axis, bool autoscale, double min,
                       double max) {
  // Fixed limits must be finite and in rising order; equal limits are refused. With autoscale on,
  // min and max are ignored.
  if (!autoscale && !(std::isfinite(min) && std::isfinite(max) && min < max))
    return kErrBadValue;
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = impl_->FindOf(panel, control, {ControlKind::Graph, ControlKind::StripChart}, &c);
        rc < 0)
      return rc;
    AxisState& axis = x_axis ? c->x_axis : c->y_axis;
    axis.autoscale = autoscale;
    // Switching to autoscale leaves the last fixed limits stored.
    if (!autoscale) {
      axis.min = min;
      axis.max = max;
    }
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::PlotStrip(int panel, int control, const std::vector<double>& values) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindStrip(*impl_, panel, control, &c); rc < 0) return rc;
    const size_t traces = c->traces.size();
    // The values must fill whole rows, one per trace; anything else is refused before a point is
    // stored, so the traces stay in step.
    if (values.empty() || values.size() % traces != 0) return kErrBadValue;
    const size_t keep = StripHistory(*c);
    for (size_t i = 0; i < values.size(); ++i) {
      // Values are interleaved: with two traces, {1, 2, 3, 4} adds 1 and 3 to the first and 2 and
      // 4 to the second.
      auto& trace = c->traces[i % traces];
      trace.push_back(values[i]);
      // One removal per added point is enough, since SetAttr trims the traces when the screen
      // width changes.
      if (trace.size() > keep) trace.pop_front();
    }
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::ClearStrip(int panel, int control) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindStrip(*impl_, panel, control, &c); rc < 0) return rc;
    // Empties the traces but keeps their number, so the next PlotStrip needs rows of the same
    // width.
    for (auto& trace : c->traces) trace.clear();
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

}  // namespace ui
