#pragma once
// viLock's locks: per resource (its canonical name), across every session of the
// process. An exclusive lock keeps every other session out; a shared lock lets in only
// the sessions that took it with its key. Locks nest, and go with their session.

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "visa/visa.h"

namespace visa {

/// How many resources are locked now; read without a guard on every I/O call.
inline constinit std::atomic<unsigned> g_resources_locked{0};

class ResourceLocks {
 public:
  static ResourceLocks& Instance();

  /// One attempt at a lock of `type` (VI_EXCLUSIVE_LOCK or VI_SHARED_LOCK) for
  /// `holder` on `resource`. A shared lock without `requested_key` gets a new key; the
  /// key in force goes to `*granted_key`. VI_SUCCESS or a nested success,
  /// VI_ERROR_RSRC_LOCKED while another session is in the way, VI_ERROR_INV_ACCESS_KEY
  /// for a key that is not the one of the shared lock held.
  ViStatus TryLock(const std::string& resource, ViSession holder, ViAccessMode type, const char* requested_key,
                   std::string* granted_key);
  /// Gives up one level, exclusive before shared: VI_SUCCESS when that was the last,
  /// a nested success while levels are left, VI_ERROR_SESN_NLOCKED without a lock.
  ViStatus Unlock(const std::string& resource, ViSession holder);
  /// Whether any resource is locked now: one load, so that unlocked I/O pays no more.
  static bool AnyHeld() { return g_resources_locked.load(std::memory_order_acquire) != 0; }
  /// Whether another session's lock keeps `holder` out of `resource`.
  bool KeepsOut(const std::string& resource, ViSession holder) const;
  /// VI_ATTR_RSRC_LOCK_STATE of `holder`'s view of `resource`.
  ViAccessMode State(const std::string& resource, ViSession holder) const;
  /// Every lock `holder` holds, as its session closes.
  void Release(ViSession holder);

 private:
  struct Entry {
    ViSession exclusive = 0;
    unsigned exclusive_depth = 0;
    std::string shared_key;
    std::map<ViSession, unsigned> shared;  // holder -> depth
    bool Empty() const { return exclusive_depth == 0 && shared.empty(); }
  };
  void Tidy(std::map<std::string, Entry>::iterator it);

  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  unsigned keys_made_ = 0;
};

}  // namespace visa
