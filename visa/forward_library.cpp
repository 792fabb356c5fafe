#include "visa/forward_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace visa {
namespace {

// Loading runs the library's own start-up code, so only a file that neither another
// user nor a group can have put there or changed is loaded (as for any trusted
// configuration of a program).
std::string Untrusted(const std::string& path) {
  if (path.empty() || path.front() != '/') return "the library must be given by an absolute path, not '" + path + "'";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return path + " does not exist";
  if (!S_ISREG(st.st_mode)) return path + " is no file";
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return path + " belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " may be changed by other users";
  return {};
}

struct Loaded {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<ForwardLibrary>> libraries;
};

Loaded& TheLoaded() {
  static Loaded l;
  return l;
}

template <typename F>
void Bind(void* handle, const char* name, F* f, std::string* missing) {
  *f = reinterpret_cast<F>(::dlsym(handle, name));
  if (*f) return;
  if (!missing->empty()) *missing += ", ";
  *missing += name;
}

}  // namespace

LoadResult LoadForwardLibrary(const std::string& path, const ForwardLibrary** lib, std::string* why) {
  *lib = nullptr;
  Loaded& loaded = TheLoaded();
  std::lock_guard lock(loaded.mutex);
  if (auto it = loaded.libraries.find(path); it != loaded.libraries.end()) {
    *lib = it->second.get();
    return LoadResult::Loaded;
  }
  if (std::string untrusted = Untrusted(path); !untrusted.empty()) {
    *why = std::move(untrusted);
    return LoadResult::Refused;
  }
  // Local: the library's names must not take the place of ours in later loads.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    *why = "cannot load " + path + " (" + (e ? e : "unknown reason") + ")";
    return LoadResult::Refused;
  }
  if (::dlsym(handle, "viOpenDefaultRM") == reinterpret_cast<void*>(&::viOpenDefaultRM)) {
    ::dlclose(handle);  // only drops the reference just taken on ourselves
    return LoadResult::Self;
  }
  // A refused library stays loaded: its start-up code has run and may have left threads.
  auto made = std::make_unique<ForwardLibrary>();
  made->path = path;
  std::string missing;
#define QUENDA_VISA_BIND_OPERATION(name) Bind(handle, #name, &made->name, &missing);
  QUENDA_VISA_FORWARDED_OPERATIONS(QUENDA_VISA_BIND_OPERATION)
#undef QUENDA_VISA_BIND_OPERATION
  std::string optional_missing;  // not a reason to refuse
#define QUENDA_VISA_BIND_OPTIONAL(name) Bind(handle, #name, &made->name, &optional_missing);
  QUENDA_VISA_OPTIONAL_FORWARDED_OPERATIONS(QUENDA_VISA_BIND_OPTIONAL)
#undef QUENDA_VISA_BIND_OPTIONAL
  if (!missing.empty()) {
    *why = path + " lacks " + missing;
    return LoadResult::Refused;
  }
  *lib = made.get();
  loaded.libraries.emplace(path, std::move(made));
  return LoadResult::Loaded;
}

}  // namespace visa
