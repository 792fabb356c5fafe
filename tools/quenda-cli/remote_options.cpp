#include "tools/quenda-cli/remote_options.h"

#include <cstdio>
#include <optional>

#include "measure/row_tap.h"
#include "remote/live_view.h"
#include "remote/json_text.h"
#include "remote/run_context.h"
#include "resources/quenda_uir.h"
#include "tools/quenda-cli/progress.h"

namespace cli {

const char* const kRemoteHelp =
    "  --serve [ADDR:]PORT  a read-only live view of the run in a web browser, on 127.0.0.1\n"
    "                       unless ADDR is given (PORT 0: a free one); its link, with the\n"
    "                       access token, is printed on standard error\n";

struct RemoteWatch::Parts {
  std::optional<remote::LiveViewOptions> serve;
  std::unique_ptr<remote::LiveView> view;
  base::Clock::TimePoint start{};
};

RemoteWatch::RemoteWatch() : parts_(std::make_unique<Parts>()) {}

RemoteWatch::~RemoteWatch() {
  // Watchers see how the run ended.
  if (parts_->view) parts_->view->PushNow();
}

std::string RemoteWatch::Configure(const Args& a) {
  if (a.Has(kServeOption)) {
    remote::LiveViewOptions o;
    if (!remote::ParseServeAddress(a.Value(kServeOption), &o))
      return "bad address " + a.Value(kServeOption) + " for " + kServeOption + " ([ADDR:]PORT)";
    parts_->serve = o;
  }
  return {};
}

bool RemoteWatch::wanted() const { return parts_->serve.has_value(); }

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
  Poll(p);
  return kDone;
}

void RemoteWatch::Poll(Program& p) {
  if (!parts_->view) return;
  const state::State& s = p.s;
  remote::RunContext c;
  c.columns = remote::ColumnsOf(s);
  c.analyzer = remote::AnalyzerOf(s.VAROX);
  std::vector<std::string> lines;
  p.ui.GetLines(s.panels.panelNote, res::note::kText, 0, -1, &lines);
  for (const std::string& l : lines) c.notebook.push_back(remote::Utf8Of(l));
  const std::int64_t left = SecondsLeft(s.as_param, parts_->start, p.clock.Now(), p.clock.WallNow());
  if (left >= 0) c.seconds_left = static_cast<double>(left);
  const auto messages = p.op.Messages();
  if (!messages.empty())
    c.error = remote::Utf8Of(messages.back().title + ": " + messages.back().text);
  c.running = s.VAROX_open.load() == 1;
  parts_->view->SetContext(std::move(c));
}

}  // namespace cli
