// Control values and attributes.
#include <algorithm>

#include "shell/ui/model.h"

namespace ui {

namespace {

// Decides whether a control of kind k has attribute a. SetAttrLocked and GetAttrLocked both ask
// here first, so a refused pair gives kErrBadAttribute on reads and writes alike. An attribute
// added to the enum needs a case here, or it falls through to the final false for every kind.
bool Applies(ControlKind k, Attr a) {
  using K = ControlKind;
  switch (a) {
    case Attr::Dimmed: case Attr::Visible: case Attr::Label: case Attr::Tooltip:
    case Attr::Top: case Attr::Left: case Attr::Width: case Attr::Height:
    case Attr::FrameColour: case Attr::TextColour:
      return true;
    case Attr::OnColour:
      return k == K::Led || k == K::BinarySwitch || k == K::ToggleButton;
    case Attr::Min: case Attr::Max: case Attr::Increment: case Attr::Precision:
      return k == K::Numeric;
    case Attr::Indicator:
      return k != K::Timer;
    case Attr::TimerInterval: case Attr::TimerEnabled:
      return k == K::Timer;
    case Attr::CheckMode: case Attr::TabStops:
      return k == K::ListBox;
    case Attr::XLabel: case Attr::YLabel:
      return k == K::Graph || k == K::StripChart;
    case Attr::PointsPerScreen: case Attr::TraceCount:
      return k == K::StripChart;
    case Attr::YLogScale:
      return k == K::Graph;
    case Attr::MaxLines:
      return k == K::TextBox;
  }
  return false;
}

// Drops the oldest points, at the front, until each trace fits the history limit. PlotStrip
// removes at most one point per point added, so it could not shorten a trace that is already too
// long.
void TrimTraces(CtrlState& c) {
  for (auto& t : c.traces)
    while (t.size() > StripHistory(c)) t.pop_front();
}

// Shared by Min, Max and Increment. The new limit goes through ConvertLike against the current
// value first, and a failure there leaves the old limit in place.
int SetLimit(CtrlState& c, std::optional<Value>& limit, const Value& v) {
  Value converted;
  if (int rc = ConvertLike(c.value, v, &converted); rc < 0) return rc;
  limit = converted;
  // The test compares addresses, so `limit` must refer to a field of `c` itself, not to a copy. A
  // new increment does not bound the value, so nothing is stored again for it.
  if (&limit != &c.increment) StoreValue(c, c.value);  // re-clamp to the new range
  return kOk;
}

// The caller holds the model lock. The first switch takes the attributes that need the raw Value
// (texts, limits, the interval); the second takes those that fit one integer conversion.
int SetAttrLocked(CtrlState& c, Attr attr, const Value& v, base::Clock::TimePoint now) {
  if (!Applies(c.kind, attr)) return kErrBadAttribute;
  switch (attr) {
    case Attr::Label: case Attr::Tooltip: case Attr::TabStops:
    case Attr::XLabel: case Attr::YLabel: {
      const std::string* s = std::get_if<std::string>(&v);
      // Text attributes accept only a string; a number is refused, not formatted.
      if (s == nullptr) return kErrBadValue;
      std::string& field = attr == Attr::Label     ? c.label
                           : attr == Attr::Tooltip ? c.tooltip
                           : attr == Attr::TabStops ? c.tab_stops
                           : attr == Attr::XLabel  ? c.x_label
                                                   : c.y_label;
      field = *s;
      return kOk;
    }
    case Attr::Min: return SetLimit(c, c.min, v);
    case Attr::Max: return SetLimit(c, c.max, v);
    case Attr::Increment: return SetLimit(c, c.increment, v);
    case Attr::TimerInterval: {
      double d = 0;
      // Written as !(d > 0) so that NaN is refused along with zero and negative intervals.
      if (ToDouble(v, &d) < 0 || !(d > 0)) return kErrBadValue;
      // A positive interval below the minimum is raised, not refused, so reading the attribute
      // back can give a larger number than was set.
      c.timer_interval = std::max(d, kMinTimerInterval);
      // The countdown starts over, so the new interval holds from now on and not only after a tick
      // planned under the old one.
      c.next_tick = now + Seconds(c.timer_interval);
      return kOk;
    }
    default:
      break;
  }
  // Flags and numbers share this conversion; for a flag, anything but 0 means on. A failed
  // conversion returns before the control is touched.
  int i = 0;
  if (ToInt(v, &i) < 0) return kErrBadValue;
  switch (attr) {
    case Attr::Dimmed: c.dimmed = i != 0; break;
    case Attr::Visible: c.visible = i != 0; break;
    case Attr::Top: c.top = i; break;
    case Attr::Left: c.left = i; break;
    case Attr::Width: c.width = i; break;
    case Attr::Height: c.height = i; break;
    case Attr::FrameColour: c.frame_colour = i; break;
    case Attr::TextColour: c.text_colour = i; break;
    case Attr::OnColour: c.on_colour = i; break;
    case Attr::Precision:
      if (i < 0 || i > 15) return kErrBadValue;
      c.precision = i;
      break;
    case Attr::Indicator: c.indicator = i != 0; break;
    case Attr::YLogScale: c.y_log = i != 0; break;
    case Attr::TimerEnabled:
      // Only a change from off to on starts the countdown, so this test must come before the
      // assignment below. With a 2 s interval, enabling at 10 s plans a tick for 12 s; enabling
      // again at 11 s leaves it at 12 s.
      if ((i != 0) && !c.timer_enabled) c.next_tick = now + Seconds(c.timer_interval);
      c.timer_enabled = i != 0;
      break;
    case Attr::CheckMode:
      c.check_mode = i != 0;
      // Ticks do not outlive check mode: switching it off and on again starts with no item
      // checked.
      if (!c.check_mode)
        for (ListItem& item : c.items) item.checked = false;
      break;
    case Attr::PointsPerScreen:
      if (i < 1) return kErrBadValue;
      c.points_per_screen = i;
      // Trimming follows the assignment so that the history limit is taken with the new screen
      // width already stored.
      TrimTraces(c);
      break;
    case Attr::TraceCount:
      // Zero must be refused because PlotStrip takes a remainder by the number of traces.
      if (i < 1 || i > 64) return kErrBadValue;
      // Every trace is replaced by an empty one, so the points are lost even when the count stays
      // the same.
      c.traces.assign(static_cast<size_t>(i), {});
      break;
    case Attr::MaxLines:
      if (i < 0) return kErrBadValue;
      c.max_lines = i;
      TrimLines(c);
      break;
    default:
      return kErrBadAttribute;
  }
  return kOk;
}

// Reads what SetAttrLocked stores, with flags given back as 0 or 1. The switch has no default: an
// attribute that passes Applies but lacks a case here would return kOk with *v unwritten.
int GetAttrLocked(const CtrlState& c, Attr attr, Value* v) {
  if (!Applies(c.kind, attr)) return kErrBadAttribute;
  // A limit that was never set gives the same error as an attribute the kind lacks, and *v stays
  // as it was.
  auto opt = [&](const std::optional<Value>& o) {
    if (!o) return kErrBadAttribute;
    *v = *o;
    return kOk;
  };
  switch (attr) {
    case Attr::Dimmed: *v = c.dimmed ? 1 : 0; break;
    case Attr::Visible: *v = c.visible ? 1 : 0; break;
    case Attr::Label: *v = c.label; break;
    case Attr::Tooltip: *v = c.tooltip; break;
    case Attr::Top: *v = c.top; break;
    case Attr::Left: *v = c.left; break;
    case Attr::Width: *v = c.width; break;
    case Attr::Height: *v = c.height; break;
    case Attr::FrameColour: *v = c.frame_colour; break;
    case Attr::TextColour: *v = c.text_colour; break;
    case Attr::OnColour: *v = c.on_colour; break;
    case Attr::Min: return opt(c.min);
    case Attr::Max: return opt(c.max);
    case Attr::Increment: return opt(c.increment);
    case Attr::Precision: *v = c.precision; break;
    case Attr::Indicator: *v = c.indicator ? 1 : 0; break;
    case Attr::TimerInterval: *v = c.timer_interval; break;
    case Attr::TimerEnabled: *v = c.timer_enabled ? 1 : 0; break;
    case Attr::CheckMode: *v = c.check_mode ? 1 : 0; break;
    case Attr::TabStops: *v = c.tab_stops; break;
    case Attr::XLabel: *v = c.x_label; break;
    case Attr::YLabel: *v = c.y_label; break;
    case Attr::PointsPerScreen: *v = c.points_per_screen; break;
    case Attr::TraceCount: *v = static_cast<int>(c.traces.size()); break;
    case Attr::MaxLines: *v = c.max_lines; break;
    case Attr::YLogScale: *v = c.y_log ? 1 : 0; break;
  }
  return kOk;
}

// What counts as the value depends on the kind: the active item's value for a list box, the joined
// lines for a text box, the stored value for the rest. The caller holds the lock.
int GetValueLocked(const CtrlState& c, Value* v) {
  switch (c.kind) {
    case ControlKind::ListBox:
      // A negative index means no item is active; this check must stay ahead of the indexing
      // below.
      if (c.active_index < 0) return kErrBadIndex;
      *v = c.items[c.active_index].value;
      return kOk;
    case ControlKind::Ring:
      if (c.active_index < 0) return kErrBadIndex;
      *v = c.value;
      return kOk;
    case ControlKind::TextBox:
      *v = JoinLines(c.lines);
      return kOk;
    case ControlKind::Graph: case ControlKind::StripChart: case ControlKind::Timer:
    case ControlKind::Tab: case ControlKind::Picture:
      return kErrBadAttribute;
    default:
      *v = c.value;
      return kOk;
  }
}

}  // namespace

// The inner block releases the lock before NotifyControl runs, and an error returns before it, so
// a refused value causes no notification.
int Ui::SetValue(int panel, int control, const Value& v) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = impl_->Find(panel, control, &c); rc < 0) return rc;
    if (int rc = StoreValue(*c, v); rc < 0) return rc;
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::GetValue(int panel, int control, Value* v) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = impl_->Find(panel, control, &c); rc < 0) return rc;
  return GetValueLocked(*c, v);
}

// When GetValue fails, *v is not written; GetI relies on that to keep its fallback.
int Ui::GetInt(int panel, int control, int* v) const {
  Value value;
  if (int rc = GetValue(panel, control, &value); rc < 0) return rc;
  return ToInt(value, v);
}

int Ui::GetDouble(int panel, int control, double* v) const {
  Value value;
  if (int rc = GetValue(panel, control, &value); rc < 0) return rc;
  return ToDouble(value, v);
}

// Succeeds only if the value holds a string; a numeric control gives kErrBadValue.
int Ui::GetString(int panel, int control, std::string* v) const {
  Value value;
  if (int rc = GetValue(panel, control, &value); rc < 0) return rc;
  const std::string* s = std::get_if<std::string>(&value);
  if (s == nullptr) return kErrBadValue;
  *v = *s;
  return kOk;
}

int Ui::SetAttr(int panel, int control, Attr attr, const Value& v) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = impl_->Find(panel, control, &c); rc < 0) return rc;
    // The time is handed in because enabling a timer or changing its interval plans the next tick
    // from it.
    if (int rc = SetAttrLocked(*c, attr, v, impl_->clock.Now()); rc < 0) return rc;
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::GetAttr(int panel, int control, Attr attr, Value* v) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = impl_->Find(panel, control, &c); rc < 0) return rc;
  return GetAttrLocked(*c, attr, v);
}

int Ui::SetAttrOnList(int panel, const std::vector<int>& controls, Attr attr, const Value& v) {
  // Every control is tried; the first failure is reported.
  int result = kOk;
  // Each control goes through SetAttr, with its own lock and notification, so another thread can
  // see the list partly changed. If the second and fourth of four controls fail, the first and
  // third are still set and the second's error is returned. An empty list gives kOk.
  for (int control : controls) {
    int rc = SetAttr(panel, control, attr, v);
    if (rc < 0 && result == kOk) result = rc;
  }
  return result;
}

}  // namespace ui
