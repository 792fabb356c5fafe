// The event loop: marshalled calls, posted operator actions and timer ticks, all run on
// the UI thread one at a time; nested waits for an operator's commit; time.
#include <algorithm>

#include "shell/ui/model.h"

namespace ui {

using namespace std::chrono_literals;

namespace {

/// Longest a blocked interactive wait sleeps before it looks again: timers may be
/// enabled, or a fake clock moved, by another thread without waking the loop.
constexpr auto kPollSlice = 50ms;

}  // namespace

// ---- running things on the UI thread -------------------------------------------------------

int Ui::Impl::OnUi(std::function<int()> fn) {
  // On the UI thread the function must run directly: queued, it would wait for a loop that this
  // same blocked thread has to run.
  if (OnUiThread()) return fn();
  // Shared ownership keeps the record alive for both sides: this thread reads the result from it,
  // and RunOneCall still holds it after taking it off the queue.
  auto call = std::make_shared<Marshalled>();
  call->fn = std::move(fn);
  std::unique_lock lock(qmu);
  calls.push_back(call);
  qcv.notify_all();
  // Loops and other callers wait on the same condition variable, so each caller checks the flag of
  // its own call.
  qcv.wait(lock, [&] { return call->finished; });
  return call->result;
}

// Serves the oldest call queued by OnUi. The queue lock is free while the function runs, so that
// function can post or queue more work.
bool Ui::Impl::RunOneCall() {
  std::shared_ptr<Marshalled> call;
  {
    std::lock_guard lock(qmu);
    if (calls.empty()) return false;
    call = std::move(calls.front());
    calls.pop_front();
  }
  const int result = call->fn();
  {
    std::lock_guard lock(qmu);
    // Result and flag are set under one lock, so a caller that sees `finished` also sees the
    // result.
    call->result = result;
    call->finished = true;
  }
  qcv.notify_all();
  return true;
}

// The action leaves the queue before it runs, so a nested loop started inside it, as WaitForCommit
// does, cannot run it a second time.
bool Ui::Impl::RunOnePosted() {
  std::function<void()> action;
  {
    std::lock_guard lock(qmu);
    if (posted.empty()) return false;
    action = std::move(posted.front());
    posted.pop_front();
  }
  BusyCount acting(*this, &Impl::acting);
  action();
  return true;
}

// Control 0 stands for the panel itself. The callback is copied under the lock but called without
// it, so other threads can use the model meanwhile. With no callback set the result is 0.
int Ui::Impl::Dispatch(int panel, int control, Event e, int data1, int data2) {
  Callback cb;
  {
    auto lock = Locked();
    if (control == 0) {
      const PanelState* p = FindPanel(panel);
      if (p == nullptr) return kErrBadPanel;
      cb = p->callback;
    } else {
      const CtrlState* c = nullptr;
      if (int rc = Find(panel, control, &c); rc < 0) return rc;
      cb = c->callback;
    }
  }
  // The copy keeps the callback alive even if it discards its own panel.
  return cb ? cb(panel, control, e, nullptr, data1, data2) : 0;
}

// Flags every wait on this control, as nested waits may share one. Each WaitForCommit takes its
// own entry off the list.
void Ui::Impl::NoteCommit(int panel, int control) {
  auto lock = Locked();
  for (CommitWait* w : commit_waits)
    if (w->panel == panel && w->control == control) w->hit = true;
}

// ---- timers -------------------------------------------------------------------------------

bool Ui::Impl::NextTick(base::Clock::TimePoint t, int* panel, int* control,
                        base::Clock::TimePoint* due) const {
  // Looks through all panels for the earliest tick at or before t. The caller holds the lock, and
  // the outputs are written only when the result is true.
  bool found = false;
  for (const auto& [handle, p] : panels)
    for (const CtrlState& c : p.controls) {
      // A dimmed timer is passed over but keeps its planned time, so it may be due at once when it
      // is undimmed.
      if (c.kind != ControlKind::Timer || !c.timer_enabled || c.dimmed) continue;
      // `found` guards the read of *due, which holds nothing of use before the first hit. On equal
      // times the timer met first wins.
      if (c.next_tick > t || (found && c.next_tick >= *due)) continue;
      found = true;
      *panel = handle;
      *control = c.id;
      *due = c.next_tick;
    }
  return found;
}

// Delivers at most one tick. The next one is planned before the callback runs, so a nested loop
// does not deliver this tick again and a ResetTimer in the callback has the last word.
bool Ui::Impl::RunDueTick() {
  int panel = 0, control = 0;
  {
    auto lock = Locked();
    const auto now = clock.Now();
    base::Clock::TimePoint due{};
    if (!NextTick(now, &panel, &control, &due)) return false;
    CtrlState* c = nullptr;
    // The result needs no check: the lock has been held since NextTick found this control.
    Find(panel, control, &c);
    // With a 1 s interval and a tick due at 10 s, running at 10.3 s plans 11 s, which keeps the
    // rhythm. Running at 13.5 s plans 14.5 s, and the ticks for 11, 12 and 13 s are dropped.
    const auto interval = Seconds(c->timer_interval);
    // Ticks missed while the loop was busy are dropped, not delivered in a burst.
    c->next_tick = due + interval > now ? due + interval : now + interval;
  }
  Dispatch(panel, control, Event::TimerTick, 0, 0);
  return true;
}

// Starts the countdown over without changing whether the timer is enabled.
int Ui::ResetTimer(int panel, int control) {
  auto lock = impl_->Locked();
  CtrlState* c = nullptr;
  if (int rc = impl_->FindOf(panel, control, {ControlKind::Timer}, &c); rc < 0) return rc;
  c->next_tick = impl_->clock.Now() + Seconds(c->timer_interval);
  return kOk;
}

// Moves the clock from tick to tick, not straight to the end, so callbacks see the time their tick
// was due. The next tick is looked up afresh each round, which takes in timers that a callback has
// just enabled or changed.
void Ui::RunTimersUntil(base::Clock::TimePoint until) {
  auto drain = [&] {
    while (impl_->RunOneCall() || impl_->RunOnePosted()) {
    }
  };
  for (;;) {
    drain();
    int panel = 0, control = 0;
    base::Clock::TimePoint due{};
    {
      auto lock = impl_->Locked();
      if (!impl_->NextTick(until, &panel, &control, &due)) break;
    }
    if (due > impl_->clock.Now()) impl_->clock.SleepUntil(due);
    impl_->RunDueTick();
  }
  // Covers the stretch after the last tick, so the clock reaches `until` even when no timer runs.
  if (until > impl_->clock.Now()) impl_->clock.SleepUntil(until);
  drain();
}

// Blocks the calling thread without serving calls, posted actions or ticks. Zero and negative
// times return at once.
void Ui::Delay(double seconds) {
  if (seconds > 0) impl_->clock.SleepFor(Seconds(seconds));
}

double Ui::SecondsSinceStart() const { return impl_->clock.SecondsSinceStart(); }

// ---- the loop -----------------------------------------------------------------------------

bool Ui::Impl::Idle() {
  // Waits until there may be work; true only tells the caller to look again. False comes only in
  // headless mode, with nothing queued, no timer running and no worker left.
  base::Clock::TimePoint due{};
  bool timer = false;
  {
    auto lock = Locked();
    int panel = 0, control = 0;
    // The latest possible time as limit yields the next tick however far off it is.
    timer = NextTick(base::Clock::TimePoint::max(), &panel, &control, &due);
  }
  const bool headless = IsHeadless();
  std::unique_lock lock(qmu);
  auto ready = [&] { return !posted.empty() || !calls.empty() || quit; };
  if (ready()) return true;
  if (headless) {
    if (timer) {
      // Sleeping with the queue lock held would block every Post and OnUi until the tick.
      lock.unlock();
      if (due > clock.Now()) clock.SleepUntil(due);
      return true;
    }
    // Only a running worker can still post something or ask for a callback.
    if (running_workers == 0) return false;
    qcv.wait(lock, [&] { return ready() || running_workers == 0; });
    return true;
  }
  auto slice = std::chrono::duration_cast<base::Clock::Duration>(kPollSlice);
  if (timer) {
    const auto now = clock.Now();
    if (due <= now) return true;
    // A tick 20 ms away shortens the 50 ms wait to 20 ms.
    slice = std::min(slice, due - now);
  }
  qcv.wait_for(lock, slice, ready);
  return true;
}

void Ui::BindUiThread() { impl_->ui_thread.store(std::this_thread::get_id()); }

// Makes the calling thread the UI thread and serves it until a quit. Quit is checked before each
// piece of work, so items still queued at that point stay queued.
int Ui::RunUserInterface() {
  BindUiThread();
  for (;;) {
    {
      std::lock_guard lock(impl_->qmu);
      if (impl_->quit) {
        // Cleared here so that the loop can be run again later.
        impl_->quit = false;
        return impl_->quit_code;
      }
    }
    // At most one item runs per round: a marshalled call first, then a posted action, and a timer
    // tick only when both queues are empty.
    if (impl_->RunOneCall() || impl_->RunOnePosted() || impl_->RunDueTick()) continue;
    if (!impl_->Idle()) return kErrNoEvents;
  }
}

// Only raises a flag; a callback that calls this still runs to its end before the loop returns the
// code.
void Ui::QuitUserInterface(int code) {
  {
    std::lock_guard lock(impl_->qmu);
    impl_->quit = true;
    impl_->quit_code = code;
  }
  impl_->qcv.notify_all();
  if (Listener* l = impl_->listener.load()) l->Quit();
}

void Ui::ProcessSystemEvents() {
  if (!impl_->OnUiThread()) return;  // only the UI thread runs callbacks
  while (impl_->RunOneCall()) {
  }
  size_t posted = 0, timers = 0;
  {
    std::lock_guard lock(impl_->qmu);
    posted = impl_->posted.size();
  }
  {
    auto lock = impl_->Locked();
    for (const auto& [h, p] : impl_->panels)
      timers += std::count_if(p.controls.begin(), p.controls.end(),
                              [](const CtrlState& c) { return c.kind == ControlKind::Timer; });
  }
  // What was pending on entry, not what those actions post in turn.
  for (size_t i = 0; i < posted && impl_->RunOnePosted(); ++i) {
  }
  // Capped at the number of timers, so a callback slower than its own interval cannot keep this
  // loop going for ever.
  for (size_t i = 0; i < timers && impl_->RunDueTick(); ++i) {
  }
}

// Runs a nested event loop until NoteCommit flags the control, so callbacks and ticks go on while
// the caller waits. A call from another thread is moved to the UI thread first.
int Ui::WaitForCommit(int panel, int control) {
  if (!impl_->OnUiThread())
    return impl_->OnUi([this, panel, control] { return WaitForCommit(panel, control); });
  CommitWait wait{panel, control, false};
  Impl::BusyCount asking(*impl_, &Impl::asking);  // the operator's turn
  {
    auto lock = impl_->Locked();
    const CtrlState* c = nullptr;
    if (int rc = impl_->Find(panel, control, &c); rc < 0) return rc;
    // The list points at a local variable, so from here on every way out must pass the erase at
    // the end; the loop therefore uses break, not return.
    impl_->commit_waits.push_back(&wait);
  }
  int result = kOk;
  for (;;) {
    {
      auto lock = impl_->Locked();
      if (wait.hit) break;
      // A discarded panel can no longer commit. `hit` is tested first, so a commit whose handler
      // then discards the panel still counts as success.
      if (impl_->FindPanel(panel) == nullptr) {
        result = kErrBadPanel;
        break;
      }
    }
    {
      std::lock_guard lock(impl_->qmu);
      if (impl_->quit) {  // left set for the loop that called us
        result = kErrQuit;
        break;
      }
    }
    if (impl_->RunOneCall() || impl_->RunOnePosted() || impl_->RunDueTick()) continue;
    if (!impl_->Idle()) {
      result = kErrNoEvents;
      break;
    }
  }
  auto lock = impl_->Locked();
  std::erase(impl_->commit_waits, &wait);
  return result;
}

// Queues the action and returns without waiting for it, unlike OnUi. Actions run in the order they
// were posted.
void Ui::Post(std::function<void()> action) {
  {
    std::lock_guard lock(impl_->qmu);
    impl_->posted.push_back(std::move(action));
  }
  impl_->qcv.notify_all();
}

// ---- calling callbacks --------------------------------------------------------------------

int Ui::CallCtrlCallback(int panel, int control, Event event, int data1, int data2) {
  // Control 0 must be refused here because Dispatch would take it for the panel.
  if (control <= 0) return kErrBadControl;
  return impl_->OnUi([=, this] { return impl_->Dispatch(panel, control, event, data1, data2); });
}

int Ui::CallPanelCallback(int panel, Event event, int data1, int data2) {
  return impl_->OnUi([=, this] { return impl_->Dispatch(panel, 0, event, data1, data2); });
}

int Ui::CallMenuCallback(int menu_bar, int item) {
  MenuCallback cb;
  int panel = 0;
  {
    auto lock = impl_->Locked();
    MenuItemState* m = impl_->FindMenuItem(menu_bar, item);
    if (m == nullptr) return kErrBadMenu;
    // The callback and the panel number are copied because the item may be gone once the lock is
    // released.
    cb = m->callback;
    panel = impl_->menu_bars[menu_bar].panel;
  }
  // An item without a callback counts as success and does not wait for the UI thread.
  if (!cb) return kOk;
  return impl_->OnUi([=] {
    cb(menu_bar, item, nullptr, panel);
    return kOk;
  });
}

}  // namespace ui
