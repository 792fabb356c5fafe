/*
 * Grants, counts and drops nested locks in one process-wide table keyed by resource name, with all
 * table access under one mutex. A grant raises a session's depth, an unlock lowers it, and an
 * entry goes when nobody holds it any more. The table's size is copied to an atomic, so callers
 * can learn that nothing is locked without taking the mutex.
 */
#include "visa/resource_locks.h"

#include <cstring>

namespace visa {

ResourceLocks& ResourceLocks::Instance() {
  static ResourceLocks locks;
  return locks;
}

ViStatus ResourceLocks::TryLock(const std::string& resource, ViSession holder, ViAccessMode type,
                                const char* requested_key, std::string* granted_key) {
  std::lock_guard lock(mutex_);
  // A missing entry is created here. It has no rival holder, so its first request is granted and
  // no empty entry stays behind.
  Entry& e = entries_[resource];
  g_resources_locked.store(static_cast<unsigned>(entries_.size()), std::memory_order_release);
  const bool others_exclusive = e.exclusive_depth != 0 && e.exclusive != holder;
  const auto mine = e.shared.find(holder);
  ViStatus status = VI_SUCCESS;
  if (type == VI_EXCLUSIVE_LOCK) {
    // The caller's own shared lock does not block its upgrade: alone, 1 > 1 is false; with a
    // second sharer, 2 > 1 refuses it.
    const bool others_shared = e.shared.size() > (mine != e.shared.end() ? 1u : 0u);
    if (others_exclusive || others_shared) {
      status = VI_ERROR_RSRC_LOCKED;
    } else {
      status = e.exclusive_depth != 0 ? VI_SUCCESS_NESTED_EXCLUSIVE : VI_SUCCESS;
      e.exclusive = holder;
      ++e.exclusive_depth;
    }
  } else if (others_exclusive) {
    status = VI_ERROR_RSRC_LOCKED;
  } else if (!e.shared.empty() && (!requested_key || e.shared_key != requested_key)) {
    // Without the key only the first holder's own further levels are granted.
    if (mine != e.shared.end() && !requested_key) {
      ++mine->second;
      status = VI_SUCCESS_NESTED_SHARED;
    } else {
      status = requested_key ? VI_ERROR_INV_ACCESS_KEY : VI_ERROR_RSRC_LOCKED;
    }
  } else {
    // The first sharer fixes the key for all later ones; an empty key counts as none and gets a
    // generated one.
    if (e.shared.empty()) {
      e.shared_key = requested_key && *requested_key
                         ? std::string(requested_key)
                         : "quenda-key-" + std::to_string(++keys_made_);
    }
    unsigned& depth = e.shared[holder];
    status = depth != 0 ? VI_SUCCESS_NESTED_SHARED : VI_SUCCESS;
    ++depth;
  }
  if (status >= VI_SUCCESS && type == VI_SHARED_LOCK && granted_key) *granted_key = e.shared_key;
  Tidy(entries_.find(resource));
  return status;
}

ViStatus ResourceLocks::Unlock(const std::string& resource, ViSession holder) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(resource);
  if (it == entries_.end()) return VI_ERROR_SESN_NLOCKED;
  Entry& e = it->second;
  const auto mine = e.shared.find(holder);
  // An exclusive owner is recognised by depth and id together, because the id stays in the entry
  // after the depth falls to 0.
  if (e.exclusive_depth != 0 && e.exclusive == holder) {
    --e.exclusive_depth;
  } else if (mine != e.shared.end()) {
    if (--mine->second == 0) e.shared.erase(mine);
  } else {
    return VI_ERROR_SESN_NLOCKED;
  }
  // Both answers are read before Tidy, which may erase the entry behind `e`. With one exclusive
  // and two shared levels, three calls return nested shared, nested shared, then VI_SUCCESS.
  const bool exclusive_left = e.exclusive_depth != 0 && e.exclusive == holder;
  const bool shared_left = e.shared.count(holder) != 0;
  Tidy(it);
  if (exclusive_left) return VI_SUCCESS_NESTED_EXCLUSIVE;
  if (shared_left) return VI_SUCCESS_NESTED_SHARED;
  return VI_SUCCESS;
}

bool ResourceLocks::KeepsOut(const std::string& resource, ViSession holder) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(resource);
  if (it == entries_.end()) return false;
  const Entry& e = it->second;
  if (e.exclusive_depth != 0) return e.exclusive != holder;
  return !e.shared.empty() && e.shared.count(holder) == 0;
}

ViAccessMode ResourceLocks::State(const std::string& resource, ViSession holder) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(resource);
  if (it == entries_.end()) return VI_NO_LOCK;
  const Entry& e = it->second;
  if (e.exclusive_depth != 0 && e.exclusive == holder) return VI_EXCLUSIVE_LOCK;
  if (e.shared.count(holder) != 0) return VI_SHARED_LOCK;
  return VI_NO_LOCK;
}

void ResourceLocks::Release(ViSession holder) {
  if (!AnyHeld()) return;
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    if (e.exclusive == holder) e.exclusive_depth = 0;
    e.shared.erase(holder);
    it = e.Empty() ? entries_.erase(it) : std::next(it);
  }
  g_resources_locked.store(static_cast<unsigned>(entries_.size()), std::memory_order_release);
}

// The caller holds mutex_ and must not use `it` or references into the entry afterwards.
void ResourceLocks::Tidy(std::map<std::string, Entry>::iterator it) {
  if (it != entries_.end() && it->second.Empty()) entries_.erase(it);
  g_resources_locked.store(static_cast<unsigned>(entries_.size()), std::memory_order_release);
}

}  // namespace visa
