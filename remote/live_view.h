#pragma once
// The read-only live view of a run: a small web server on its own thread that serves
// the built-in page and pushes the run's picture over a WebSocket, a few times a second
// at most whatever the measuring cycle.
//
// Every request must carry the access token made at start (else 401); only GET is
// answered, and only for the built-in files (no client's path ever reaches the disk).
// Watchers are bounded in number, and each has a bounded send queue: a watcher that
// does not keep up is dropped. The run hands its rows to a bounded queue (rows()) and
// never waits for the view.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "measure/row_tap.h"
#include "remote/run_model.h"

namespace remote {

struct LiveViewOptions {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: a free port
  int max_clients = 32;
  std::size_t client_queue_bytes = 1 << 20;  // unsent bytes that drop a watcher
  /// Time between pushes; at least kMinPushInterval. Zero: only PushNow() pushes.
  std::chrono::milliseconds push_interval{250};
  std::size_t history = 600;      // trend points kept per run
  std::size_t row_queue = 65536;  // rows waiting for the next push
};

inline constexpr std::chrono::milliseconds kMinPushInterval{200};

/// "ADDR:PORT", "[V6ADDR]:PORT" or "PORT" into `o`; false when it does not parse.
bool ParseServeAddress(const std::string& text, LiveViewOptions* o);

class LiveView {
 public:
  /// Starts serving; nullptr with `error` set when it cannot (address in use, ...).
  /// A Qt core application must exist, or is made here on the calling thread.
  static std::unique_ptr<LiveView> Start(const LiveViewOptions& o, std::string* error);
  ~LiveView();
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  /// The queue to attach to the run (measure::AttachRows).
  std::shared_ptr<measure::RowQueue> rows() const;
  /// http://ADDR:PORT/?token=TOKEN
  std::string Url() const;
  const std::string& token() const;
  int port() const;

  /// What the page shows besides the rows; any thread.
  void SetContext(RunContext c);
  /// Pushes what is new at once and returns when it has been handed to every watcher.
  void PushNow();

  /// Processor seconds the server's thread has used so far (for the benchmark).
  double ServerCpuSeconds();

  struct Counts {
    int clients = 0;                  // watchers connected now
    std::uint64_t dropped_slow = 0;   // watchers dropped for not keeping up
    std::uint64_t refused_full = 0;   // watchers refused: as many as allowed already
    std::uint64_t refused_token = 0;  // requests refused: no or a wrong token
    std::uint64_t pushes = 0;         // messages handed to watchers
  };
  Counts counts() const;

  class Impl;

 private:
  class Runner;
  LiveView(std::unique_ptr<Runner> runner, Impl* impl);
  std::unique_ptr<Runner> runner_;
  Impl* impl_;  // lives on the runner's thread until it ends
};

}  // namespace remote
