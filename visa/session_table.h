#pragma once
// The objects behind the C handles, found without a lock per call. A handle is a slot
// index with the slot's generation above it, so a closed handle never finds the next
// object put into its slot.
//
// Each slot has a mutex, but the thread that used a slot last is its owner and enters
// it again with plain stores and loads, no read-modify-write: it notes the slot in its
// own thread mark, then checks that it still owns the slot. Every other thread, and
// the close, takes the mutex and first revokes the ownership: it clears the owner,
// runs a process-wide barrier and waits until the owner's mark has left the slot.
// Between the owner's "note, then check" and the revoker's "clear, barrier, look" one
// always sees the other (process_fence.h), so nobody is inside a session that is being
// taken over or closed, and a session stays with one thread at a time.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

#include "visa/process_fence.h"
#include "visa/session.h"
#include "visa/visa.h"

/// Marks a lambda handed to SessionTable::With on a per-call path, so that it joins the
/// owner's short way instead of becoming a call of its own.
#if defined(__GNUC__)
#define QUENDA_VISA_INLINE __attribute__((always_inline))
#else
#define QUENDA_VISA_INLINE
#endif

namespace visa {

/// A thread's note of the slot it is inside without the slot's mutex. Marks are never
/// freed: a thread that ends gives its mark to the next thread that needs one.
struct ThreadMark {
  std::atomic<const void*> in{nullptr};
  std::atomic<bool> taken{false};
  ThreadMark* next = nullptr;  // the list of all marks; set before the mark is published
};

/// This thread's mark, null until its first locked call (constinit: read without a
/// guard on every call; initial-exec: read without a call, also from the shared
/// library, so the calls that check it keep their arguments where they came).
[[gnu::tls_model("initial-exec")]] extern constinit thread_local ThreadMark* t_mark;

class SessionTable {
 public:
  static constexpr unsigned kIndexBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kIndexBits;  // slot 0 stays empty

  struct Slot {
    std::atomic<ViObject> handle{0};                // 0: free, or being closed
    std::atomic<const ThreadMark*> owner{nullptr};  // may enter without `use`
    std::atomic<Session*> session{nullptr};         // changed only with `use` held and no owner
    std::mutex use;
    // Guarded by the table's mutex.
    bool taken = false;
    bool closing = false;
    bool manager = false;
    ViSession rm = 0;
    ViUInt32 generation = 0;
  };

  static SessionTable& Instance() { return instance_; }

  /// Stores the object and gives its handle through `id`. VI_ERROR_ALLOC when every
  /// slot is taken; VI_ERROR_INV_OBJECT when its manager has been closed meanwhile.
  ViStatus Add(std::unique_ptr<Session> s, ViSession* id);

  /// Runs `op(Session&)` on the object with the object held by this thread alone;
  /// VI_ERROR_INV_OBJECT when the handle names no open object. `op` must not call back
  /// into the table.
  template <class Op>
  ViStatus With(ViObject id, Op&& op);

  /// The owner's short way of With alone: when this thread owns the object's slot,
  /// returns what `op(Session&) -> bool` returns; false without running it otherwise.
  template <class Op>
  bool WithOwned(ViObject id, Op&& op);

  /// Closes the object once no call is inside it; a manager takes its instruments and
  /// find lists with it. False when the handle names no open object.
  bool Remove(ViObject id);
  void Clear();
  /// Objects open now (managers, sessions, find lists); for checks that nothing leaks.
  std::size_t OpenCount() const {
    std::size_t open = 0;
    for (const Slot& slot : slots_) open += slot.handle.load(std::memory_order_relaxed) != 0;
    return open;
  }

 private:
  class Held;
  /// Leaves `in` when the owner's call ends, also by an exception.
  class Inside;

  constexpr SessionTable() = default;
  static SessionTable instance_;  // constant-initialised: no guard on the way in

  Slot& SlotOf(ViObject id) { return slots_[id & (kSlots - 1)]; }
  /// The locked way, out of line so that the owner's way stays short. `op` comes by
  /// value: a small one then travels in registers and the owner's way needs no frame.
  template <class Op>
  static ViStatus WithHeld(Slot& slot, ViObject id, Op op);
  void Retire(Slot& slot);

  Slot slots_[kSlots];
  std::mutex mutex_;  // which slots are taken, and by what; never held inside a slot
};

/// The locked way in: holds the slot's mutex, with any other thread's ownership
/// revoked; on leaving, the slot passes to this thread.
class SessionTable::Held {
 public:
  Held(Slot& slot, ViObject id);
  ~Held();
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Session* session() const { return session_; }

 private:
  Slot& slot_;
  Session* session_ = nullptr;
};

class SessionTable::Inside {
 public:
  explicit Inside(ThreadMark& mark) : mark_(mark) {}
  ~Inside() { mark_.in.store(nullptr, std::memory_order_release); }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  ThreadMark& mark_;
};

template <class Op>
bool SessionTable::WithOwned(ViObject id, Op&& op) {
  Slot& slot = SlotOf(id);
  ThreadMark* me = t_mark;
  if (!me || slot.owner.load(std::memory_order_relaxed) != me) return false;
  me->in.store(&slot, std::memory_order_relaxed);
  LightFence();
  // Slot 0 is never owned, so a handle that matches is not the null one.
  if (slot.owner.load(std::memory_order_relaxed) == me && slot.handle.load(std::memory_order_relaxed) == id) {
    Inside inside(*me);
    return op(*slot.session.load(std::memory_order_relaxed));
  }
  me->in.store(nullptr, std::memory_order_release);
  return false;
}

template <class Op>
ViStatus SessionTable::With(ViObject id, Op&& op) {
  ViStatus status = VI_SUCCESS;
  if (WithOwned(id, [&op, &status](Session& s) QUENDA_VISA_INLINE {
        status = op(s);
        return true;
      }))
    return status;
  return WithHeld(SlotOf(id), id, std::forward<Op>(op));
}

template <class Op>
[[gnu::noinline]] ViStatus SessionTable::WithHeld(Slot& slot, ViObject id, Op op) {
  Held held(slot, id);
  if (!held.session()) return VI_ERROR_INV_OBJECT;
  return op(*held.session());
}

}  // namespace visa
