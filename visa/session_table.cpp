#include "visa/session_table.h"

#include <chrono>
#include <thread>
#include <vector>

namespace visa {

[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadMark* t_mark = nullptr;

namespace {

std::atomic<ThreadMark*> g_marks{nullptr};
// Set while the thread's mark is handed back at its end; calls after that take the
// locked path without a mark.
constinit thread_local bool t_mark_returned = false;

// Hands the thread's mark back when the thread ends.
struct MarkReturn {
  bool armed = false;
  ~MarkReturn() {
    if (!t_mark) return;
    t_mark->in.store(nullptr, std::memory_order_relaxed);
    t_mark->taken.store(false, std::memory_order_release);
    t_mark = nullptr;
    t_mark_returned = true;
  }
};
thread_local MarkReturn t_mark_return;

ThreadMark* CurrentMark() {
  if (t_mark || t_mark_returned || !HeavyFenceAvailable()) return t_mark;
  ThreadMark* mark = nullptr;
  for (ThreadMark* m = g_marks.load(std::memory_order_acquire); m && !mark; m = m->next) {
    bool free = false;
    if (m->taken.compare_exchange_strong(free, true, std::memory_order_acquire)) mark = m;
  }
  if (!mark) {
    mark = new ThreadMark;  // never freed: a revoker may look at it at any time
    mark->taken.store(true, std::memory_order_relaxed);
    mark->next = g_marks.load(std::memory_order_relaxed);
    while (!g_marks.compare_exchange_weak(mark->next, mark, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }
  t_mark_return.armed = true;  // its first use arranges the hand-back at thread end
  t_mark = mark;
  return mark;
}

// Waits until the owner's mark has left `slot`: its call there is over.
void WaitOwnerOut(const ThreadMark& owner, const SessionTable::Slot& slot) {
  for (unsigned spins = 0; owner.in.load(std::memory_order_acquire) == &slot; ++spins) {
    if (spins < 64)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));  // a read may take its whole time-out
  }
}

// With `use` held: no thread enters the slot without the mutex afterwards.
void Revoke(SessionTable::Slot& slot) {
  const ThreadMark* owner = slot.owner.load(std::memory_order_relaxed);
  if (!owner) return;
  slot.owner.store(nullptr, std::memory_order_relaxed);
  if (owner == t_mark) return;  // this thread, here on the locked path, is inside no call
  HeavyFence();
  WaitOwnerOut(*owner, slot);
}

}  // namespace

SessionTable::Held::Held(Slot& slot, ViObject id) : slot_(slot) {
  slot_.use.lock();
  if (id == 0 || slot_.handle.load(std::memory_order_relaxed) != id) return;
  Revoke(slot_);
  session_ = slot_.session.load(std::memory_order_relaxed);
}

SessionTable::Held::~Held() {
  if (session_) {
    if (const ThreadMark* me = CurrentMark()) slot_.owner.store(me, std::memory_order_relaxed);
  }
  slot_.use.unlock();
}

constinit SessionTable SessionTable::instance_;

ViStatus SessionTable::Add(std::unique_ptr<Session> s, ViSession* id) {
  std::lock_guard lock(mutex_);
  if (s->rm != 0) {
    const Slot& rm = SlotOf(s->rm);
    if (!rm.taken || rm.closing || rm.handle.load(std::memory_order_relaxed) != s->rm) return VI_ERROR_INV_OBJECT;
  }
  for (std::size_t i = 1; i < kSlots; ++i) {
    Slot& slot = slots_[i];
    if (slot.taken) continue;
    slot.taken = true;
    slot.closing = false;
    slot.manager = s->kind == Session::Kind::Manager;
    slot.rm = s->rm;
    // Bit 31 stays clear: it marks the handles of a forwarded library (forward_table.h).
    slot.generation = slot.generation + 1 < (1u << (31 - kIndexBits)) ? slot.generation + 1 : 1;
    const ViObject handle = (slot.generation << kIndexBits) | static_cast<ViObject>(i);
    s->id = handle;
    std::lock_guard use(slot.use);
    slot.session.store(s.release(), std::memory_order_relaxed);
    slot.handle.store(handle, std::memory_order_relaxed);
    *id = handle;
    return VI_SUCCESS;
  }
  return VI_ERROR_ALLOC;
}

bool SessionTable::Remove(ViObject id) {
  std::vector<Slot*> gone;
  {
    std::lock_guard lock(mutex_);
    Slot& slot = SlotOf(id);
    if (id == 0 || !slot.taken || slot.closing || slot.handle.load(std::memory_order_relaxed) != id) return false;
    slot.closing = true;
    gone.push_back(&slot);
    if (slot.manager) {
      for (std::size_t i = 1; i < kSlots; ++i) {
        Slot& other = slots_[i];
        if (other.taken && !other.closing && other.rm == id) {
          other.closing = true;
          gone.push_back(&other);
        }
      }
    }
  }
  // Outside the table's mutex: a call still inside an object may take its time-out.
  for (Slot* slot : gone) Retire(*slot);
  return true;
}

void SessionTable::Clear() {
  std::vector<Slot*> gone;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 1; i < kSlots; ++i) {
      Slot& slot = slots_[i];
      if (slot.taken && !slot.closing) {
        slot.closing = true;
        gone.push_back(&slot);
      }
    }
  }
  for (Slot* slot : gone) Retire(*slot);
}

void SessionTable::Retire(Slot& slot) {
  std::unique_ptr<Session> session;
  {
    std::lock_guard use(slot.use);
    Revoke(slot);
    slot.handle.store(0, std::memory_order_relaxed);
    session.reset(slot.session.exchange(nullptr, std::memory_order_relaxed));
  }
  session.reset();  // closes its backend outside the slot's mutex
  std::lock_guard lock(mutex_);
  slot.taken = false;
  slot.closing = false;
}

}  // namespace visa
