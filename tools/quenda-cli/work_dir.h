#pragma once
// A private working directory for commands whose flows write "setting.cfg" into the
// working directory, so that no file of the caller's is replaced.

#include <filesystem>

namespace cli {

/// Made under /tmp and entered for the object's life; removed with all it holds.
class PrivateWorkDir {
 public:
  PrivateWorkDir();
  ~PrivateWorkDir();
  PrivateWorkDir(const PrivateWorkDir&) = delete;
  PrivateWorkDir& operator=(const PrivateWorkDir&) = delete;
  /// False when it could not be made or entered.
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_, home_;
};

}  // namespace cli
