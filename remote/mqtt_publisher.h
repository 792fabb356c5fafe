#pragma once
// The run's readings to an MQTT broker: one JSON message per logged row, QoS 1, in
// order. The publisher has its own thread and a bounded queue; while the broker is away
// the queue holds what it can, later rows are dropped and counted, and it reconnects by
// itself (waiting longer after each failure). The run and its log file never wait for it.
//
// A message:
//   {"seq":7,"time":"2027-01-05T10:00:01.500Z","analyzer":"VARO4 serial 101234, ...",
//    "date":"05-01-2027","clock":"10:00:01",
//    "values":{"Utrms1":{"value":229.8,"unit":"V"},...}}
// `seq` counts every reading from 1, dropped ones too: a gap is what was dropped, a
// repeated number a message sent again after a lost acknowledgement.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "measure/row_tap.h"
#include "remote/run_model.h"

namespace remote {

struct MqttTarget {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string topic;
};

/// mqtt://HOST[:PORT]/TOPIC or mqtts://... (ports 1883 and 8883 by default; an IPv6 host
/// in brackets). "" when it parses, else the problem.
std::string ParseMqttUrl(const std::string& url, MqttTarget* target);

struct MqttLogin {
  std::string user, password;
};

/// The user name (first line) and password (second line) from `path`, a regular file of
/// the user's that nobody else may read. "" when read, else the problem (the file's
/// contents are never part of it).
std::string ReadMqttLogin(const std::string& path, MqttLogin* login);

struct PublisherOptions {
  MqttTarget target;
  std::optional<MqttLogin> login;
  std::string ca_file;             // mqtts: the authorities to trust; "" the system's
  std::size_t queue = 100000;      // readings held while the broker is away
  int keepalive_s = 30;
  std::chrono::milliseconds first_retry{500}, last_retry{10000};
  std::size_t in_flight = 100;     // messages sent and not yet acknowledged
};

/// The JSON message of one row (see above).
std::string ReadingMessage(std::uint64_t seq, const measure::TappedRow& row,
                           const std::vector<Column>& columns, const std::string& analyzer);

class MqttPublisher {
 public:
  /// `report` gets each line worth telling (connected, lost, what was dropped); it is
  /// called on the publisher's thread (it must not call back), never with a credential.
  MqttPublisher(base::Clock& clock, PublisherOptions o, std::function<void(const std::string&)> report);
  ~MqttPublisher();  // publishes what is queued if connected (briefly), then stops
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  /// The queue to attach to the run (measure::AttachRows).
  std::shared_ptr<measure::RowQueue> rows() const;
  void SetContext(std::vector<Column> columns, std::string analyzer);
  /// Waits at most `limit` (on the clock) until every queued reading is acknowledged.
  bool Flush(std::chrono::milliseconds limit);

  struct Counts {
    bool connected = false;
    std::uint64_t acknowledged = 0;  // readings the broker took
    std::uint64_t dropped = 0;       // readings dropped: the queue was full
    std::size_t queued = 0;          // readings waiting or in flight
  };
  Counts counts() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace remote
