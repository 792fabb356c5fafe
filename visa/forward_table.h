#pragma once
// Our handles for objects of a forwarded library. They have bit 31 set, which the
// session table's handles never have, so one bit tells where a call goes; the library's
// own handles never reach the caller and cannot be mistaken for ours.

#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "visa/forward_library.h"
#include "visa/visa.h"

namespace visa {

inline constexpr ViObject kForwardedHandleBit = 0x80000000u;

inline bool IsForwarded(ViObject vi) { return (vi & kForwardedHandleBit) != 0; }

struct ForwardedObject {
  const ForwardLibrary* lib = nullptr;  // loaded for good
  ViObject remote = 0;                  // the library's handle
  ViSession rm = 0;                     // our handle of its manager; a manager's own
};

class ForwardTable {
 public:
  static ForwardTable& Instance();

  /// Our handle for `o` through `id`; `o.rm` 0 makes the object its own manager.
  /// VI_ERROR_INV_OBJECT when its manager has been closed meanwhile, VI_ERROR_ALLOC when
  /// every handle is taken.
  ViStatus Add(ForwardedObject o, ViObject* id);
  std::optional<ForwardedObject> Find(ViObject id) const;
  /// Forgets the object; a manager takes its sessions and find lists with it, as the
  /// library closes them with it. Nothing when `id` is unknown.
  std::optional<ForwardedObject> Remove(ViObject id);
  /// Forgets every object, giving back the managers (to be closed in the library).
  std::vector<ForwardedObject> TakeAll();

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<ViObject, ForwardedObject> objects_;
  ViObject next_ = 0;
};

}  // namespace visa
