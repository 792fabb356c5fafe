// Text boxes: line oriented, oldest lines trimmed beyond MaxLines.
#include "shell/ui/model.h"

#include <algorithm>

namespace ui {

namespace {

// One template serves const and non-const callers: FindOf hands back a pointer of whichever
// constness C has. A control of another kind gives kErrBadAttribute. Call with the model locked,
// and keep the lock as long as the pointer is used.
template <class C>
int FindText(const Ui::Impl& impl, int panel, int control, C** out) {
  return impl.FindOf(panel, control, {ControlKind::TextBox}, out);
}

// Stricter than PutLine's check: an index equal to the line count names no line, though it is a
// valid place to insert.
bool LineInRange(const CtrlState& c, int index) {
  return index >= 0 && index < static_cast<int>(c.lines.size());
}

// Takes the line over: a table fed once per reading must not copy each row again.
int PutLine(CtrlState& c, int index, std::string&& line) {
  const int count = static_cast<int>(c.lines.size());
  if (index == -1) index = count;
  if (index < 0 || index > count) return kErrBadIndex;
  // A line feed inside the text starts further lines: the box stays line oriented.
  if (line.find('\n') == std::string::npos) {
    // The journal copies the text, so the edit must be noted before the move below empties `line`.
    NoteTextEdit(c, index, 0, {&line, 1});
    if (index == count) c.lines.push_back(std::move(line));
    else c.lines.insert(c.lines.begin() + index, std::move(line));
  } else {
    std::vector<std::string> parts = SplitLines(line);
    // One edit covers all the parts: "a\nb" put in at 3 is noted as two lines inserted at 3.
    NoteTextEdit(c, index, 0, parts);
    c.lines.insert(c.lines.begin() + index, std::make_move_iterator(parts.begin()),
                   std::make_move_iterator(parts.end()));
  }
  // Trimming comes after the insert and is noted as its own edit, so one insert into a full box
  // steps the revision twice. A line put at index 0 of a full box is itself trimmed away.
  TrimLines(c);
  return kOk;
}

}  // namespace

// Records the change only; the caller must make the same change to `lines` under the same lock, or
// copies that replay the edits drift from the box.
void NoteTextEdit(CtrlState& c, int index, int removed, std::span<const std::string> inserted) {
  TextJournal& j = c.journal;
  ++j.revision;
  // The oldest edit leaves as the new one comes, and its storage carries the new lines:
  // a table fed a row per reading copies each row without allocating.
  TextEdit edit;
  if (j.edits.size() >= TextJournal::kKept) {
    edit = std::move(j.edits.front());
    j.edits.pop_front();
  }
  edit.index = index;
  edit.removed = removed;
  // Resizing keeps the strings already there, so the copy writes into their buffers.
  edit.inserted.resize(inserted.size());
  std::copy(inserted.begin(), inserted.end(), edit.inserted.begin());
  j.edits.push_back(std::move(edit));
}

void NoteWholeText(CtrlState& c) {
  TextJournal& j = c.journal;
  // A copy taken at exactly this revision can still follow by edits; an older one must take the
  // whole box.
  j.whole_at = ++j.revision;
  j.edits.clear();
}

void TrimLines(CtrlState& c) {
  if (c.max_lines <= 0 || c.lines.size() <= static_cast<std::size_t>(c.max_lines)) return;
  const int over = static_cast<int>(c.lines.size()) - c.max_lines;
  NoteTextEdit(c, 0, over, {});
  c.lines.erase(c.lines.begin(), c.lines.begin() + over);
}

int Ui::TextBoxChanges(int panel, int control, std::uint64_t since, TextChanges* out) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
  const TextJournal& j = c->journal;
  *out = TextChanges{};
  out->revision = j.revision;
  // The kept edits lead from revision - size to revision.
  const std::uint64_t oldest = j.revision - j.edits.size();
  // With revision 300 and 256 edits kept, `oldest` is 44: a copy at 290 gets the last 10 edits, a
  // copy at 40 gets every line. A copy already at 300 gets an empty edit list.
  if (since > j.revision || since < j.whole_at || since < oldest) {
    out->whole = true;
    out->lines.assign(c->lines.begin(), c->lines.end());
    return kOk;
  }
  out->edits.assign(j.edits.begin() + static_cast<std::ptrdiff_t>(since - oldest), j.edits.end());
  return kOk;
}

int Ui::AppendLine(int panel, int control, const std::string& line) {
  return InsertLine(panel, control, -1, std::string(line));
}

int Ui::AppendLine(int panel, int control, std::string&& line) {
  return InsertLine(panel, control, -1, std::move(line));
}

int Ui::InsertLine(int panel, int control, int index, const std::string& line) {
  // The copy is made before the lock is taken, so a long line does not hold up other threads.
  return InsertLine(panel, control, index, std::string(line));
}

int Ui::InsertLine(int panel, int control, int index, std::string&& line) {
  {
    // The inner block ends the lock before NotifyControl, which must run without `mu`. A failure
    // returns from inside it, so the listener hears only of lines that went in.
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
    if (int rc = PutLine(*c, index, std::move(line)); rc < 0) return rc;
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::GetLine(int panel, int control, int index, std::string* line) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
  if (!LineInRange(*c, index)) return kErrBadIndex;
  *line = c->lines[index];
  return kOk;
}

int Ui::GetLines(int panel, int control, int first, int count,
                 std::vector<std::string>* lines) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
  const int size = static_cast<int>(c->lines.size());
  // `first` may equal the line count, which gives an empty result, so a reader that is up to date
  // gets no error.
  if (first < 0 || first > size) return kErrBadIndex;
  // Against what is left, not first + count, which a large count would overflow.
  if (count == -1 || count > size - first) count = size - first;
  // Only -1 means "to the end"; other negative counts are refused.
  if (count < 0) return kErrBadIndex;
  lines->assign(c->lines.begin() + first, c->lines.begin() + first + count);
  return kOk;
}

int Ui::LineCount(int panel, int control, int* count) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
  *count = static_cast<int>(c->lines.size());
  return kOk;
}

int Ui::LineLength(int panel, int control, int index, int* length) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
  // The length is in bytes, which equals characters because texts are Windows-1252.
  if (!LineInRange(*c, index)) return kErrBadIndex;
  *length = static_cast<int>(c->lines[index].size());
  return kOk;
}

int Ui::DeleteLines(int panel, int control, int index, int count) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
    const int size = static_cast<int>(c->lines.size());
    if (index < 0 || index > size) return kErrBadIndex;
    if (count == -1) count = size - index;
    // Unlike GetLines, a count that is too large is refused, not cut: 5 lines from index 7 of 10
    // deletes nothing.
    if (count < 0 || count > size - index) return kErrBadIndex;
    // Deleting no lines leaves the revision alone, though the listener is still told.
    if (count > 0) NoteTextEdit(*c, index, count, {});
    c->lines.erase(c->lines.begin() + index, c->lines.begin() + index + count);
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::RollLine(int panel, int control, int index, std::string* line) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
    if (!LineInRange(*c, index)) return kErrBadIndex;
    // The lines above `index` move one place on and the first place goes: a few moves
    // when the line leaving sits near the top, as a table's first row under its header.
    NoteTextEdit(*c, index, 1, {});
    std::deque<std::string>& lines = c->lines;
    std::string out = std::move(lines[static_cast<std::size_t>(index)]);
    for (std::size_t k = static_cast<std::size_t>(index); k > 0; --k) lines[k] = std::move(lines[k - 1]);
    lines.pop_front();
    // Appending comes after the removal: in a box already at its limit, the other order would make
    // TrimLines drop the top line, such as a table's header.
    PutLine(*c, -1, std::move(*line));
    *line = std::move(out);
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::ResetTextBox(int panel, int control, const std::string& text) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindText(*impl_, panel, control, &c); rc < 0) return rc;
    // StoreValue holds the storage rules for each kind, so the text is not split here.
    StoreValue(*c, text);
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

}  // namespace ui
