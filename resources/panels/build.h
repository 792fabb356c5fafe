#pragma once
// Compact builders for the panel definitions.
//
// Geometry rules shared with the front ends and the layout tests:
//  - Numeric, String and Ring controls: top/left/width/height is the input box; the
//    label is drawn left of it, right-aligned, ending kCaptionGap px before `left`.
//  - ListBox, TextBox, Graph, StripChart and Tab: the label is drawn in a strip of
//    kCaptionHeight px directly above the box.
//  - Label, Button, ToggleButton (a check box with its text), BinarySwitch, Led and
//    Picture: the text is drawn inside the geometry.
//  - Texts are sized at kCharWidth px per character.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/ui/ui.h"

namespace res::build {

inline constexpr int kCharWidth = 7;
inline constexpr int kCaptionGap = 6;
inline constexpr int kCaptionHeight = 18;
inline constexpr int kMargin = 12;
inline constexpr int kRow = 28;       // vertical pitch of one input row
inline constexpr int kHeight = 20;    // height of a one-line control
inline constexpr int kLedBox = 18;    // lamp diameter inside an LED's geometry
inline constexpr int kTextLine = 16;  // line pitch of a text box's fixed-width text
inline constexpr int kTextPad = 6;    // a text box's frame and margin, top and bottom each

/// Height of a text box that shows `lines` lines at once.
constexpr int TextBoxHeight(int lines) { return lines * kTextLine + 2 * kTextPad; }

/// The kinds whose label is drawn left of the box, and those with a caption strip above.
constexpr bool CaptionLeft(ui::ControlKind k) {
  return k == ui::ControlKind::Numeric || k == ui::ControlKind::String ||
         k == ui::ControlKind::Ring;
}
constexpr bool CaptionAbove(ui::ControlKind k) {
  return k == ui::ControlKind::ListBox || k == ui::ControlKind::TextBox ||
         k == ui::ControlKind::Graph || k == ui::ControlKind::StripChart ||
         k == ui::ControlKind::Tab;
}

/// Pixels a caption of `text` takes, its gap included.
constexpr int CaptionWidth(std::string_view text) {
  return text.empty() ? 0 : kCharWidth * static_cast<int>(text.size()) + kCaptionGap;
}

ui::ControlDef Label(int id, std::string text, int top, int left, int width = 0);
ui::ControlDef Int(int id, std::string label, int top, int left, int width, int value,
                   int min, int max, std::string callback = {});
ui::ControlDef Real(int id, std::string label, int top, int left, int width, double value,
                    int precision, std::string callback = {});
ui::ControlDef Text(int id, std::string label, int top, int left, int width,
                    std::string value, std::string callback = {});
ui::ControlDef Ring(int id, std::string label, int top, int left, int width,
                    std::vector<ui::RingItem> items, std::string callback = {});
ui::ControlDef Button(int id, std::string label, int top, int left, int width,
                      std::string callback);
ui::ControlDef Check(int id, std::string label, int top, int left, int width, int value,
                     std::string callback = {});
ui::ControlDef Switch(int id, std::string label, int top, int left, int width,
                      std::string off_text, std::string on_text, int value,
                      std::string callback = {});
ui::ControlDef Led(int id, std::string label, int top, int left, int width = 0);
ui::ControlDef List(int id, std::string label, int top, int left, int width, int height,
                    std::string callback = {}, bool check_mode = false);
ui::ControlDef TextBox(int id, std::string label, int top, int left, int width, int height,
                       std::string callback = {});
ui::ControlDef Graph(int id, std::string label, int top, int left, int width, int height,
                     std::string callback = {});
ui::ControlDef Strip(int id, std::string label, int top, int left, int width, int height,
                     std::string callback = {});
ui::ControlDef Tab(int id, int top, int left, int width, int height);
ui::ControlDef Timer(int id, double interval, bool enabled, std::string callback);
/// A frame drawn behind a group of controls; its label is the group title.
ui::ControlDef Frame(int id, std::string title, int top, int left, int width, int height);

/// Appends `controls` to `panel`; with `shown` false they start hidden (the rows and
/// groups only the larger models have).
void Append(ui::PanelDef& panel, std::vector<ui::ControlDef> controls, bool shown = true);

/// An empty panel definition.
ui::PanelDef Panel(int id, const char* name, const char* title, int width, int height);

/// A button in the bottom row of `panel`; slot 0 is the rightmost.
ui::ControlDef CornerButton(int id, std::string label, const ui::PanelDef& panel, int slot,
                            std::string callback);

/// A panel holding one read-only text box and an OK button.
ui::PanelDef TextPanel(int id, const char* name, const char* title, const char* caption,
                       int text_id, int ok_id);

/// "Group A" .. "Group D" for g = 0..3.
const char* GroupName(int g);

/// Ring items from labels with values 0, 1, 2, ...
std::vector<ui::RingItem> Items(std::initializer_list<const char*> labels);
/// Ring items from (label, value) pairs.
std::vector<ui::RingItem> Items(std::initializer_list<std::pair<const char*, int>> items);

/// Places controls left to right on one row: a captioned control (Numeric, String,
/// Ring) starts its box after its caption; every control is followed by kSpacing.
struct Row {
  int top;
  int x;
  ui::ControlDef operator()(ui::ControlDef c);
  Row& Skip(int px) {
    x += px;
    return *this;
  }
};
inline constexpr int kSpacing = 12;

inline ui::ControlDef Hidden(ui::ControlDef c) {
  c.visible = false;
  return c;
}
inline ui::ControlDef Dimmed(ui::ControlDef c) {
  c.dimmed = true;
  return c;
}
inline ui::ControlDef Indicator(ui::ControlDef c) {
  c.indicator = true;
  return c;
}

}  // namespace res::build
