/*
 * Carries the sharing options of a run from the command line to a live view and an MQTT publisher,
 * and keeps both supplied while the run goes on. Configure checks and stores the options but
 * starts nothing, so it has to come before Begin, which starts what was stored and attaches its
 * rows to the program's state. Readings travel through those attached rows; Poll refreshes just
 * the context around them, such as the columns, the notebook and the time left. The destructor
 * sends what is still due.
 */
#include "tools/quenda-cli/remote_options.h"

#include <cstdio>
#include <optional>

#include "measure/row_tap.h"
#include "remote/live_view.h"
#include "remote/mqtt_publisher.h"
#include "remote/json_text.h"
#include "remote/run_context.h"
#include "resources/quenda_uir.h"
#include "tools/quenda-cli/progress.h"

namespace cli {

/// How long the end of a run waits for the broker to take the last readings.
constexpr std::chrono::seconds kLastReadings{10};

const char* const kRemoteHelp =
    "  --serve [ADDR:]PORT  a read-only live view of the run in a web browser, on 127.0.0.1\n"
    "                       unless ADDR is given (PORT 0: a free one); its link, with the\n"
    "                       access token, is printed on standard error\n"
    "  --publish mqtt[s]://HOST[:PORT]/TOPIC\n"
    "                       each logged reading as one JSON message to an MQTT broker (QoS\n"
    "                       1; mqtts: TLS checked against the system's authorities); held\n"
    "                       in a bounded queue while the broker is away, what is dropped\n"
    "                       beyond it is told on standard error\n"
    "  --publish-login FILE the broker's user name (first line) and password (second line)\n"
    "                       from FILE, which nobody but you may read (chmod 600)\n"
    "  --publish-ca FILE    mqtts: the authorities to trust instead of the system's\n";

// `serve` and `publish` hold what Configure accepted; `view` and `publisher` stay null until Begin
// has started them, so the other methods test the pointers and not the options.
struct RemoteWatch::Parts {
  std::optional<remote::LiveViewOptions> serve;
  std::unique_ptr<remote::LiveView> view;
  std::optional<remote::PublisherOptions> publish;
  std::unique_ptr<remote::MqttPublisher> publisher;
  base::Clock::TimePoint start{};
};

RemoteWatch::RemoteWatch() : parts_(std::make_unique<Parts>()) {}

RemoteWatch::~RemoteWatch() {
  // Watchers see how the run ended; the broker gets the last readings if it takes them.
  if (parts_->view) parts_->view->PushNow();
  // Comes after the view's push because it may block for up to kLastReadings; the other way round,
  // watchers would wait that long to see the end.
  if (parts_->publisher) parts_->publisher->Flush(kLastReadings);
}

std::string RemoteWatch::Configure(const opts::Parsed& a) {
  if (a.Has(kServeOption)) {
    remote::LiveViewOptions o;
    if (!remote::ParseServeAddress(a.Value(kServeOption), &o))
      return "bad address " + a.Value(kServeOption) + " for --" + kServeOption + " ([ADDR:]PORT)";
    parts_->serve = o;
  }
  // Checked apart from the block below, which is skipped without --publish: a login or CA file
  // given alone would otherwise be ignored silently.
  for (const char* o : {kPublishLoginOption, kPublishCaOption})
    if (a.Has(o) && !a.Has(kPublishOption)) return std::string("--") + o + " needs --" + kPublishOption;
  if (a.Has(kPublishOption)) {
    remote::PublisherOptions o;
    if (const std::string problem = remote::ParseMqttUrl(a.Value(kPublishOption), &o.target);
        !problem.empty())
      return "bad --" + std::string(kPublishOption) + " " + a.Value(kPublishOption) + ": " + problem;
    if (a.Has(kPublishLoginOption)) {
      remote::MqttLogin login;
      if (const std::string problem = remote::ReadMqttLogin(a.Value(kPublishLoginOption), &login);
          !problem.empty())
        return problem;
      o.login = std::move(login);
    }
    if (a.Has(kPublishCaOption)) {
      if (!o.target.tls) return std::string("--") + kPublishCaOption + " is for an mqtts:// broker";
      o.ca_file = a.Value(kPublishCaOption);
    }
    // Stored once the URL, login and CA file have all passed, so a refused option leaves `publish`
    // empty and wanted() does not count it.
    parts_->publish = std::move(o);
  }
  return {};
}

bool RemoteWatch::wanted() const { return parts_->serve || parts_->publish; }

int RemoteWatch::Begin(Program& p) {
  parts_->start = p.clock.Now();
  if (parts_->serve) {
    std::string error;
    parts_->view = remote::LiveView::Start(*parts_->serve, &error);
    if (!parts_->view) return p.Fail("the live view did not start: " + error);
    measure::AttachRows(p.s, parts_->view->rows());
    std::fprintf(stderr, "Live view: %s\n", parts_->view->Url().c_str());
    std::fflush(stderr);
  }
  if (parts_->publish) {
    // The system's clock: the publisher outlives the program's (broker sockets run in
    // real time anyway).
    parts_->publisher = std::make_unique<remote::MqttPublisher>(
        base::SystemClockInstance(), *parts_->publish, [](const std::string& line) {
          std::fprintf(stderr, "%s\n", line.c_str());
          std::fflush(stderr);
        });
    // The context is set before the rows are attached, so the publisher knows the columns and the
    // analyzer by the time a reading can reach it.
    parts_->publisher->SetContext(remote::ColumnsOf(p.s), remote::AnalyzerOf(p.s.VAROX));
    measure::AttachRows(p.s, parts_->publisher->rows());
  }
  Poll(p);
  return kDone;
}

void RemoteWatch::Poll(Program& p) {
  const state::State& s = p.s;
  // Stands before the return below, since a run may publish without a live view.
  if (parts_->publisher) parts_->publisher->SetContext(remote::ColumnsOf(s), remote::AnalyzerOf(s.VAROX));
  if (!parts_->view) return;
  remote::RunContext c;
  c.columns = remote::ColumnsOf(s);
  c.analyzer = remote::AnalyzerOf(s.VAROX);
  std::vector<std::string> lines;
  p.ui.GetLines(s.panels.panelNote, res::note::kText, 0, -1, &lines);
  for (const std::string& l : lines) c.notebook.push_back(remote::Utf8Of(l));
  const std::int64_t left = SecondsLeft(s.as_param, parts_->start, p.clock.Now(), p.clock.WallNow());
  // SecondsLeft gives -1 for a run without a limit; the field then keeps its initial value instead
  // of showing a negative time.
  if (left >= 0) c.seconds_left = static_cast<double>(left);
  // The last message in the list stands for the error, so a later one replaces it at the next
  // poll.
  const auto messages = p.op.Messages();
  if (!messages.empty())
    c.error = remote::Utf8Of(messages.back().title + ": " + messages.back().text);
  c.running = s.VAROX_open.load() == 1;
  parts_->view->SetContext(std::move(c));
}

}  // namespace cli
