/*
 * Converts, compares and limits the int, double or string held in a Value, and stores it in a
 * control by the rules of its kind. StoreValue ties the parts together: lists turn the value into
 * an item position, text boxes split it into lines, and the simple kinds pass it through
 * ConvertLike before it is limited to a range or to 0 and 1. Nothing here takes a lock or notifies
 * a front end, so callers do both around these functions.
 */
#include <cmath>
#include <limits>

#include "shell/ui/model.h"

namespace ui {

const char* EventName(Event e) {
  switch (e) {
    case Event::Commit: return "Commit";
    case Event::ValueChanged: return "ValueChanged";
    case Event::LeftClick: return "LeftClick";
    case Event::LeftDoubleClick: return "LeftDoubleClick";
    case Event::RightClick: return "RightClick";
    case Event::RightDoubleClick: return "RightDoubleClick";
    case Event::KeyPress: return "KeyPress";
    case Event::Close: return "Close";
    case Event::TimerTick: return "TimerTick";
    case Event::GotFocus: return "GotFocus";
    case Event::LostFocus: return "LostFocus";
    case Event::Discard: return "Discard";
  }
  // Reached by an Event with no case above; leaving out a default lets compilers warn about a new
  // one.
  return "?";
}

// Doubles round half away from zero, so 2.5 gives 3 and -2.5 gives -3. On failure *out is
// untouched, and callers can preset a fallback.
int ToInt(const Value& v, int* out) {
  if (const int* i = std::get_if<int>(&v)) {
    *out = *i;
    return kOk;
  }
  if (const double* d = std::get_if<double>(&v)) {
    // Out-of-range and NaN doubles would be undefined as int.
    if (!std::isfinite(*d) || *d >= 2147483647.5 || *d < -2147483648.5) return kErrBadValue;
    *out = static_cast<int>(std::lround(*d));
    return kOk;
  }
  return kErrBadValue;
}

// NaN and infinity pass through here; ConvertLike does its own NaN check.
int ToDouble(const Value& v, double* out) {
  if (const int* i = std::get_if<int>(&v)) {
    *out = *i;
    return kOk;
  }
  if (const double* d = std::get_if<double>(&v)) {
    *out = *d;
    return kOk;
  }
  return kErrBadValue;
}

// Gives v the type that like holds: 2.6 like an int becomes 3, and 2 like a double becomes 2.0.
// Strings convert only to strings.
int ConvertLike(const Value& like, const Value& v, Value* out) {
  if (std::holds_alternative<std::string>(like) || std::holds_alternative<std::string>(v)) {
    if (like.index() != v.index()) return kErrBadValue;
    *out = v;
    return kOk;
  }
  if (std::holds_alternative<int>(like)) {
    int i = 0;
    if (int rc = ToInt(v, &i); rc < 0) return rc;
    *out = i;
    return kOk;
  }
  double d = 0;
  // Cannot fail, because strings were dealt with above.
  ToDouble(v, &d);
  if (std::isnan(d)) return kErrBadValue;
  *out = d;
  return kOk;
}

// An int and a double match by number, so 2 equals 2.0; a string never equals a number.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() == b.index()) return a == b;
  double x = 0, y = 0;
  return ToDouble(a, &x) == kOk && ToDouble(b, &y) == kOk && x == y;
}

// Returns the bound itself, in the bound's own type: 12 with a max of 10.0 gives the double 10.0.
// Strings come back unchanged.
Value Clamp(const Value& v, const std::optional<Value>& min, const std::optional<Value>& max) {
  double d = 0;
  if (ToDouble(v, &d) < 0) return v;
  double lo = 0, hi = 0;
  if (min && ToDouble(*min, &lo) == kOk && d < lo) return *min;
  if (max && ToDouble(*max, &hi) == kOk && d > hi) return *max;
  return v;
}

// The first match wins when items share a value.
int IndexOfItem(const std::vector<ListItem>& items, const Value& v) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameValue(items[i].value, v)) return static_cast<int>(i);
  return -1;
}

bool ItemInRange(const CtrlState& c, int index) {
  return index >= 0 && index < static_cast<int>(c.items.size());
}

// A Ring also copies the item's value into c.value, while a ListBox keeps only the index. A
// negative index clears the selection and leaves c.value alone.
void SelectItem(CtrlState& c, int index) {
  c.active_index = index;
  if (c.kind == ControlKind::Ring && index >= 0) c.value = c.items[index].value;
}

// Errors are returned before anything in the control is changed.
int StoreValue(CtrlState& c, const Value& v) {
  switch (c.kind) {
    case ControlKind::Ring:
    case ControlKind::ListBox: {
      const int index = IndexOfItem(c.items, v);
      if (index < 0) return kErrBadValue;
      SelectItem(c, index);
      return kOk;
    }
    case ControlKind::TextBox: {
      const std::string* text = std::get_if<std::string>(&v);
      if (text == nullptr) return kErrBadValue;
      std::vector<std::string> lines = SplitLines(*text);
      c.lines.assign(lines.begin(), lines.end());
      // Over the limit, the oldest lines at the front go, so the end of the text is kept.
      TrimLines(c.lines, c.max_lines);
      NoteWholeText(c);
      return kOk;
    }
    case ControlKind::Graph:
    case ControlKind::StripChart:
    case ControlKind::Timer:
    case ControlKind::Tab:
    case ControlKind::Picture:
      return kErrBadAttribute;
    default:
      break;
  }
  // Converted into a local, so a failure cannot damage c.value.
  Value converted;
  if (int rc = ConvertLike(c.value, v, &converted); rc < 0) return rc;
  switch (c.kind) {
    case ControlKind::ToggleButton:
    case ControlKind::BinarySwitch:
    case ControlKind::Led: {
      double d = 0;
      if (ToDouble(converted, &d) == kOk) {
        Value one = 1;
        // Any nonzero number becomes 1 in the control's own type: 5 stored in a Led holding 0.0
        // gives 1.0.
        ConvertLike(c.value, d != 0 ? one : Value(0), &converted);
      }
      break;
    }
    case ControlKind::Numeric: {
      Value clamped = Clamp(converted, c.min, c.max);
      // A clamped value may have the bound's type, so it is converted back to the control's.
      ConvertLike(c.value, clamped, &converted);
      break;
    }
    default:
      break;
  }
  c.value = std::move(converted);
  return kOk;
}

std::string JoinLines(const std::deque<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// A final newline ends the last line and does not start another: "a\n\nb\n" gives "a", "" and "b".
// Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void TrimLines(std::deque<std::string>& lines, int max_lines) {
  // Zero or less means no limit.
  if (max_lines <= 0) return;
  while (lines.size() > static_cast<size_t>(max_lines)) lines.pop_front();
}

}  // namespace ui
