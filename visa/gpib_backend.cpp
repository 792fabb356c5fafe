/*
 * Drives GPIB instruments through functions looked up in libgpib at run time. Lib() loads the
 * library once for the process and keeps either the function table or the reason it failed; the
 * open, the availability check and the device search all start there. An opened backend owns one
 * device descriptor, sets the library's time-out from the deadline before each transfer, clear or
 * poll, and turns the returned status word into a VISA status.
 */
#include "visa/gpib_backend.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace visa {
namespace {

// kErr, kTimo and kEnd are bits of the status word a library call returns, kReos is a flag for
// ibeos, and the last three are codes from ThreadIberr.
constexpr int kErr = 0x8000;
constexpr int kTimo = 0x4000;
constexpr int kEnd = 0x2000;
constexpr int kReos = 0x400;
constexpr int kEabo = 6;
constexpr int kEcic = 1;
constexpr int kEnol = 2;

struct GpibLib {
  int (*ibdev)(int, int, int, int, int, int) = nullptr;
  int (*ibwrt)(int, const void*, long) = nullptr;
  int (*ibrd)(int, void*, long) = nullptr;
  int (*ibrsp)(int, char*) = nullptr;
  int (*ibclr)(int) = nullptr;
  int (*ibtmo)(int, int) = nullptr;
  int (*ibeot)(int, int) = nullptr;
  int (*ibeos)(int, int) = nullptr;
  int (*ibonl)(int, int) = nullptr;
  int (*ibln)(int, int, int, short*) = nullptr;
  int (*ThreadIberr)() = nullptr;
  long (*ThreadIbcntl)() = nullptr;
  std::string why;
  bool ok = false;
};

template <typename F>
bool Bind(void* h, const char* name, F* f, std::string* missing) {
  *f = reinterpret_cast<F>(::dlsym(h, name));
  if (!*f) *missing = name;
  return *f != nullptr;
}

const GpibLib& Lib() {
  // Never unloaded, so the function pointers and the reference that backends hold stay valid. A
  // failed load is remembered too and not tried again.
  static GpibLib lib;
  static std::once_flag once;
  std::call_once(once, [] {
    void* h = ::dlopen("libgpib.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = ::dlerror();
      lib.why = std::string("GPIB needs the system GPIB library libgpib.so.0, which could not be loaded (") +
                (e ? e : "unknown reason") + ")";
      return;
    }
    std::string missing;
    // The && chain stops at the first function not found, so `missing` names that one.
    const bool all = Bind(h, "ibdev", &lib.ibdev, &missing) && Bind(h, "ibwrt", &lib.ibwrt, &missing) &&
                     Bind(h, "ibrd", &lib.ibrd, &missing) && Bind(h, "ibrsp", &lib.ibrsp, &missing) &&
                     Bind(h, "ibclr", &lib.ibclr, &missing) && Bind(h, "ibtmo", &lib.ibtmo, &missing) &&
                     Bind(h, "ibeot", &lib.ibeot, &missing) && Bind(h, "ibeos", &lib.ibeos, &missing) &&
                     Bind(h, "ibonl", &lib.ibonl, &missing) && Bind(h, "ThreadIberr", &lib.ThreadIberr, &missing) &&
                     Bind(h, "ThreadIbcntl", &lib.ThreadIbcntl, &missing);
    if (!all) {
      lib.why = "libgpib.so.0 lacks the function " + missing;
      return;
    }
    Bind(h, "ibln", &lib.ibln, &missing);  // only the device search needs it
    lib.ok = true;
  });
  return lib;
}

// Must run before the thread makes another library call, which could replace the error code
// ThreadIberr returns. The time-out bit goes first, whatever that code says.
ViStatus ErrorStatus(const GpibLib& lib, int sta) {
  if (sta & kTimo) return VI_ERROR_TMO;
  switch (lib.ThreadIberr()) {
    case kEabo: return VI_ERROR_TMO;
    case kEcic: return VI_ERROR_NCIC;
    case kEnol: return VI_ERROR_NLISTENERS;
    default: return VI_ERROR_IO;
  }
}

// Owns the descriptor `ud`, which the destructor takes offline; `clock` is kept by reference and
// must outlive the backend.
class GpibBackend final : public Backend {
 public:
  GpibBackend(const GpibLib& lib, int ud, const base::Clock& clock) : lib_(lib), ud_(ud), clock_(clock) {}
  ~GpibBackend() override { lib_.ibonl(ud_, 0); }

  // The whole room goes to one ibrd: the device ends its message with EOI (or the
  // end-of-string byte), and byte-sized reads misbehave on some adapters.
  Chunk Fill(std::uint8_t* buf, std::size_t max, TimePoint deadline) override {
    Chunk c;
    SetTimeout(deadline);
    const int sta = lib_.ibrd(ud_, buf, static_cast<long>(max));
    // Taken on failure too: bytes that arrived before a time-out go back with the error status,
    // and a negative count becomes 0.
    c.count = static_cast<std::size_t>(std::max<long>(lib_.ThreadIbcntl(), 0));
    c.end = (sta & kEnd) != 0;
    if (sta & kErr) c.status = ErrorStatus(lib_, sta);
    return c;
  }

  ViStatus Write(const std::uint8_t* data, std::size_t n, bool end, TimePoint deadline, std::size_t* written) override {
    SetTimeout(deadline);
    // The setting stays with the descriptor, so each write gives it anew; otherwise a write would
    // inherit the choice of the one before.
    lib_.ibeot(ud_, end ? 1 : 0);
    const int sta = lib_.ibwrt(ud_, data, static_cast<long>(n));
    *written = static_cast<std::size_t>(std::max<long>(lib_.ThreadIbcntl(), 0));
    return (sta & kErr) ? ErrorStatus(lib_, sta) : VI_SUCCESS;
  }

  ViStatus ConfigureTermination(bool termchar_en, std::uint8_t termchar) override {
    // The low byte holds the character and kReos makes reads stop at it: '\n' gives 0x40A. Zero
    // turns the check off.
    const int sta = lib_.ibeos(ud_, termchar_en ? (termchar | kReos) : 0);
    return (sta & kErr) ? ErrorStatus(lib_, sta) : VI_SUCCESS;
  }

  ViStatus Clear(std::chrono::milliseconds, TimePoint deadline) override {
    SetTimeout(deadline);
    const int sta = lib_.ibclr(ud_);
    return (sta & kErr) ? ErrorStatus(lib_, sta) : VI_SUCCESS;
  }

  ViStatus ReadStatusByte(ViUInt16* stb, TimePoint deadline) override {
    SetTimeout(deadline);
    char b = 0;
    const int sta = lib_.ibrsp(ud_, &b);
    // On failure *stb stays as it was.
    if (sta & kErr) return ErrorStatus(lib_, sta);
    *stb = static_cast<unsigned char>(b);
    return VI_SUCCESS;
  }

 private:
  void SetTimeout(TimePoint deadline) {
    const long long ms = MillisecondsLeft(clock_, deadline);
    // The library's "no time-out" code is 0; a spent deadline gets the shortest wait.
    lib_.ibtmo(ud_, ms < 0 ? 0 : std::max(GpibTimeoutCode(ms), 1));
  }

  const GpibLib& lib_;
  int ud_;
  const base::Clock& clock_;
};

}  // namespace

// Picks the first limit that is not below the wait: 50 ms is 50000 us, more than code 8 allows
// (30000), so code 9 (100 ms) is returned. Waits above 1000 s get code 17.
int GpibTimeoutCode(long long ms) {
  // Code k waits kLimitsUs[k] microseconds.
  static constexpr long long kLimitsUs[] = {0,         10,         30,          100,         300,
                                            1000,      3000,       10000,       30000,       100000,
                                            300000,    1000000,    3000000,     10000000,    30000000,
                                            100000000, 300000000,  1000000000};
  if (ms <= 0) return 0;
  const long long us = ms * 1000;
  for (int k = 1; k < 18; ++k) {
    if (kLimitsUs[k] >= us) return k;
  }
  return 17;
}

bool GpibAvailable(std::string* why) {
  const GpibLib& lib = Lib();
  if (!lib.ok && why) *why = lib.why;
  return lib.ok;
}

std::unique_ptr<Backend> OpenGpibBackend(const ResourceName& name, const base::Clock& clock, ViStatus* status,
                                         std::string* why) {
  const GpibLib& lib = Lib();
  if (!lib.ok) {
    *status = VI_ERROR_LIBRARY_NFOUND;
    *why = lib.why;
    return nullptr;
  }
  // Secondary address 5 is passed as 101; 0 means there is none.
  const int sad = name.secondary ? 96 + *name.secondary : 0;
  const int ud = lib.ibdev(name.board, name.primary, sad, 13 /* 10 s */, 1, 0);
  if (ud < 0) {
    *status = VI_ERROR_RSRC_NFOUND;
    *why = "the GPIB library has no board " + std::to_string(name.board) + " or no device at address " +
           std::to_string(name.primary);
    return nullptr;
  }
  *status = VI_SUCCESS;
  return std::make_unique<GpibBackend>(lib, ud, clock);
}

std::vector<ResourceName> ListGpibDevices() {
  std::vector<ResourceName> found;
  const GpibLib& lib = Lib();
  // ibln may be null although `ok` is set.
  if (!lib.ok || !lib.ibln) return found;
  const int board_ud = lib.ibdev(0, 0, 0, 9 /* 100 ms */, 1, 0);
  if (board_ud < 0) return found;
  for (int pad = 1; pad <= 30; ++pad) {
    short listener = 0;
    // Asks about the primary address alone; an error counts as nobody there, and the search goes
    // on.
    const int sta = lib.ibln(board_ud, pad, 0, &listener);
    if (!(sta & kErr) && listener) {
      ResourceName n;
      n.intf = Interface::Gpib;
      n.primary = static_cast<std::uint16_t>(pad);
      found.push_back(n);
    }
  }
  lib.ibonl(board_ud, 0);
  return found;
}

}  // namespace visa
