/*
 * Turns ids, texts and pixel geometry into control and panel definitions, which are plain data
 * returned by value. The control builders go through Make for the common fields and then add what
 * their kind needs, such as a value, limits or ring items. Panel starts an empty definition with
 * its size, and that size has to be set before CornerButton can place a button from it. Row is the
 * one piece with running state: its x moves right with each control it places.
 */
#include "resources/panels/build.h"

namespace res::build {
namespace {

// Sets just the fields shared by the control kinds; anything else keeps its ControlDef default
// until the calling builder changes it.
ui::ControlDef Make(int id, ui::ControlKind kind, std::string label, int top, int left,
                    int width, int height, std::string callback) {
  ui::ControlDef c;
  c.id = id;
  c.kind = kind;
  c.label = std::move(label);
  c.top = top;
  c.left = left;
  c.width = width;
  c.height = height;
  c.callback = std::move(callback);
  return c;
}

// A positive width wins even if the text is longer; zero or less asks for a computed one.
// "Retrieve" with extra 24 needs 7 * 8 + 24 = 80 px. The length is counted in bytes, so multi-byte
// characters widen the result.
int TextFits(const std::string& text, int width, int extra) {
  const int need = kCharWidth * static_cast<int>(text.size()) + extra;
  return width > 0 ? width : need;
}

}  // namespace

ui::ControlDef Label(int id, std::string text, int top, int left, int width) {
  const int w = TextFits(text, width, 4);
  // The text is copied here because it serves twice, as label and as value; the move has to wait
  // until the next line.
  auto c = Make(id, ui::ControlKind::Label, text, top, left, w, kHeight, {});
  c.value = std::move(text);
  return c;
}

ui::ControlDef Int(int id, std::string label, int top, int left, int width, int value,
                   int min, int max, std::string callback) {
  auto c = Make(id, ui::ControlKind::Numeric, std::move(label), top, left, width, kHeight,
                std::move(callback));
  c.value = value;
  c.min = min;
  c.max = max;
  // Whole-number stepping: increment 1 and no decimals, in contrast to Real, which leaves limits
  // and increment at their defaults.
  c.increment = 1;
  c.precision = 0;
  return c;
}

ui::ControlDef Real(int id, std::string label, int top, int left, int width, double value,
                    int precision, std::string callback) {
  auto c = Make(id, ui::ControlKind::Numeric, std::move(label), top, left, width, kHeight,
                std::move(callback));
  c.value = value;
  c.precision = precision;
  return c;
}

ui::ControlDef Text(int id, std::string label, int top, int left, int width,
                    std::string value, std::string callback) {
  auto c = Make(id, ui::ControlKind::String, std::move(label), top, left, width, kHeight,
                std::move(callback));
  c.value = std::move(value);
  return c;
}

ui::ControlDef Ring(int id, std::string label, int top, int left, int width,
                    std::vector<ui::RingItem> items, std::string callback) {
  auto c = Make(id, ui::ControlKind::Ring, std::move(label), top, left, width, kHeight,
                std::move(callback));
  // The first item becomes the initial selection, by its value and not its index. This has to
  // happen before items is moved from; with an empty list the value keeps its default.
  if (!items.empty()) c.value = items.front().value;
  c.items = std::move(items);
  return c;
}

ui::ControlDef Button(int id, std::string label, int top, int left, int width,
                      std::string callback) {
  // The width is measured while label still holds its text; after the move below, its length could
  // no longer be relied on.
  const int w = TextFits(label, width, 24);
  return Make(id, ui::ControlKind::Button, std::move(label), top, left, w, 24,
              std::move(callback));
}

ui::ControlDef Check(int id, std::string label, int top, int left, int width, int value,
                     std::string callback) {
  const int w = TextFits(label, width, 24);
  auto c = Make(id, ui::ControlKind::ToggleButton, std::move(label), top, left, w, kHeight,
                std::move(callback));
  c.value = value;
  return c;
}

ui::ControlDef Switch(int id, std::string label, int top, int left, int width,
                      std::string off_text, std::string on_text, int value,
                      std::string callback) {
  // One width has to hold the label and both state texts, so the three lengths are summed before
  // any of the strings is moved. With "Value trigger", "Off" and "On" and no width given, 18
  // characters yield 7 * 18 + 60 = 186 px.
  const int texts = static_cast<int>(label.size() + off_text.size() + on_text.size());
  const int w = width > 0 ? width : kCharWidth * texts + 60;
  auto c = Make(id, ui::ControlKind::BinarySwitch, std::move(label), top, left, w, kHeight,
                std::move(callback));
  c.value = value;
  c.off_text = std::move(off_text);
  c.on_text = std::move(on_text);
  return c;
}

ui::ControlDef Led(int id, std::string label, int top, int left, int width) {
  // The extra space covers the lamp, which sits inside the geometry, plus 8 px: "Saving" gets 42 +
  // 26 = 68 px.
  const int w = TextFits(label, width, kLedBox + 8);
  auto c = Make(id, ui::ControlKind::Led, std::move(label), top, left, w, kHeight, {});
  c.value = 0;
  return c;
}

ui::ControlDef List(int id, std::string label, int top, int left, int width, int height,
                    std::string callback, bool check_mode) {
  auto c = Make(id, ui::ControlKind::ListBox, std::move(label), top, left, width, height,
                std::move(callback));
  c.check_mode = check_mode;
  return c;
}

ui::ControlDef TextBox(int id, std::string label, int top, int left, int width, int height,
                       std::string callback) {
  auto c = Make(id, ui::ControlKind::TextBox, std::move(label), top, left, width, height,
                std::move(callback));
  // Stores an empty text, so the box starts with a string value rather than a number.
  c.value = std::string();
  return c;
}

ui::ControlDef Graph(int id, std::string label, int top, int left, int width, int height,
                     std::string callback) {
  return Make(id, ui::ControlKind::Graph, std::move(label), top, left, width, height,
              std::move(callback));
}

ui::ControlDef Strip(int id, std::string label, int top, int left, int width, int height,
                     std::string callback) {
  auto c = Make(id, ui::ControlKind::StripChart, std::move(label), top, left, width, height,
                std::move(callback));
  c.trace_count = 8;
  c.points_per_screen = 51;
  return c;
}

ui::ControlDef Tab(int id, int top, int left, int width, int height) {
  return Make(id, ui::ControlKind::Tab, {}, top, left, width, height, {});
}

ui::ControlDef Timer(int id, double interval, bool enabled, std::string callback) {
  // A timer has nothing to show, so it gets a token 16 by 16 area at the origin and is hidden
  // below.
  auto c = Make(id, ui::ControlKind::Timer, {}, 0, 0, 16, 16, std::move(callback));
  c.visible = false;
  c.timer_interval = interval;
  c.timer_enabled = enabled;
  return c;
}

ui::ControlDef Frame(int id, std::string title, int top, int left, int width, int height) {
  return Make(id, ui::ControlKind::Picture, std::move(title), top, left, width, height, {});
}

ui::PanelDef Panel(int id, const char* name, const char* title, int width, int height) {
  ui::PanelDef p;
  p.id = id;
  p.name = name;
  p.title = title;
  p.width = width;
  p.height = height;
  return p;
}

void Append(ui::PanelDef& panel, std::vector<ui::ControlDef> controls, bool shown) {
  for (auto& c : controls) {
    // With shown true the flag is left alone, so a control already passed through Hidden stays
    // hidden.
    if (!shown) c.visible = false;
    panel.controls.push_back(std::move(c));
  }
}

ui::ControlDef CornerButton(int id, std::string label, const ui::PanelDef& panel, int slot,
                            std::string callback) {
  // Buttons are 24 px high and start 36 px above the panel's bottom, leaving 12 px below. Slots
  // step left by 90 + 12 = 102 px: in a panel 470 wide, slot 0 starts at 368 and slot 1 at 266.
  constexpr int kW = 90;
  return Button(id, std::move(label), panel.height - 36,
                panel.width - kMargin - kW - slot * (kW + kSpacing), kW, std::move(callback));
}

ui::PanelDef TextPanel(int id, const char* name, const char* title, const char* caption,
                       int text_id, int ok_id) {
  auto p = Panel(id, name, title, 440, 280);
  // The box starts at 30, below its caption strip, and ends at 230, which clears the button row
  // starting at 244.
  auto text = TextBox(text_id, caption, kMargin + kCaptionHeight, kMargin, p.width - 2 * kMargin,
                      200);
  text.indicator = true;
  p.controls = {text, CornerButton(ok_id, "OK", p, 0, "cbOK")};
  return p;
}

// The number indexes the table directly, so g must lie in 0 to 3. The returned pointer refers to a
// string literal and must not be freed.
const char* GroupName(int g) {
  static const char* const kNames[] = {"Group A", "Group B", "Group C", "Group D"};
  return kNames[g];
}

std::vector<ui::RingItem> Items(std::initializer_list<const char*> labels) {
  std::vector<ui::RingItem> out;
  int v = 0;
  // Values count up with the position, so a ring item's value equals its index in the list.
  for (const char* l : labels) out.push_back({l, v++});
  return out;
}

std::vector<ui::RingItem> Items(std::initializer_list<std::pair<const char*, int>> items) {
  std::vector<ui::RingItem> out;
  // Values are taken as given, in list order, with no check for duplicates.
  for (const auto& [l, v] : items) out.push_back({l, v});
  return out;
}

// Overwrites the top and left that the control came with, which is why callers can pass 0 for
// both. From x = 12, a 116 px label moves x to 140; a 60 px numeric "FROM" then needs 34 px of
// caption, so its box starts at 174 and x becomes 246. Controls must be passed in left-to-right
// order, and hidden ones take up their space too.
ui::ControlDef Row::operator()(ui::ControlDef c) {
  c.top = top;
  c.left = x + (CaptionLeft(c.kind) ? CaptionWidth(c.label) : 0);
  x = c.left + c.width + kSpacing;
  return c;
}

}  // namespace res::build
