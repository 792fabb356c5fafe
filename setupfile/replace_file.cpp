#include "setupfile/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace setupfile {
namespace {

namespace fs = std::filesystem;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

constexpr std::string_view kTempInfix = ".tmp";
constexpr std::size_t kTempSuffixMax = 6;

#if defined(__unix__) || defined(__APPLE__)

/// Whether `name` is what a save of the file named `target` writes first: the name, ".tmp"
/// and up to six letters or digits (earlier versions used the numbers 0 to 99).
bool IsTemporaryOf(std::string_view name, std::string_view target) {
  if (name.size() <= target.size() + kTempInfix.size() ||
      name.size() > target.size() + kTempInfix.size() + kTempSuffixMax ||
      name.substr(0, target.size()) != target ||
      name.substr(target.size(), kTempInfix.size()) != kTempInfix)
    return false;
  for (char c : name.substr(target.size() + kTempInfix.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

fs::path DirectoryOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

/// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  /// Whether `name` is still the name of this descriptor's file.
  bool Names(const std::string& name) const {
    struct stat held {}, named {};
    return ::fstat(fd_, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

 private:
  int fd_;
};

/// A save holds its temporary file locked until it is renamed into place; the kernel lets
/// go of the lock when the save's process ends, however it ends. So a temporary file of
/// `path` that nobody holds is what a killed save left, and goes.
void RemoveKilledSaves(const fs::path& path) {
  const std::string target = path.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(DirectoryOf(path), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().string();
    if (!IsTemporaryOf(it->path().filename().string(), target)) continue;
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && fd.Names(name)) ::unlink(name.c_str());
  }
}

/// A new file beside `path` under a name of its own, locked for as long as `fd` is open.
/// A cleaner of another save may take the name between its making and its locking: then
/// another name.
bool CreateTemporary(const fs::path& path, std::string* name, int* fd) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = path.string() + std::string(kTempInfix) + "XXXXXX";
    const int made = ::mkstemp(pattern.data());
    if (made < 0) return false;
    Descriptor candidate(made);
    if (::flock(made, LOCK_EX | LOCK_NB) == 0 && candidate.Names(pattern)) {
      *name = std::move(pattern);
      *fd = candidate.release();
      return true;
    }
  }
  return false;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// The rename itself reaches the disk with the directory.
void FlushDirectory(const fs::path& path) {
  Descriptor dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

#endif

}  // namespace

int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
#if defined(__unix__) || defined(__APPLE__)
  RemoveKilledSaves(path);
  std::string tmp;
  int raw = -1;
  if (!CreateTemporary(path, &tmp, &raw)) return kFileOpenFailed;
  const Descriptor fd(raw);
  // The old file is replaced only by a new one that is whole on the disk.
  if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
      ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return kFileWriteFailed;
  }
  FlushDirectory(path);
  return 0;
#else
  // Without locks to tell a live save from a killed one, a name of its own each time.
  std::random_device random;
  const char* const kAlnum = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tmp;
  File f;
  for (int attempt = 0; attempt < 100 && !f; ++attempt) {
    tmp = path + std::string(kTempInfix);
    for (std::size_t i = 0; i < kTempSuffixMax; ++i) tmp += kAlnum[random() % 36];
    f.reset(std::fopen(tmp.c_str(), "wbx"));
  }
  if (!f) return kFileOpenFailed;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
            std::fflush(f.get()) == 0;
  ok = std::fclose(f.release()) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, path, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    return kFileWriteFailed;
  }
  return 0;
#endif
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
