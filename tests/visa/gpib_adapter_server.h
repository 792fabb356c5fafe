#pragma once
// A GPIB controller speaking the '++' command protocol in front of simulated
// analyzers, for the adapter backend's tests: it serves a real pseudo-terminal or a
// TCP port from its own thread, takes commands and escaped data lines as an adapter
// does, forwards data to the analyzer at the current address and answers "++read",
// "++spoll" and "++ver" from it. It starts as an adapter another program left behind:
// device mode, read-after-write on, end-of-transmission characters on.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/analyzer.h"

namespace visa_test {

class AdapterServer {
 public:
  enum class Transport { Pty, Tcp };

  explicit AdapterServer(Transport transport);
  ~AdapterServer();
  AdapterServer(const AdapterServer&) = delete;
  AdapterServer& operator=(const AdapterServer&) = delete;

  /// Puts `analyzer` on the bus at `address`; call before Start().
  void Attach(int address, sim::Analyzer& analyzer);
  void Start();

  /// The visa.conf target that reaches this adapter.
  std::string Target() const;
  /// Every line received, in order: commands as sent ("++addr 7"), data lines as
  /// "data: " (EOI off) or "data+eoi: " followed by the bytes after unescaping. Waits
  /// (boundedly) for `at_least` lines: what needs no answer is taken in at its own pace.
  std::vector<std::string> Log(std::size_t at_least = 0) const;
  void ClearLog();
  /// Every byte received, as it came; waits likewise for `at_least` bytes.
  std::string Raw(std::size_t at_least = 0) const;

  /// A silent adapter takes everything in and answers nothing.
  void SetSilent(bool silent) { silent_ = silent; }
  /// TCP: the adapter closes the connection; returns once it has.
  void DropClient();

 private:
  void Run();
  void Serve(int fd);
  void Take(const char* bytes, std::size_t n);
  void Line(const std::string& text, bool command);
  void Command(const std::string& text);
  void ReadReply(int stop_char);
  void Reply(const std::string& bytes);
  sim::Analyzer* Addressed() const;

  Transport transport_;
  std::map<int, sim::Analyzer*> analyzers_;
  std::thread thread_;
  int wake_[2] = {-1, -1};
  int master_ = -1, slave_ = -1;  // pty
  int listener_ = -1;             // tcp
  int client_ = -1;               // the descriptor being served (server thread only)
  std::string slave_path_;
  std::uint16_t port_ = 0;
  std::atomic<bool> silent_{false};
  std::atomic<bool> drop_{false};
  std::atomic<bool> stop_{false};

  mutable std::mutex mutex_;  // guards log_, raw_, drops_
  mutable std::condition_variable changed_;  // a line, a byte or a drop came
  int drops_ = 0;
  std::vector<std::string> log_;
  std::string raw_;

  // Adapter state, server thread only.
  std::string line_;
  bool escaped_ = false;
  int plus_ = 0;  // unescaped '+' the line began with, up to two
  int address_ = 0;
  bool controller_ = false;
  bool auto_read_ = true;
  bool eoi_ = true;
  int eos_ = 0;
  bool eot_enable_ = true;
  int eot_char_ = 0x7F;
  int read_tmo_ms_ = 1000;
};

}  // namespace visa_test
