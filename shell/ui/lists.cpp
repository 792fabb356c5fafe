// Rings and list boxes: items (label kept byte-exact, value), selection, check marks.
#include <algorithm>

#include "shell/ui/model.h"

namespace ui {

namespace {

// C is CtrlState for the changing methods and const CtrlState for the reading ones, so both share
// one check. Another kind of control gives kErrBadAttribute. The pointer leads into the model, so
// use it only while the lock is held.
template <class C>
int FindList(const Ui::Impl& impl, int panel, int control, C** out) {
  return impl.FindOf(panel, control, {ControlKind::Ring, ControlKind::ListBox}, out);
}

}  // namespace

// Index -1 appends, and index may equal the item count, which also appends. The value is converted
// to the type of the control's own value before anything is inserted, so a refused value leaves
// the list as it was.
int Ui::InsertItem(int panel, int control, int index, const std::string& label,
                   const Value& value) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
    const int count = static_cast<int>(c->items.size());
    if (index == -1) index = count;
    if (index < 0 || index > count) return kErrBadIndex;
    ListItem item{label, value, false};
    if (ConvertLike(c->value, value, &item.value) < 0) return kErrBadValue;
    c->items.insert(c->items.begin() + index, std::move(item));
    // The selection stays on the item it was on.
    if (c->active_index < 0) c->active_index = 0;
    else if (index <= c->active_index && count > 0) ++c->active_index;
    // Selects again even when the index is unchanged, because a ring takes its value from the
    // chosen item. With item 2 active, an insert at 1 makes the index 3, while an insert at 3
    // leaves it at 2.
    SelectItem(*c, c->active_index);
  }
  // The inner block has ended by now, so the lock is released: listener calls must run without
  // `mu`.
  impl_->NotifyControl(panel, control);
  return kOk;
}

// Changes label and value in place, so the item keeps its position and its check mark.
int Ui::ReplaceItem(int panel, int control, int index, const std::string& label,
                    const Value& value) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
    if (!ItemInRange(*c, index)) return kErrBadIndex;
    // Converted into a local first, so that a value of the wrong type changes neither the label
    // nor the old value.
    Value converted;
    if (ConvertLike(c->value, value, &converted) < 0) return kErrBadValue;
    c->items[index].label = label;
    c->items[index].value = std::move(converted);
    // If the replaced item is the active one, a ring's value has to follow the new item value.
    SelectItem(*c, c->active_index);
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::DeleteItems(int panel, int control, int index, int count) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
    const int size = static_cast<int>(c->items.size());
    // An index just past the end is accepted only with count 0 or -1, which lets an empty list be
    // cleared without an error.
    if (index < 0 || index > size || (index == size && count != -1 && count != 0))
      return kErrBadIndex;
    if (count == -1) count = size - index;
    if (count < 0 || count > size - index) return kErrBadIndex;  // no overflow for any count
    c->items.erase(c->items.begin() + index, c->items.begin() + index + count);
    // Keeps the selection on its item where that item survives. Deleting 2 items at index 1 of 5
    // turns active 4 into 2, turns active 2 into 1 (the item that moved into the gap), and leaves
    // active 0 alone. Deleting the last 2 of 5 with active 4 gives min(3, 2) = 2.
    const int left = size - count;
    if (left == 0) c->active_index = -1;
    else if (c->active_index >= index + count) c->active_index -= count;
    else if (c->active_index >= index) c->active_index = std::min(index, left - 1);
    SelectItem(*c, c->active_index);
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::ClearList(int panel, int control) { return DeleteItems(panel, control, 0, -1); }

int Ui::ItemCount(int panel, int control, int* count) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  *count = static_cast<int>(c->items.size());
  return kOk;
}

int Ui::ItemLabel(int panel, int control, int index, std::string* label) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  if (!ItemInRange(*c, index)) return kErrBadIndex;
  *label = c->items[index].label;
  return kOk;
}

int Ui::ItemValue(int panel, int control, int index, Value* value) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  if (!ItemInRange(*c, index)) return kErrBadIndex;
  *value = c->items[index].value;
  return kOk;
}

// Sets the index to -1 before the lookup, so it holds -1 after every failure. A value that no item
// has gives kErrBadValue.
int Ui::IndexOfValue(int panel, int control, const Value& value, int* index) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  *index = -1;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  *index = IndexOfItem(c->items, value);
  return *index < 0 ? kErrBadValue : kOk;
}

int Ui::SetActiveIndex(int panel, int control, int index) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
    if (!ItemInRange(*c, index)) return kErrBadIndex;
    SelectItem(*c, index);
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

int Ui::GetActiveIndex(int panel, int control, int* index) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  *index = c->active_index;
  return kOk;
}

int Ui::CheckItem(int panel, int control, int index, bool checked) {
  {
    auto lock = impl_->Locked();
    CtrlState* c = nullptr;
    if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
    // Tested before the index, so a list without check mode reports kErrBadAttribute whatever the
    // index is.
    if (!c->check_mode) return kErrBadAttribute;
    if (!ItemInRange(*c, index)) return kErrBadIndex;
    c->items[index].checked = checked;
  }
  impl_->NotifyControl(panel, control);
  return kOk;
}

// Needs no check mode, unlike CheckItem: items start unchecked, so a list without it answers
// false.
int Ui::IsItemChecked(int panel, int control, int index, bool* checked) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  if (!ItemInRange(*c, index)) return kErrBadIndex;
  *checked = c->items[index].checked;
  return kOk;
}

int Ui::CheckedCount(int panel, int control, int* count) const {
  auto lock = impl_->Locked();
  const CtrlState* c = nullptr;
  if (int rc = FindList(*impl_, panel, control, &c); rc < 0) return rc;
  *count = static_cast<int>(
      std::count_if(c->items.begin(), c->items.end(), [](const ListItem& i) { return i.checked; }));
  return kOk;
}

}  // namespace ui
