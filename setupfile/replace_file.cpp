#include "setupfile/replace_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace setupfile {
namespace {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

/// Flushes the C buffer and, where the system offers it, the kernel's to the disk.
bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#if defined(__unix__) || defined(__APPLE__)
  return ::fsync(::fileno(f)) == 0;
#else
  return true;
#endif
}

/// A new file beside `path` that no other file had the name of ("x" mode).
File CreateBeside(const std::string& path, std::string* name) {
  for (int n = 0; n < 100; ++n) {
    *name = path + ".tmp" + std::to_string(n);
    File f(std::fopen(name->c_str(), "wbx"));
    if (f) return f;
    std::error_code ec;
    if (!std::filesystem::exists(*name, ec)) break;  // not a name clash: give up
  }
  return File();
}

}  // namespace

int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string tmp;
  File f = CreateBeside(path, &tmp);
  if (!f) return kFileOpenFailed;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
            FlushToDisk(f.get());
  ok = std::fclose(f.release()) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    return kFileWriteFailed;
  }
  return 0;
}

int ReadWholeFile(const std::string& path, std::size_t max, std::vector<std::uint8_t>* bytes) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return kFileOpenFailed;
  bytes->clear();
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
    if (bytes->size() + n > max) return kFileTooLarge;
    bytes->insert(bytes->end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  return std::ferror(f.get()) ? kFileReadFailed : 0;
}

}  // namespace setupfile
