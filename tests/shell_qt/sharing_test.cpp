// The desktop program's sharing on the real panels: the dialog starts the live view,
// whose page a client then gets, and stops it again; a bad broker URL is told there.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <regex>

#include "app/startup.h"
#include "base/clock.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/operator_view.h"
#include "shell/qt/renderer.h"
#include "state/state.h"
#include "tests/remote/web_client.h"
#include "tools/quenda/operator_config.h"
#include "tools/quenda/sharing.h"

namespace {

TEST(Sharing, TheDialogStartsTheLiveViewOfTheProgramAndStopsIt) {
  base::FakeClock clock;
  qtui::DialogOperator op;
  ui::Ui model(clock, op);
  auto state = std::make_unique<state::State>();
  qtui::Renderer renderer(model, qtui::RendererOptions{0});
  qtui::OperatorView view(renderer, quenda_desktop::OperatorConfig());
  quenda_desktop::Sharing sharing(model, *state, view, quenda_desktop::OperatorConfig().limits, nullptr);
  ASSERT_EQ(app::StartQuenda(model, *state), 0);
  renderer.Flush();

  qtui::ShareDialog* d = sharing.dialog();
  d->port()->setValue(0);
  d->view_button()->click();
  const std::string link = d->Link().toStdString();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(link, m, std::regex("http://127\\.0\\.0\\.1:([0-9]+)/\\?token=([0-9a-f]{64})")))
      << link << " / " << d->view_status()->text().toStdString();
  const int port = std::stoi(m[1]);
  EXPECT_EQ(state->row_listeners.With([](const auto& l) { return l.size(); }), 1u);
  EXPECT_EQ(remote_test::Get(port, "/?token=" + std::string(m[2])).status, 200);
  EXPECT_EQ(remote_test::Get(port, "/").status, 401);
  model.ProcessSystemEvents();  // what the state says of the run reaches the view

  d->view_button()->click();
  EXPECT_EQ(d->Link(), "");
  EXPECT_EQ(state->row_listeners.With([](const auto& l) { return l.size(); }), 0u);
  EXPECT_EQ(remote_test::Get(port, "/?token=" + std::string(m[2])).status, 0) << "no longer served";

  d->url()->setText("mqtt://broker.lan");
  d->publish_button()->click();
  EXPECT_NE(d->publish_status()->text().toStdString().find("no topic"), std::string::npos);
  EXPECT_EQ(state->row_listeners.With([](const auto& l) { return l.size(); }), 0u);
}

}  // namespace
