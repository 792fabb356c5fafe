#pragma once
// Serves an analyzer on a pseudo-terminal: the host opens the slave (through a
// symlink at a chosen path) as if it were a serial port.
//
// A break never reaches a pty master, and a flush notice can overtake bytes not yet
// read, so a device clear is recognised by its own bytes: the serial clear writes a
// space and a zero byte ahead of its break, and no command holds a zero byte. What the
// host sent before the zero byte runs first, in order; what follows runs after it.
// The server keeps the slave open itself, so the host may close and reopen it, and
// reads the host's line speed from it.

#include <string>

#include "sim/server_loop.h"

namespace sim {

class PtyServer final : public Endpoint {
 public:
  PtyServer(Analyzer& analyzer, base::Clock& clock) : pipe_(analyzer, clock) {}
  ~PtyServer() override;
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  /// Creates the pseudo-terminal and the symlink `link_path` to its slave (replacing
  /// an older symlink there). 0, or a negative errno.
  int Open(const std::string& link_path);
  const std::string& slave_name() const { return slave_name_; }
  const std::string& link_path() const { return link_path_; }
  /// Bytes the host wrote that the server has not taken in yet.
  std::size_t Unread() const;

  void Fill(std::vector<pollfd>& fds) override;
  void Service(const pollfd* fds, std::size_t count) override;
  std::optional<base::Clock::TimePoint> Deadline() const override { return pipe_.Deadline(); }

 private:
  int Create();
  void Close();
  void ReadMaster();

  Pipe pipe_;
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  std::string link_path_;
};

/// The bit rate of a termios speed code, 0 when unknown.
unsigned BaudOfSpeed(unsigned speed_code);
/// The termios speed code of a bit rate, 0 when the rate has none.
unsigned SpeedOfBaud(unsigned baud);

}  // namespace sim
