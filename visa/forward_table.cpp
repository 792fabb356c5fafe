/*
 * Maps the program's handles to library objects in one process-wide table. Lookups share the lock,
 * while changes take it exclusively; results are copies, so they stay usable after the entry is
 * erased.
 */
#include "visa/forward_table.h"

#include <mutex>

namespace visa {

ForwardTable& ForwardTable::Instance() {
  static ForwardTable t;
  return t;
}

ViStatus ForwardTable::Add(ForwardedObject o, ViObject* id) {
  std::lock_guard lock(mutex_);
  // Checked under the same lock as the insertion, so no object can outlive its manager's entry.
  if (o.rm != 0 && !objects_.contains(o.rm)) return VI_ERROR_INV_OBJECT;
  if (objects_.size() >= ~kForwardedHandleBit) return VI_ERROR_ALLOC;
  ViObject handle = 0;
  // Skips 0 and handles still in use. After next_ reaches 0x7FFFFFFF it wraps to 0, is passed
  // over, and 0x80000001 is tried next.
  do {
    next_ = (next_ + 1) & ~kForwardedHandleBit;
    handle = next_ | kForwardedHandleBit;
  } while (next_ == 0 || objects_.contains(handle));
  if (o.rm == 0) o.rm = handle;
  objects_.emplace(handle, o);
  *id = handle;
  return VI_SUCCESS;
}

std::optional<ForwardedObject> ForwardTable::Find(ViObject id) const {
  std::shared_lock lock(mutex_);
  const auto it = objects_.find(id);
  if (it == objects_.end()) return std::nullopt;
  return it->second;
}

std::optional<ForwardedObject> ForwardTable::Remove(ViObject id) {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(id);
  if (it == objects_.end()) return std::nullopt;
  const ForwardedObject o = it->second;
  objects_.erase(it);
  if (o.rm == id) std::erase_if(objects_, [id](const auto& entry) { return entry.second.rm == id; });
  return o;
}

std::vector<ForwardedObject> ForwardTable::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<ForwardedObject> managers;
  for (const auto& [id, o] : objects_) {
    if (o.rm == id) managers.push_back(o);
  }
  objects_.clear();
  return managers;
}

}  // namespace visa
