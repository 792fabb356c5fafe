/*
 * Turns SIGINT and SIGTERM into something poll can wait for. The constructor resets the shared
 * globals and tries to open the pipe before it installs the handler, which writes to the pipe;
 * Wait polls the read end and latches the result in requested_. The destructor restores the old
 * handlers before it closes the pipe, so a signal arriving in between no longer reaches this
 * handler.
 */
#include "tools/quenda-cli/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace cli {
namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_old_int {}, g_old_term {};
std::atomic<int> g_signals{0};
std::atomic<bool> g_at_once{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "used in a signal handler");

extern "C" void OnStopSignal(int) {
  // fetch_add returns the count before this signal: 0 for the first, 1 for the second, which
  // therefore exits here.
  if (g_signals.fetch_add(1) > 0 || g_at_once.load()) ::_exit(kInterrupted);
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request.
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  g_signals = 0;
  g_at_once = false;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &g_old_int);
  sigaction(SIGTERM, &sa, &g_old_term);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void StopSignals::ExitAtOnce(bool on) { g_at_once = on; }

bool StopSignals::Wait(std::chrono::milliseconds limit) {
  if (requested_) return true;
  if (g_pipe[0] < 0) {
    ::poll(nullptr, 0, static_cast<int>(limit.count()));
    return false;
  }
  pollfd p{g_pipe[0], POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) > 0 && (p.revents & POLLIN)) {
    char drain[16];
    // The read end is non-blocking, so the loop ends once the pipe is empty instead of hanging.
    while (::read(g_pipe[0], drain, sizeof drain) > 0) {
    }
    requested_ = true;
  }
  return requested_;
}

}  // namespace cli
