// The publisher: its URL and login file, its messages, and a real broker (Debian's
// mosquitto, started by the test on a loopback port) that is stopped and started again
// in the middle of a run.

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>

#include "base/clock.h"
#include "remote/mqtt_publisher.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/exec_args.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::Cli;

constexpr const char* kBroker = "/usr/sbin/mosquitto";

struct UrlCase {
  const char* name;
  const char* url;
  const char* problem;  // "" parses
  bool tls;
  const char* host;
  int port;
  const char* topic;
};

class MqttUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttUrl, Parses) {
  const UrlCase& c = GetParam();
  remote::MqttTarget t;
  const std::string problem = remote::ParseMqttUrl(c.url, &t);
  EXPECT_EQ(problem.empty(), std::string(c.problem).empty()) << problem;
  if (!problem.empty()) {
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    return;
  }
  EXPECT_EQ(t.tls, c.tls);
  EXPECT_EQ(t.host, c.host);
  EXPECT_EQ(t.port, c.port);
  EXPECT_EQ(t.topic, c.topic);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, MqttUrl,
    ::testing::Values(
        UrlCase{"plain", "mqtt://broker.lan/lab/bench3", "", false, "broker.lan", 1883, "lab/bench3"},
        UrlCase{"tls", "mqtts://broker.lan/lab", "", true, "broker.lan", 8883, "lab"},
        UrlCase{"port", "mqtt://10.0.0.2:1999/a", "", false, "10.0.0.2", 1999, "a"},
        UrlCase{"ipv6", "mqtt://[::1]:1884/a/b", "", false, "::1", 1884, "a/b"},
        UrlCase{"no_topic", "mqtt://host/", "no topic", false, "", 0, ""},
        UrlCase{"no_slash", "mqtt://host", "no topic", false, "", 0, ""},
        UrlCase{"wildcard", "mqtt://host/a/#", "wildcards", false, "", 0, ""},
        UrlCase{"login_in_url", "mqtt://user:secret@host/a", "login file", false, "", 0, ""},
        UrlCase{"other_scheme", "http://host/a", "mqtt://", false, "", 0, ""},
        UrlCase{"bad_port", "mqtt://host:99999/a", "bad port", false, "", 0, ""},
        UrlCase{"empty_port", "mqtt://host:/a", "bad port", false, "", 0, ""},
        UrlCase{"no_host", "mqtt:///a", "no host", false, "", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

using test_support::TempDir;

TEST(MqttLogin, OnlyAFileNobodyElseMayReadIsTaken) {
  TempDir dir;
  const fs::path file = dir.path() / "login";
  std::ofstream(file) << "bench3\ns3cr3t-pass\n";
  struct Case {
    const char* name;
    mode_t mode;
    bool taken;
  };
  for (const Case& c : {Case{"owner only", 0600, true}, Case{"owner read only", 0400, true},
                        Case{"group may read", 0640, false}, Case{"all may read", 0644, false},
                        Case{"others may write", 0602, false}}) {
    ::chmod(file.c_str(), c.mode);
    remote::MqttLogin login;
    const std::string problem = remote::ReadMqttLogin(file.string(), &login);
    EXPECT_EQ(problem.empty(), c.taken) << c.name << ": " << problem;
    EXPECT_EQ(problem.find("s3cr3t"), std::string::npos) << "a problem never shows the password";
    if (c.taken) {
      EXPECT_EQ(login.user, "bench3");
      EXPECT_EQ(login.password, "s3cr3t-pass");
    }
  }
  ::chmod(file.c_str(), 0600);
  const fs::path link = dir.path() / "link";
  fs::create_symlink(file, link);
  remote::MqttLogin login;
  EXPECT_FALSE(remote::ReadMqttLogin(link.string(), &login).empty()) << "a link is not followed";
  EXPECT_FALSE(remote::ReadMqttLogin((dir.path() / "missing").string(), &login).empty());
  std::ofstream(file, std::ios::trunc) << "\npassword-only\n";
  EXPECT_NE(remote::ReadMqttLogin(file.string(), &login).find("no user name"), std::string::npos);
}

TEST(MqttMessage, CarriesTimeIdentityAndValuesWithUnits) {
  const measure::TappedRow row{1798074245123000000, "24-12-2026", "01:04:05", {229.8, 1.0 / 0.0}};
  EXPECT_EQ(remote::ReadingMessage(7, row, {{"Utrms1", "V"}, {"P1", "W"}}, "VARO4 serial 101234"),
            "{\"seq\":7,\"time\":\"2026-12-24T01:04:05.123Z\",\"analyzer\":\"VARO4 serial 101234\","
            "\"date\":\"24-12-2026\",\"clock\":\"01:04:05\",\"values\":{\"Utrms1\":{\"value\":229.8,"
            "\"unit\":\"V\"},\"P1\":{\"value\":null,\"unit\":\"W\"}}}");
}

/// True as soon as `done()` is, looked at every 10 ms for at most `limit`.
template <class F>
bool Eventually(F done, std::chrono::milliseconds limit = 30000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

/// A loopback port nobody listens on now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

/// Debian's broker on a loopback port, keeping its sessions across a restart.
class Broker {
 public:
  Broker() : port_(FreePort()) { Configure(""); }
  /// `more`: further lines of the broker's configuration (another listener, say).
  void Configure(const std::string& more) {
    std::ofstream(dir_.path() / "broker.conf")
        << "per_listener_settings false\nallow_anonymous true\npersistence true\n"
        << "persistence_location " << dir_.path().string() << "/\n"
        // Started by root it would become another user, who may not write here.
        << "user " << ::getpwuid(::geteuid())->pw_name << "\n"
        << "listener " << port_ << " 127.0.0.1\n"
        << more;
  }
  const fs::path& dir() const { return dir_.path(); }
  ~Broker() { Stop(); }

  bool Start() {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      test_support::ExecArgs({kBroker, "-c", (dir_.path() / "broker.conf").string()});
    }
    return Eventually([this] { return Accepts(port_); });
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  TempDir dir_;
  int port_;
  pid_t pid_ = -1;
};

/// A subscriber with a session the broker keeps: what it got, in order.
class Subscriber {
 public:
  Subscriber(int port, const std::string& topic) : topic_(topic) {
    mosquitto_lib_init();
    m_ = mosquitto_new("quenda-test-watcher", false, this);
    mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_, [](mosquitto* m, void* self, int rc) {
      if (rc == 0) mosquitto_subscribe(m, nullptr, static_cast<Subscriber*>(self)->topic_.c_str(), 1);
    });
    mosquitto_subscribe_callback_set(m_, [](mosquitto*, void* self, int, int, const int*) {
      static_cast<Subscriber*>(self)->subscribed_ = true;
    });
    mosquitto_message_callback_set(m_, [](mosquitto*, void* self, const mosquitto_message* msg) {
      auto* s = static_cast<Subscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->got_.emplace_back(static_cast<const char*>(msg->payload), msg->payloadlen);
    });
    mosquitto_reconnect_delay_set(m_, 1, 1, false);
    mosquitto_connect(m_, "127.0.0.1", port, 30);
    mosquitto_loop_start(m_);
  }
  ~Subscriber() {
    mosquitto_disconnect(m_);
    mosquitto_loop_stop(m_, false);  // the disconnect ends its thread; no cancel
    mosquitto_destroy(m_);
  }
  bool subscribed() const { return subscribed_; }
  std::vector<std::string> Got() const {
    std::lock_guard lock(mutex_);
    return got_;
  }
  /// The seq numbers received, in order.
  std::vector<std::uint64_t> Seqs() const {
    std::vector<std::uint64_t> out;
    for (const std::string& m : Got()) out.push_back(std::stoull(m.substr(m.find(':') + 1)));
    return out;
  }
  std::size_t Distinct() const {
    const auto s = Seqs();
    return std::set<std::uint64_t>(s.begin(), s.end()).size();
  }

 private:
  std::string topic_;
  mosquitto* m_;
  std::atomic<bool> subscribed_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> got_;
};

class MqttBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBroker))
      GTEST_SKIP() << "no " << kBroker << ": the package mosquitto is missing (tools/install-deps)";
    ASSERT_TRUE(broker_.Start());
  }
  std::unique_ptr<remote::MqttPublisher> Publisher(std::size_t queue) {
    remote::PublisherOptions o;
    EXPECT_EQ(remote::ParseMqttUrl("mqtt://127.0.0.1:" + std::to_string(broker_.port()) + "/lab/bench3",
                                   &o.target),
              "");
    o.queue = queue;
    o.first_retry = 50ms;
    o.last_retry = 200ms;
    auto p = std::make_unique<remote::MqttPublisher>(clock_, o, [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      reports_ += line + "\n";
    });
    p->SetContext({{"Utrms1", "V"}, {"P1", "W"}}, "VARO4 serial 101234");
    return p;
  }
  void Rows(remote::MqttPublisher& p, int n) {
    for (int i = 0; i < n; ++i, ++next_) {
      const double v[2] = {230.0 + static_cast<double>(next_), static_cast<double>(next_)};
      p.rows()->Row(1798074245000000000 + next_ * 500000000LL, "24-12-2026", "01:04:05", v, 2);
    }
  }
  std::string Reports() {
    std::lock_guard lock(mutex_);
    return reports_;
  }

  base::SystemClock clock_;  // the broker's sockets run in real time
  Broker broker_;
  std::mutex mutex_;
  std::string reports_;
  std::int64_t next_ = 0;
};

TEST_F(MqttBroker, MessagesArriveInOrderAndComplete) {
  Subscriber sub(broker_.port(), "lab/bench3");
  ASSERT_TRUE(Eventually([&] { return sub.subscribed(); }));
  auto p = Publisher(1000);
  Rows(*p, 300);
  ASSERT_TRUE(Eventually([&] { return sub.Got().size() >= 300; })) << sub.Got().size() << "\n" << Reports();
  const auto seqs = sub.Seqs();
  for (std::size_t i = 0; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], i + 1);
  const std::string last = sub.Got().back();
  EXPECT_NE(last.find("\"time\":\"2026-12-24T01:06:34.500Z\""), std::string::npos) << last;
  EXPECT_NE(last.find("\"analyzer\":\"VARO4 serial 101234\""), std::string::npos) << last;
  EXPECT_NE(last.find("\"Utrms1\":{\"value\":529,\"unit\":\"V\"}"), std::string::npos) << last;
  EXPECT_TRUE(p->Flush(10s));
  EXPECT_EQ(p->counts().acknowledged, 300u);
  EXPECT_EQ(p->counts().dropped, 0u);
  EXPECT_NE(Reports().find("MQTT: publishing to 127.0.0.1:"), std::string::npos) << Reports();
}

TEST_F(MqttBroker, ABrokerAwayCostsOnlyWhatTheQueueCouldNotHold) {
  Subscriber sub(broker_.port(), "lab/bench3");
  ASSERT_TRUE(Eventually([&] { return sub.subscribed(); }));
  auto p = Publisher(50);
  Rows(*p, 20);
  ASSERT_TRUE(Eventually([&] { return sub.Distinct() >= 20; })) << Reports();
  broker_.Stop();
  ASSERT_TRUE(Eventually([&] { return !p->counts().connected; })) << Reports();
  Rows(*p, 80);  // 50 held, 30 beyond the queue
  ASSERT_TRUE(Eventually([&] { return p->counts().dropped == 30; })) << Reports();
  EXPECT_EQ(p->counts().queued, 50u);
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(Eventually([&] { return sub.Distinct() >= 70; })) << sub.Distinct() << "\n" << Reports();
  Rows(*p, 1);  // the first reading after the gap tells what was dropped
  ASSERT_TRUE(Eventually([&] { return sub.Distinct() >= 71; })) << Reports();
  // In order (a reading sent again after a lost acknowledgement repeats its number),
  // every held reading there, the dropped ones not.
  std::uint64_t highest = 0;
  std::set<std::uint64_t> seen;
  for (std::uint64_t s : sub.Seqs()) {
    EXPECT_TRUE(s > highest || seen.count(s)) << s << " after " << highest;
    highest = std::max(highest, s);
    seen.insert(s);
  }
  for (std::uint64_t s = 1; s <= 70; ++s) EXPECT_TRUE(seen.count(s)) << s;
  for (std::uint64_t s = 71; s <= 100; ++s) EXPECT_FALSE(seen.count(s)) << s;
  EXPECT_TRUE(seen.count(101));
  const std::string r = Reports();
  EXPECT_NE(r.find("MQTT: lost the broker at 127.0.0.1:"), std::string::npos) << r;
  EXPECT_NE(r.find("MQTT: dropped 30 readings (seq 71 to 100): the queue of 50 was full"), std::string::npos)
      << r;
}

TEST_F(MqttBroker, ARunOfTheCommandLinePublishesEveryLoggedRow) {
  Subscriber sub(broker_.port(), "lab/cli");
  ASSERT_TRUE(Eventually([&] { return sub.subscribed(); }));
  cli_test::TempDir dir;
  cli_test::InDir in(dir.path());
  cli_test::Write(dir.path() / "visa.conf", cli_test::kAliases);
  cli_test::MakeConfig("VARO4", dir.path() / "pub.qcf", "pub.txt", "00:00:03");
  const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker_.port()) + "/lab/cli";
  {
    // A login file others may read is refused before anything starts.
    cli_test::Write(dir.path() / "login", "bench3\nsecret-word\n");
    ::chmod((dir.path() / "login").c_str(), 0644);
    Cli refused(dir.path(), {"run", "pub.qcf", "--publish", url, "--publish-login", "login"});
    EXPECT_EQ(refused.Wait(60s), 2);
    EXPECT_NE(refused.err().find("may be read by others"), std::string::npos) << refused.err();
    EXPECT_EQ(refused.err().find("secret-word"), std::string::npos);
  }
  Cli cli(dir.path(), {"run", "pub.qcf", "--publish", url});
  ASSERT_EQ(cli.Wait(60s), 0) << cli.err();
  // The log file's data lines (not its header) and the messages are the same rows.
  std::ifstream log(dir.path() / "pub_0.txt");
  ASSERT_TRUE(log) << cli.err();
  std::size_t rows = 0;
  for (std::string line; std::getline(log, line);)
    if (!line.empty() && !std::isalpha(static_cast<unsigned char>(line[0]))) ++rows;
  ASSERT_GE(rows, 3u);
  ASSERT_TRUE(Eventually([&] { return sub.Distinct() >= rows; })) << sub.Distinct() << cli.err();
  const auto seqs = sub.Seqs();
  for (std::size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], i + 1);
  EXPECT_EQ(seqs.size(), rows);
  EXPECT_NE(sub.Got()[0].find("\"Utrms1\":{\"value\":"), std::string::npos) << sub.Got()[0];
  EXPECT_NE(sub.Got()[0].find("\"analyzer\":\"VARO4"), std::string::npos) << sub.Got()[0];
  EXPECT_NE(cli.err().find("MQTT: publishing to 127.0.0.1:"), std::string::npos) << cli.err();
}

/// A certificate authority and a broker certificate for 127.0.0.1 it signed, made with
/// openssl in `dir`; false when openssl is missing or failed.
bool MakeCertificates(const fs::path& dir) {
  const std::string d = dir.string();
  const std::string script =
      "cd '" + d + "' && "
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 "
      "-subj /CN=quenda-test-ca >/dev/null 2>&1 && "
      "openssl req -newkey rsa:2048 -nodes -keyout broker.key -out broker.csr "
      "-subj /CN=127.0.0.1 >/dev/null 2>&1 && "
      "printf 'subjectAltName=IP:127.0.0.1\\n' > san.ext && "
      "openssl x509 -req -in broker.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out broker.crt "
      "-days 2 -extfile san.ext >/dev/null 2>&1 && chmod 644 broker.key";
  return fs::exists("/usr/bin/openssl") && std::system(script.c_str()) == 0;
}

TEST_F(MqttBroker, MqttsIsTlsCheckedAgainstTheAuthorityGiven) {
  broker_.Stop();
  ASSERT_TRUE(MakeCertificates(broker_.dir())) << "openssl could not make the certificates";
  const int tls_port = FreePort();
  const std::string d = broker_.dir().string();
  broker_.Configure("listener " + std::to_string(tls_port) + " 127.0.0.1\ncafile " + d + "/ca.crt\n" +
                    "certfile " + d + "/broker.crt\nkeyfile " + d + "/broker.key\n");
  ASSERT_TRUE(broker_.Start());
  ASSERT_TRUE(Eventually([&] { return Accepts(tls_port); }));
  Subscriber sub(broker_.port(), "lab/tls");  // the plain listener
  ASSERT_TRUE(Eventually([&] { return sub.subscribed(); }));
  auto publisher = [&](const std::string& ca_file) {
    remote::PublisherOptions o;
    EXPECT_EQ(remote::ParseMqttUrl("mqtts://127.0.0.1:" + std::to_string(tls_port) + "/lab/tls", &o.target), "");
    o.ca_file = ca_file;
    o.first_retry = 50ms;
    o.last_retry = 200ms;
    return std::make_unique<remote::MqttPublisher>(clock_, o, [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      reports_ += line + "\n";
    });
  };
  {
    // The system's authorities do not know the test's: nothing goes out.
    auto untrusted = publisher("");
    Rows(*untrusted, 1);
    ASSERT_TRUE(Eventually([&] { return Reports().find("cannot reach the broker") != std::string::npos; }))
        << Reports();
    EXPECT_FALSE(untrusted->counts().connected);
  }
  auto trusted = publisher(d + "/ca.crt");
  Rows(*trusted, 5);
  ASSERT_TRUE(Eventually([&] { return sub.Got().size() >= 5; })) << Reports();
  EXPECT_TRUE(trusted->counts().connected);
  EXPECT_EQ(sub.Seqs(), (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
}

}  // namespace
