/*
 * Swaps the process's working directory for a scratch one and back; path_ is set last, so empty
 * means nothing to undo.
 */
#include "tools/quenda-cli/work_dir.h"

#include <stdlib.h>

namespace cli {

namespace fs = std::filesystem;

PrivateWorkDir::PrivateWorkDir() {
  std::error_code ec;
  home_ = fs::current_path(ec);
  char tmpl[] = "/tmp/quenda-cli-XXXXXX";
  if (ec || ::mkdtemp(tmpl) == nullptr) return;
  fs::current_path(tmpl, ec);
  if (ec) {
    fs::remove(tmpl, ec);
    return;
  }
  path_ = tmpl;
}

PrivateWorkDir::~PrivateWorkDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // The process leaves before the directory goes.
  fs::current_path(home_, ec);
  fs::remove_all(path_, ec);
}

}  // namespace cli
