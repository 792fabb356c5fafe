// Popups, the progress dialog and the wait cursor. The operator is asked on the
// caller's thread with no model lock held, so a worker's popup cannot stall the loop.
#include <algorithm>

#include "shell/ui/model.h"

namespace ui {

// Puts questions to the operator and keeps the state behind progress dialogs and the wait cursor.
// Popup calls hold a BusyCount on `asking` for their whole duration and call the Operator without
// taking the model lock. Progress and cursor calls change the model inside a locked block and
// notify after it. CountBusy derives `busy` under its own mutex: with `acting` at 1, raising
// `asking` from 0 to 1 turns it false.
void Ui::Impl::CountBusy(int Impl::*counter, int step) {
  bool changed = false, now = false;
  {
    std::lock_guard lock(busy_mu);
    this->*counter += step;
    now = acting > 0 && asking == 0;
    changed = now != busy;
    busy = now;
  }
  // The listener hears only of flips, and after busy_mu is released, so it may call Busy() without
  // deadlocking.
  if (Listener* l = listener.load(); changed && l) l->BusyChanged(now);
}

bool Ui::Busy() const {
  std::lock_guard lock(impl_->busy_mu);
  return impl_->busy;
}

// While the operator answers a popup the program waits on them: it is not busy.
void Ui::MessagePopup(const std::string& title, const std::string& text) {
  Impl::BusyCount asking(*impl_, &Impl::asking);
  impl_->op.load()->Message(title, text);
}

int Ui::ConfirmPopup(const std::string& title, const std::string& text) {
  Impl::BusyCount asking(*impl_, &Impl::asking);
  // Any answer other than 1, negative ones included, counts as no.
  return impl_->op.load()->Confirm(title, text) == 1 ? 1 : 0;
}

int Ui::FileSelectPopup(const FileRequest& request, std::string* path) {
  Impl::BusyCount asking(*impl_, &Impl::asking);
  std::string chosen;
  int rc = impl_->op.load()->SelectFile(request, &chosen);
  // Other codes count as cancelled, and *path keeps what the caller had in it.
  if (rc != 1 && rc != 2) return 0;
  *path = std::move(chosen);
  return rc;
}

int Ui::DirSelectPopup(const std::string& default_dir, const std::string& title,
                       std::string* path) {
  Impl::BusyCount asking(*impl_, &Impl::asking);
  std::string chosen;
  if (impl_->op.load()->SelectDirectory(default_dir, title, &chosen) != 1) return 0;
  *path = std::move(chosen);
  return 1;
}

int Ui::CreateProgressDialog(const std::string& title, const std::string& label,
                             bool cancel_allowed) {
  int handle = 0;
  {
    auto lock = impl_->Locked();
    handle = impl_->next_progress++;
    ProgressView& p = impl_->progress[handle];
    p.handle = handle;
    p.title = title;
    p.label = label;
    p.cancel_allowed = cancel_allowed;
  }
  impl_->NotifyProgress(handle);
  return handle;
}

int Ui::UpdateProgressDialog(int dialog, int percent, const std::string& label) {
  bool cancel = false;
  {
    auto lock = impl_->Locked();
    auto it = impl_->progress.find(dialog);
    if (it == impl_->progress.end()) return kErrBadPanel;
    // A percent of 130 is stored as 100, and -5 as 0.
    it->second.percent = std::clamp(percent, 0, 100);
    it->second.label = label;
    // Copied while locked, since another thread may erase the entry afterwards. Reading does not
    // clear the request, so later updates return 1 as well.
    cancel = it->second.cancel_requested;
  }
  impl_->NotifyProgress(dialog);
  return cancel ? 1 : 0;
}

int Ui::DiscardProgressDialog(int dialog) {
  {
    auto lock = impl_->Locked();
    if (impl_->progress.erase(dialog) == 0) return kErrBadPanel;
  }
  impl_->NotifyProgress(dialog);
  return kOk;
}

int Ui::UserCancelProgress(int dialog) {
  {
    auto lock = impl_->Locked();
    auto it = impl_->progress.find(dialog);
    if (it == impl_->progress.end()) return kErrBadPanel;
    if (!it->second.cancel_allowed) return kErrBlocked;
    // Only a request: the dialog stays until DiscardProgressDialog, and the program learns of it
    // from its next update.
    it->second.cancel_requested = true;
  }
  impl_->NotifyProgress(dialog);
  return kOk;
}

void Ui::SetWaitCursor(bool on) {
  {
    auto lock = impl_->Locked();
    // The cursor is a flag, not a count: after two calls with true, one with false turns it off.
    if (impl_->wait_cursor == on) return;
    impl_->wait_cursor = on;
  }
  if (Listener* l = impl_->listener.load()) l->CursorChanged(on);
}

bool Ui::WaitCursor() const {
  auto lock = impl_->Locked();
  return impl_->wait_cursor;
}

}  // namespace ui
