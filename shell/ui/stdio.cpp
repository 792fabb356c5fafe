// The diagnostic standard-output window: a bounded list of lines.
#include "shell/ui/model.h"

namespace ui {

// Keeps the lines and settings of the diagnostic output window. Printed text is cut at line feeds,
// and `last_open` carries an unfinished line over to the next print. Each call changes the state
// under the lock and notifies once the lock is gone.
void Ui::SetStdioVisible(bool visible) {
  {
    auto lock = impl_->Locked();
    impl_->stdio.visible = visible;
  }
  impl_->NotifyStdio();
}

void Ui::ConfigureStdio(int max_lines, bool bring_to_front, bool line_numbers, int left,
                        int top) {
  {
    auto lock = impl_->Locked();
    StdioState& s = impl_->stdio;
    s.max_lines = max_lines < 0 ? 0 : max_lines;
    s.bring_to_front = bring_to_front;
    s.line_numbers = line_numbers;
    s.left = left;
    s.top = top;
    TrimLines(s.lines, s.max_lines);
  }
  impl_->NotifyStdio();
}

void Ui::StdioPrint(const std::string& text) {
  if (text.empty()) return;
  {
    auto lock = impl_->Locked();
    StdioState& s = impl_->stdio;
    // Text without a line feed continues the last line, as a terminal shows it.
    size_t start = 0;
    // Printing "ab\ncd" stores "ab" and an open "cd"; a following "e\n" makes that "cde" and
    // closes it.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      const bool closed = end != std::string::npos;
      if (!closed) end = text.size();
      // An empty piece counts only when a line feed ends it, so the end of "ab\n" adds no blank
      // line.
      if (end > start || closed) {
        if (s.last_open) s.lines.back().append(text, start, end - start);
        else s.lines.emplace_back(text, start, end - start);
        s.last_open = !closed;
      }
      if (!closed) break;
      start = end + 1;
    }
    TrimLines(s.lines, s.max_lines);
    // The next print would otherwise call back() on an empty list.
    if (s.lines.empty()) s.last_open = false;
  }
  impl_->NotifyStdio();
}

void Ui::StdioClear() {
  {
    auto lock = impl_->Locked();
    impl_->stdio.lines.clear();
    impl_->stdio.last_open = false;
  }
  impl_->NotifyStdio();
}

}  // namespace ui
