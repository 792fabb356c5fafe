#pragma once
// Ctrl+C (SIGINT) and SIGTERM as a stop request: the handler only writes a byte into a
// pipe; the program's own stop and close then run on the UI thread, which waits on it.

#include <chrono>

namespace cli {

/// What asks a run to stop from outside.
class StopRequest {
 public:
  virtual ~StopRequest() = default;
  /// Waits up to `limit` for a request; true once one came (and from then on).
  virtual bool Wait(std::chrono::milliseconds limit) = 0;
  /// While nothing has been done that a stop must undo (the search, the discovery,
  /// loading), a request may end the process at once instead.
  virtual void ExitAtOnce(bool) {}
};

/// The exit code of a command ended by Ctrl+C before it did anything.
inline constexpr int kInterrupted = 130;

/// The process's SIGINT and SIGTERM; one object at a time. The handlers are put back
/// when it goes. A second signal ends the process at once (exit 130), as does the
/// first while ExitAtOnce is on.
class StopSignals final : public StopRequest {
 public:
  StopSignals();
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool Wait(std::chrono::milliseconds limit) override;
  void ExitAtOnce(bool on) override;

 private:
  bool requested_ = false;
};

}  // namespace cli
