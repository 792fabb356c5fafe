/*
 * Drives the share dialog and the renderer's menu hook through real Qt widgets, with no server or
 * broker behind them. A recording struct stands in for the sharing back end: the dialog's buttons
 * call lambdas that write to it, and the tests compare those records with what the widgets show.
 * The menu test instead starts the program's model, lets the renderer draw it and looks up the
 * resulting Qt actions.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "base/clock.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/renderer.h"
#include "shell/qt/share_dialog.h"
#include "state/state.h"

namespace {

// The binary's environment makes the application on the offscreen platform.

struct Calls {
  std::string address, url, login;
  int port = -1;
  int stops = 0, publish_stops = 0;
  // Empty means success. It answers both kinds of start and stays in force until the test clears
  // it.
  std::string refuse;  // what the next start says
};

// The lambdas hold a reference to `c`, so the Calls object must outlive the dialog; the tests
// declare it first.
qtui::ShareActions ActionsOf(Calls& c) {
  qtui::ShareActions a;
  a.start_view = [&c](const std::string& address, int port, std::string* link) {
    c.address = address;
    c.port = port;
    // The arguments are recorded before a refusal, and `link` is then left untouched.
    if (!c.refuse.empty()) return c.refuse;
    *link = "http://" + address + ":" + std::to_string(port) + "/?token=00ff";
    // Both returns must have the type std::string, since the lambda's return type is deduced.
    return std::string();
  };
  a.stop_view = [&c] { ++c.stops; };
  a.start_publish = [&c](const std::string& url, const std::string& login) {
    c.url = url;
    c.login = login;
    return c.refuse;
  };
  a.stop_publish = [&c] { ++c.publish_stops; };
  a.view_status = [] { return std::string("2 watching"); };
  a.publish_status = [] { return std::string("Connected, 10 readings published"); };
  return a;
}

TEST(ShareDialog, StartsShowsTheLinkToCopyAndStops) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
  Calls calls;
  qtui::ShareDialog d(ActionsOf(calls), &settings);
  d.address()->setText("0.0.0.0");
  d.port()->setValue(9001);
  d.view_button()->click();
  EXPECT_EQ(calls.address, "0.0.0.0");
  EXPECT_EQ(calls.port, 9001);
  EXPECT_EQ(d.Link(), "http://0.0.0.0:9001/?token=00ff");
  EXPECT_FALSE(d.address()->isEnabled()) << "the address is fixed while shared";
  EXPECT_EQ(d.view_status()->text(), "2 watching");
  d.show();
  const auto shots = std::filesystem::path(QUENDA_SHOT_DIR);
  // Saving a pixmap does not create missing directories.
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(d.grab().save(QString::fromStdString((shots / "share-dialog.png").string())));
  // The same button stops a running view.
  d.view_button()->click();
  EXPECT_EQ(calls.stops, 1);
  EXPECT_EQ(d.Link(), "");
  EXPECT_TRUE(d.address()->isEnabled());
  // The next dialog starts from what was shared last.
  qtui::ShareDialog again(ActionsOf(calls), &settings);
  EXPECT_EQ(again.address()->text(), "0.0.0.0");
  EXPECT_EQ(again.port()->value(), 9001);
}

TEST(ShareDialog, ARefusedStartSaysWhyAndStaysStopped) {
  Calls calls;
  calls.refuse = "cannot listen on 0.0.0.0:80: permission denied";
  qtui::ShareDialog d(ActionsOf(calls), nullptr);
  d.view_button()->click();
  EXPECT_EQ(d.Link(), "");
  EXPECT_EQ(d.view_status()->text().toStdString(), calls.refuse);
  // The status callback would answer "2 watching" here, so this shows that a refresh does not
  // overwrite the refusal.
  d.UpdateStatus();
  EXPECT_EQ(d.view_status()->text().toStdString(), calls.refuse) << "kept until the next start";
  d.url()->setText("mqtt://host/a/#");
  calls.refuse = "a topic to publish to has no wildcards";
  d.publish_button()->click();
  EXPECT_EQ(d.publish_status()->text().toStdString(), calls.refuse);
  EXPECT_EQ(d.publish_button()->text(), "Start publishing");
  // The wildcard URL stays in the field; the next start succeeds because the fake checks only
  // `refuse`.
  calls.refuse.clear();
  d.login()->setText("/home/op/.config/quenda/mqtt.login");
  d.publish_button()->click();
  EXPECT_EQ(calls.login, "/home/op/.config/quenda/mqtt.login");
  EXPECT_EQ(d.publish_status()->text(), "Connected, 10 readings published");
  d.publish_button()->click();
  EXPECT_EQ(calls.publish_stops, 1);
}

TEST(ShareDialog, TheFrontEndsOwnItemsJoinTheViewMenuEachTimeItIsBuilt) {
  base::FakeClock clock;
  qtui::DialogOperator op;
  ui::Ui model(clock, op);
  auto state = std::make_unique<state::State>();
  qtui::RendererOptions options{0};
  int built = 0;
  // Set before the renderer is constructed, which takes the options. The hook is told which menu
  // it is given, so others are left alone and not counted.
  options.extend_menu = [&built](int menu, QMenu* m) {
    if (menu != res::menu::kViewMenu) return;
    m->addAction(QStringLiteral("Share live view..."));
    ++built;
  };
  qtui::Renderer renderer(model, options);
  ASSERT_EQ(app::StartQuenda(model, *state), 0);
  renderer.Flush();
  QAction* view = renderer.MenuAction(state->panels.menuHandle, res::menu::kViewMenu);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->menu(), nullptr);
  QStringList texts;
  for (QAction* a : view->menu()->actions()) texts << a->text();
  // The added action has to come last, after the program's own items.
  EXPECT_EQ(texts.back(), "Share live view...") << texts.join(", ").toStdString();
  EXPECT_EQ(built, 1);
  // The program's own items are still the model's.
  EXPECT_NE(renderer.MenuAction(state->panels.menuHandle, res::menu::kNotebook), nullptr);
}

}  // namespace
