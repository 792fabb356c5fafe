// The Qt front end on the offscreen platform: the program's real panels drawn from the
// model, operator input through the widgets, changes and popups from other threads.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <thread>

#include "app/startup.h"
#include "base/clock.h"
#include "measure/notebook.h"
#include "measure/session_close.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/graph_widget.h"
#include "shell/qt/list_codes.h"
#include "shell/qt/look.h"
#include "shell/qt/plot_widgets.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"
#include "state/state.h"
#include "visa/visa_config.h"
#include "tests/shell_qt/window_fit.h"

namespace qtui {
namespace {

// The offscreen platform reports every window operation it cannot do; not our faults.
void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
}

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietOffscreen);
    static int argc = 1;
    static char name[] = "shell_qt_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    ApplyLook(*app_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs queued Qt events until `done` holds; the queue drains in a few turns, so a
// bounded number of turns tells a lost update from a slow one without waiting.
template <class F>
bool PumpUntil(F done) {
  for (int turn = 0; turn < 200 && !done(); ++turn) QCoreApplication::processEvents();
  return done();
}

// Pixels that differ from the top-left corner's colour: zero for a blank picture.
int Ink(const QImage& img) {
  const QRgb back = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != back;
  return n;
}

void Save(QWidget* w, const QString& name) {
  const QString dir = QStringLiteral(QUENDA_SHOT_DIR);
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class QtFrontEnd : public testing::Test {
 protected:
  void SetUp() override {
    renderer_ = std::make_unique<Renderer>(model_, RendererOptions{0});
    ASSERT_EQ(app::StartQuenda(model_, *state_), 0);
    renderer_->Flush();
    main_ = state_->panels.panelHandle;
    ASSERT_NE(renderer_->MainWindow(), nullptr);
  }
  void TearDown() override { renderer_.reset(); }

  // Operator actions wait on the model's loop; this thread is that loop here.
  void RunModel() {
    model_.ProcessSystemEvents();
    renderer_->Flush();
  }

  template <class W>
  W* Widget(int panel, int control) {
    auto* w = qobject_cast<W*>(renderer_->ControlWidget(panel, control));
    EXPECT_NE(w, nullptr) << "panel " << panel << " control " << control;
    return w;
  }

  base::FakeClock clock_;
  DialogOperator op_;
  ui::Ui model_{clock_, op_};
  std::unique_ptr<state::State> state_ = std::make_unique<state::State>();
  std::unique_ptr<Renderer> renderer_;
  int main_ = 0;
};

TEST_F(QtFrontEnd, EveryPanelRendersEveryControlWhereTheModelPutsIt) {
  const std::vector<int> panels = model_.Panels();
  ASSERT_EQ(panels.size(), static_cast<std::size_t>(res::kPanelCount));
  for (int h : panels) {
    const auto view = model_.ViewPanel(h);
    ASSERT_TRUE(view);
    SCOPED_TRACE(view->name);
    QWidget* canvas = renderer_->Canvas(h);
    ASSERT_NE(canvas, nullptr);
    // A window at the size of its panel (the test screen is smaller than the main one).
    if (QWidget* w = renderer_->Window(h); w && w->isVisible())
      ResizeCanvas(w, canvas, QSize(view->width, view->height));
    EXPECT_EQ(canvas->size(), QSize(view->width, view->height));
    const QImage img = canvas->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(Ink(img), 50);
    for (const auto& c : view->controls) {
      if (c.kind == ui::ControlKind::Timer) continue;
      QWidget* w = renderer_->ControlWidget(h, c.id);
      ASSERT_NE(w, nullptr) << "control " << c.id;
      EXPECT_EQ(w->geometry(), QRect(c.left, c.top, c.width, c.height)) << "control " << c.id;
      EXPECT_EQ(w->isVisibleTo(canvas), c.visible) << "control " << c.id;
      EXPECT_EQ(w->isEnabledTo(canvas), !c.dimmed) << "control " << c.id;
    }
  }
  Save(renderer_->MainWindow(), QStringLiteral("main"));
  Save(renderer_->Window(state_->panels.panelPar2), QStringLiteral("panelPar2"));
}

TEST_F(QtFrontEnd, StartUpShowsTheParametersDialogModalOverTheMainWindow) {
  QWidget* par2 = renderer_->Window(state_->panels.panelPar2);
  ASSERT_NE(par2, nullptr);
  EXPECT_TRUE(par2->isVisible());
  EXPECT_EQ(par2->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(renderer_->MainWindow()->isVisible());
  // The dialog's pages are the page panels; all but the start page dimmed.
  auto* tabs = Widget<QTabWidget>(state_->panels.panelPar2, res::par2::kTab);
  ASSERT_EQ(tabs->count(), 7);
  EXPECT_EQ(tabs->widget(0), renderer_->Canvas(state_->panels.panelStart));
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Start"));
  EXPECT_TRUE(tabs->isTabEnabled(0));
  for (int i = 1; i < 7; ++i) EXPECT_FALSE(tabs->isTabEnabled(i)) << i;
  auto* modes = Widget<QTabWidget>(state_->panels.panelMeas, res::meas::kTab);
  EXPECT_EQ(modes->count(), 6);
  // Removing the popup hides it and frees the main window.
  model_.RemovePopup(0);
  renderer_->Flush();
  EXPECT_FALSE(par2->isVisible());
}

// The parameters dialog's program listens to its buttons only: the window system's close
// (title bar, Alt+F4) and Esc are its Cancel.
TEST_F(QtFrontEnd, ClosingTheParametersDialogOrEscIsItsCancel) {
  const int par2 = state_->panels.panelPar2;
  const std::pair<const char*, std::function<void(QWidget*)>> gestures[] = {
      {"close", [](QWidget* w) { w->windowHandle()->close(); }},
      {"Esc", [](QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }},
  };
  for (const auto& [name, gesture] : gestures) {
    SCOPED_TRACE(name);
    ASSERT_EQ(model_.PopupStack(), std::vector<int>{par2});
    QWidget* window = renderer_->Window(par2);
    ASSERT_TRUE(window && window->isVisible());
    window->activateWindow();
    QCoreApplication::processEvents();
    gesture(window);
    RunModel();
    EXPECT_TRUE(model_.PopupStack().empty());
    EXPECT_FALSE(window->isVisible());
    app::StartSetup(model_, *state_);  // up again for the next gesture
    RunModel();
  }
}

// A message stays over the window the operator works in, and with it above the main
// window once answered.
TEST_F(QtFrontEnd, DialogsSitOverTheProgramsWindowInUse) {
  QWidget* par2 = renderer_->Window(state_->panels.panelPar2);
  EXPECT_EQ(renderer_->DialogParent(), par2);  // a modal panel first
  model_.RemovePopup(0);
  const int view = state_->panels.panelView;
  model_.DisplayPanel(view);
  renderer_->Flush();
  QWidget* window = renderer_->Window(view);
  ASSERT_TRUE(window && window->isVisible());
  window->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(renderer_->DialogParent(), window);
  renderer_->MainWindow()->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(renderer_->DialogParent(), renderer_->MainWindow());
}

// A dialog made larger gives its tab control the room, and the pages in it theirs: the
// list of analyzers found grows, the dialog's buttons keep their size.
TEST_F(QtFrontEnd, DialogsGrowWithTheirWindowDownToTheirPages) {
  const int par2 = state_->panels.panelPar2;
  QWidget* window = renderer_->Window(par2);
  QWidget* canvas = renderer_->Canvas(par2);
  QWidget* tabs = renderer_->ControlWidget(par2, res::par2::kTab);
  QWidget* ok = renderer_->ControlWidget(par2, res::par2::kOk);
  QWidget* page = renderer_->Canvas(state_->panels.panelStart);
  QWidget* found = renderer_->ControlWidget(state_->panels.panelStart, res::start::kDeviceList);
  ASSERT_TRUE(window && canvas && tabs && ok && page && found);
  const auto view = model_.ViewPanel(par2);
  ResizeCanvas(window, canvas, QSize(view->width, view->height));
  const QSize tabs0 = tabs->size(), ok0 = ok->size(), page0 = page->size(), found0 = found->size();
  ResizeCanvas(window, canvas, QSize(view->width + 200, view->height + 100));
  ASSERT_EQ(canvas->size(), QSize(view->width + 200, view->height + 100));
  EXPECT_EQ(tabs->size(), tabs0 + QSize(200, 100));
  EXPECT_EQ(page->size(), page0 + QSize(200, 100));
  EXPECT_GT(found->width(), found0.width());
  EXPECT_GT(found->height(), found0.height());
  EXPECT_EQ(ok->size(), ok0);
  EXPECT_GE(ok->x() + ok->width(), canvas->width() - 200);  // moved along, not left behind
  Save(window, QStringLiteral("panelPar2_larger"));
}

TEST_F(QtFrontEnd, TabsShowTheLabelsTheProgramGaveThePages) {
  struct Case {
    int panel, tab;
    std::size_t index;
    const char* label;
  };
  const Case cases[] = {
      {state_->panels.panelPar2, res::par2::kTab, 3, "Inputs/Outputs"},
      {state_->panels.panelPar2, res::par2::kTab, 5, "Parameters"},
      {state_->panels.panelMeas, res::meas::kTab, 1, "Harmonics CE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto* tabs = Widget<QTabWidget>(c.panel, c.tab);
    const auto view = model_.ViewControl(c.panel, c.tab);
    ASSERT_TRUE(tabs && view);
    ASSERT_EQ(static_cast<std::size_t>(tabs->count()), view->tab_labels.size());
    for (std::size_t i = 0; i < view->tab_labels.size(); ++i)
      EXPECT_EQ(tabs->tabText(static_cast<int>(i)).toStdString(), view->tab_labels[i]) << i;
    EXPECT_EQ(tabs->tabText(static_cast<int>(c.index)), QString::fromLatin1(c.label));
  }
}

TEST_F(QtFrontEnd, AHiddenTabPageHasNoTabUntilShownAgain) {
  const int meas = state_->panels.panelMeas;
  auto* modes = Widget<QTabWidget>(meas, res::meas::kTab);
  ASSERT_NE(modes, nullptr);
  for (bool visible : {false, true}) {
    ASSERT_EQ(model_.SetTabPageVisible(meas, res::meas::kTab, 2, visible), ui::kOk);
    renderer_->Flush();
    EXPECT_EQ(modes->isTabVisible(2), visible);
    EXPECT_TRUE(modes->isTabVisible(1));
    EXPECT_EQ(modes->count(), 6) << "the page stays in its place";
  }
}

TEST_F(QtFrontEnd, ToolbarHasTheTwentyFourPositionsWithMenuTextsAsTips) {
  const int tb = state_->panels.gToolbar;
  const auto view = model_.ViewToolbar(tb);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->items.size(), 24u);
  for (int pos = 1; pos <= 24; ++pos) {
    QAction* a = renderer_->ToolAction(tb, pos);
    ASSERT_NE(a, nullptr) << pos;
    const auto& item = view->items[static_cast<std::size_t>(pos - 1)];
    EXPECT_EQ(a->isSeparator(), item.kind == ui::ToolKind::Separator) << pos;
    if (a->isSeparator()) continue;
    EXPECT_EQ(a->toolTip().toStdString(), item.tooltip) << pos;
    EXPECT_EQ(a->isEnabled(), !item.dimmed) << pos;
    EXPECT_EQ(a->isCheckable(), item.kind == ui::ToolKind::Toggle) << pos;
    EXPECT_FALSE(a->icon().isNull()) << pos;
  }
  // State 0: only the first button is usable.
  EXPECT_TRUE(renderer_->ToolAction(tb, 1)->isEnabled());
  EXPECT_FALSE(renderer_->ToolAction(tb, 17)->isEnabled());
}

// Both ways to the set-up command open the parameters dialog again.
TEST_F(QtFrontEnd, MenuCommandAndToolButtonReachTheProgramsCallback) {
  struct Case {
    const char* name;
    std::function<QAction*()> action;
  };
  const Case cases[] = {
      {"menu item", [&] { return renderer_->MenuAction(state_->panels.menuHandle,
                                                       res::menu::kConnectCreate); }},
      {"tool button", [&] { return renderer_->ToolAction(state_->panels.gToolbar, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_.RemovePopup(0);
    renderer_->Flush();
    ASSERT_TRUE(model_.PopupStack().empty());
    QAction* a = c.action();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_TRUE(model_.PopupStack().empty());  // not run on the GUI thread's own account
    RunModel();
    EXPECT_EQ(model_.PopupStack(), std::vector<int>{state_->panels.panelPar2});
    EXPECT_TRUE(renderer_->Window(state_->panels.panelPar2)->isVisible());
  }
}

TEST_F(QtFrontEnd, QuitFromTheMenuEndsTheLoopAndDropsTheMainWindow) {
  model_.RemovePopup(0);
  renderer_->Flush();
  bool quit = false;
  QObject::connect(renderer_.get(), &Renderer::QuitRequested, [&] { quit = true; });
  QAction* a = renderer_->MenuAction(state_->panels.menuHandle, res::menu::kQuit);
  ASSERT_NE(a, nullptr);
  a->trigger();
  RunModel();
  EXPECT_TRUE(PumpUntil([&] { return quit; }));
  EXPECT_EQ(renderer_->MainWindow(), nullptr);
}

// Every menu opens by Alt and a letter of its own; Ctrl+Q is the Quit command.
TEST_F(QtFrontEnd, MenusOpenByAltAndTheirLetterAndCtrlQQuits) {
  model_.RemovePopup(0);
  renderer_->Flush();
  QMainWindow* main = renderer_->MainWindow();
  main->activateWindow();
  QCoreApplication::processEvents();
  QString letters;
  for (QAction* menu : main->menuBar()->actions()) {
    const QString text = menu->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    ASSERT_TRUE(at >= 0 && at + 1 < text.size()) << text.toStdString();
    const QChar letter = text[at + 1].toLower();
    EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
    letters.append(letter);
    if (!menu->isEnabled()) continue;
    QTest::keyClick(main->windowHandle(), static_cast<Qt::Key>(letter.toUpper().unicode()),
                    Qt::AltModifier);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_TRUE(open && open->menuAction() == menu) << text.toStdString();
    if (open) open->close();
    QCoreApplication::processEvents();
  }
  EXPECT_GE(letters.size(), 6);
  bool quit = false;
  QObject::connect(renderer_.get(), &Renderer::QuitRequested, [&] { quit = true; });
  main->activateWindow();
  QCoreApplication::processEvents();
  QTest::keyClick(main->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
  RunModel();
  EXPECT_TRUE(quit);
  EXPECT_FALSE(model_.ViewPanel(main_).has_value());
}

TEST_F(QtFrontEnd, ChangesFromAWorkerThreadReachTheWidgets) {
  const std::string esc(1, '\x1b');
  std::thread worker([&] {
    model_.SetValue(main_, res::main_panel::kCommandLine, std::string("ACTN;UTRMS?;\xB5"));
    model_.InsertItem(main_, res::main_panel::kSignalList, -1, esc + "p80c1" + esc + "p120lU1", 7);
    model_.CheckItem(main_, res::main_panel::kSignalList, 0, true);
  });
  worker.join();
  auto* text = Widget<QPlainTextEdit>(main_, res::main_panel::kCommandLine);
  auto* list = Widget<QListWidget>(main_, res::main_panel::kSignalList);
  ASSERT_TRUE(text && list);
  EXPECT_TRUE(PumpUntil([&] { return list->count() == 1; }));
  EXPECT_EQ(text->toPlainText(), QStringLiteral("ACTN;UTRMS?;\u00B5"));
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("1 U1"));
}

TEST_F(QtFrontEnd, PopupFromAWorkerBlocksItUntilAnswered) {
  std::atomic<bool> done{false};
  int answer = -1;
  std::thread worker([&] {
    answer = model_.ConfirmPopup("Warning", "Overwrite the file\x85?");
    done = true;
  });
  bool blocked_while_shown = false;
  QString shown;
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      blocked_while_shown = !done;
      shown = box->text();
      box->button(QMessageBox::Yes)->click();
    }
    if (done) loop.quit();
  });
  poll.start();
  loop.exec();
  worker.join();
  EXPECT_TRUE(blocked_while_shown);
  EXPECT_EQ(shown, QStringLiteral("Overwrite the file\u2026?"));
  EXPECT_EQ(answer, 1);
}

TEST_F(QtFrontEnd, ProgressDialogCancelReachesTheProgram) {
  const int d = model_.CreateProgressDialog("Initialisation", "Sending the settings", true);
  ASSERT_GT(d, 0);
  model_.UpdateProgressDialog(d, 40, "Line 12");
  renderer_->Flush();
  QProgressDialog* dlg = renderer_->Progress(d);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->value(), 40);
  EXPECT_EQ(dlg->labelText(), QStringLiteral("Line 12"));
  auto* cancel = dlg->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_EQ(model_.UpdateProgressDialog(d, 50, "Line 13"), 1);
  model_.DiscardProgressDialog(d);
  renderer_->Flush();
  EXPECT_EQ(renderer_->Progress(d), nullptr);
}

TEST_F(QtFrontEnd, DiagnosticWindowShowsPrintedLinesBounded) {
  model_.ConfigureStdio(3, false, false, 0, 0);
  model_.SetStdioVisible(true);
  for (const char* l : {"one\n", "two\n", "three\n", "four\n"}) model_.StdioPrint(l);
  renderer_->Flush();
  QPlainTextEdit* out = renderer_->Stdio();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->isVisible());
  EXPECT_TRUE(out->toPlainText().endsWith(QStringLiteral("four")));
  EXPECT_FALSE(out->toPlainText().contains(QStringLiteral("one")));
  model_.SetStdioVisible(false);
  renderer_->Flush();
  EXPECT_FALSE(out->isVisible());
}

TEST_F(QtFrontEnd, CtrlDOnTheMainWindowTogglesTheDiagnosticWindow) {
  model_.RemovePopup(0);
  renderer_->Flush();
  QMainWindow* main = renderer_->MainWindow();
  auto* list = Widget<QListWidget>(main_, res::main_panel::kSignalList);
  list->setFocus();
  for (int expected : {1, 0}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : main,
                                &press);
    RunModel();
    EXPECT_EQ(state_->debug, expected);
    ASSERT_NE(renderer_->Stdio(), nullptr);
    EXPECT_EQ(renderer_->Stdio()->isVisible(), expected == 1);
    // The same toggle takes the main window's frame away and gives it back.
    ASSERT_EQ(renderer_->MainWindow(), main);
    EXPECT_EQ(main->windowFlags().testFlag(Qt::FramelessWindowHint), expected == 1);
    EXPECT_TRUE(main->isVisible());
  }
}

TEST_F(QtFrontEnd, WaitCursorFollowsTheModel) {
  model_.SetWaitCursor(true);
  renderer_->Flush();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  model_.SetWaitCursor(false);
  renderer_->Flush();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The README's steps as the operator does them on the widgets, against the simulated
// analyzer: tick "Direct measurement", double-click the analyzer found, choose the
// harmonics mode and confirm; a single click on a harmonic entry shows FROM and TO, a
// double-click picks a value and a tick on it gives it plot 1.
TEST_F(QtFrontEnd, ReadmeStepsWorkOnTheWidgets) {
  visa::SetClock(clock_);
  visa::LoadAliasText("default-serial-map = off\nASRL1::INSTR = sim:VARO4\n");
  auto* direct = Widget<QCheckBox>(state_->panels.panelStart, res::start::kDirect);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->text(), QStringLiteral("Direct measurement"));
  direct->click();
  RunModel();
  auto* found = Widget<QListWidget>(state_->panels.panelStart, res::start::kDeviceList);
  ASSERT_NE(found, nullptr);
  ASSERT_GE(found->count(), 1) << "no analyzer under \"Analyzers found\"";
  Q_EMIT found->itemDoubleClicked(found->item(0));
  RunModel();
  EXPECT_STREQ(state_->VAROX.model, "VARO4");
  auto* mode = Widget<QComboBox>(state_->panels.panelMeas, res::meas::kMode);
  ASSERT_NE(mode, nullptr);
  const int h100 = mode->findText(QStringLiteral("Harm100"));
  ASSERT_GE(h100, 0);
  Q_EMIT mode->activated(h100);
  RunModel();
  Widget<QPushButton>(state_->panels.panelPar2, res::par2::kOk)->click();
  RunModel();
  ASSERT_TRUE(model_.PopupStack().empty()) << "the parameters dialog is still up";

  auto* available = Widget<QListWidget>(main_, res::main_panel::kAvailableList);
  QWidget* from = renderer_->ControlWidget(main_, res::main_panel::kOrderFrom);
  ASSERT_TRUE(available && from);
  EXPECT_FALSE(from->isVisibleTo(renderer_->Canvas(main_)));
  int harmonic = -1, plain = -1;
  for (int i = 0; i < available->count(); ++i) {
    const QString t = available->item(i)->text();
    if (harmonic < 0 && t.startsWith(QStringLiteral("Uharm"))) harmonic = i;
    if (plain < 0 && t.startsWith(QStringLiteral("Utrms"))) plain = i;
  }
  ASSERT_GE(harmonic, 0);
  ASSERT_GE(plain, 0);
  QWidget* canvas = renderer_->Canvas(main_);
  available->setCurrentRow(harmonic);  // a single click moves the choice to the entry
  RunModel();
  EXPECT_TRUE(from->isVisibleTo(canvas)) << "FROM/TO not shown";
  Q_EMIT available->itemDoubleClicked(available->item(harmonic));  // its orders 1 to 1
  RunModel();
  EXPECT_FALSE(from->isVisibleTo(canvas));
  Q_EMIT available->itemPressed(available->item(harmonic));  // a click on it once more
  Q_EMIT available->itemClicked(available->item(harmonic));
  RunModel();
  EXPECT_TRUE(from->isVisibleTo(canvas)) << "FROM/TO not shown on a click on the chosen entry";
  Q_EMIT available->itemDoubleClicked(available->item(plain));
  RunModel();
  auto* logged = Widget<QListWidget>(main_, res::main_panel::kSignalList);
  ASSERT_EQ(logged->count(), 2);
  logged->item(0)->setCheckState(Qt::Checked);
  RunModel();
  EXPECT_EQ(logged->item(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(logged->item(0)->text().endsWith(QStringLiteral("1"))) << "no plot mark";
}

// The notebook of a session that saves into `dir`, opened as "Show and edit the
// notebook" opens it.
class QtNotebook : public QtFrontEnd {
 protected:
  void OpenNotebook() {
    ASSERT_TRUE(dir_.isValid());
    // During a session the parameters dialog that start-up shows is long confirmed.
    while (!model_.PopupStack().empty()) model_.RemovePopup(0);
    state_->as_param.data_file = 1;
    state::SetFileName(&state_->as_param, dir_.filePath(QStringLiteral("run.txt")).toLocal8Bit().constData());
    state_->VAROX_open = 1;
    measure::cbNotebook(model_, *state_);
    state_->VAROX_open = 0;  // no analyzer to hand back at the close
    renderer_->Flush();
    edit_ = Widget<QPlainTextEdit>(state_->panels.panelNote, res::note::kText);
    ASSERT_NE(edit_, nullptr);
  }
  // Keys as the keyboard sends them, without the box ever losing the focus.
  void Type(const QString& text) {
    for (QChar ch : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(edit_, &key);
    }
  }
  std::string NotebookFile() {
    std::ifstream in(dir_.filePath(QStringLiteral("run_not.txt")).toStdString(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  QTemporaryDir dir_;
  QPlainTextEdit* edit_ = nullptr;
};

// A run that ends by its time limit closes the session with no focus change: what was
// typed is in the model by then, and the model's copy coming back leaves the cursor
// where the operator types.
TEST_F(QtNotebook, TypedNoteIsInTheFileOfASessionClosedWithoutAFocusChange) {
  OpenNotebook();
  std::string stamp;
  model_.GetLine(state_->panels.panelNote, res::note::kText, 0, &stamp);
  edit_->moveCursor(QTextCursor::End);
  Type(QStringLiteral("load"));
  RunModel();  // the model takes the edits and the box hears of them
  Type(QStringLiteral(" on \u00B5"));
  RunModel();
  EXPECT_EQ(edit_->toPlainText().toStdString(), stamp + "load on \u00B5");
  ASSERT_EQ(measure::CloseSession(model_, *state_), 0);
  EXPECT_EQ(NotebookFile(), stamp + "load on \xB5\n");
}

// The notebook opens ready for typing: its text box has the focus with the cursor after
// the stamp just added, each time it is opened.
TEST_F(QtNotebook, OpensWithTheKeyboardInTheTextBoxAtTheEnd) {
  OpenNotebook();
  QWidget* window = edit_->window();
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->focusWidget(), edit_);
  EXPECT_TRUE(edit_->textCursor().atEnd());
  EXPECT_GT(edit_->textCursor().position(), 0);

  auto* ok = Widget<QPushButton>(state_->panels.panelNote, res::note::kOk);
  ok->setFocus();
  ok->click();
  RunModel();
  ASSERT_FALSE(window->isVisible());
  edit_->moveCursor(QTextCursor::Start);
  measure::cbNotebook(model_, *state_);
  renderer_->Flush();
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->focusWidget(), edit_);
  EXPECT_TRUE(edit_->textCursor().atEnd());
  EXPECT_EQ(edit_->document()->blockCount(), 2);  // a second stamp, on a line of its own
}

// The desktop program's arrangement: the model and the renderer made on the GUI thread,
// the program started and run on a thread of its own bound as the model's UI thread.
TEST(QtDesktop, AProgramThreadStartsUpRunsAndQuitsWhileTheGuiThreadDraws) {
  base::SystemClock clock;
  DialogOperator op;
  auto state = std::make_unique<state::State>();
  ui::Ui model(clock, op);
  Renderer renderer(model, RendererOptions{0});
  std::atomic<bool> ended{false};
  std::atomic<std::thread::id> quit_thread{};
  int rc = -99;
  std::thread program([&] {
    model.BindUiThread();
    rc = app::RunQuenda(model, *state);
    ended = true;
  });
  // Bounded in time only for a fault: each turn returns as soon as the program acts.
  const auto pump = [](auto done) {
    QDeadlineTimer limit(10000);
    while (!done() && !limit.hasExpired()) {
      QCoreApplication::processEvents();
      std::this_thread::yield();
    }
    return done();
  };
  ASSERT_TRUE(pump([&] {
    const int par2 = model.PanelByName("panelPar2");
    return par2 > 0 && renderer.Window(par2) && renderer.Window(par2)->isVisible();
  })) << "the parameters dialog never came up";
  QObject::connect(&renderer, &Renderer::QuitRequested, [&] { quit_thread = std::this_thread::get_id(); });
  const int bar = model.PanelMenuBar(model.PanelByName("panelHandle"));
  QAction* quit = renderer.MenuAction(bar, res::menu::kQuit);
  ASSERT_NE(quit, nullptr);
  model.RemovePopup(0);  // the dialog's own close, as the operator would
  ASSERT_TRUE(pump([&] { return quit->isEnabled(); }));
  quit->trigger();
  EXPECT_TRUE(pump([&] { return ended.load(); }));
  // After a fault, serve whatever the program waits for so that its thread can end.
  model.QuitUserInterface(0);
  while (!ended) {
    model.ProcessSystemEvents();
    QCoreApplication::processEvents();
  }
  program.join();
  EXPECT_EQ(rc, 0);
  pump([&] { return quit_thread.load() != std::thread::id{}; });
  EXPECT_EQ(quit_thread.load(), std::this_thread::get_id());
}

// A panel of every input kind, loaded into the real model beside the program's panels;
// its callback notes what the program would be told.
namespace probe {
constexpr int kPanel = 1;
enum : int { kInt = 1, kReal, kText, kRing, kList, kSwitch, kCheck, kButton, kBox, kGraph };

ui::Resource Resource() {
  ui::PanelDef p;
  p.id = kPanel;
  p.name = "panelProbe";
  p.title = "Probe";
  p.width = 420;
  p.height = 440;
  auto add = [&](int id, ui::ControlKind kind, int top, int left, int w, int h, ui::Value v) {
    ui::ControlDef c;
    c.id = id;
    c.kind = kind;
    c.label = "Probe " + std::to_string(id);
    c.top = top;
    c.left = left;
    c.width = w;
    c.height = h;
    c.value = std::move(v);
    c.callback = "cbProbe";
    p.controls.push_back(c);
    return &p.controls.back();
  };
  add(kInt, ui::ControlKind::Numeric, 10, 80, 80, 20, 5);
  auto* real = add(kReal, ui::ControlKind::Numeric, 40, 80, 80, 20, 1.5);
  real->precision = 2;
  add(kText, ui::ControlKind::String, 70, 80, 120, 20, std::string("abc"));
  auto* ring = add(kRing, ui::ControlKind::Ring, 100, 80, 120, 20, 10);
  ring->items = {{"Ten", 10}, {"Twenty", 20}, {"Thirty", 30}};
  auto* list = add(kList, ui::ControlKind::ListBox, 150, 10, 180, 100, 0);
  list->check_mode = true;
  list->items = {{"U1", 0}, {"I1", 1}, {"P1", 2}};
  auto* sw = add(kSwitch, ui::ControlKind::BinarySwitch, 10, 220, 180, 20, 0);
  sw->off_text = "Off";
  sw->on_text = "On";
  add(kCheck, ui::ControlKind::ToggleButton, 40, 220, 120, 20, 0);
  add(kButton, ui::ControlKind::Button, 70, 220, 100, 24, 0);
  add(kBox, ui::ControlKind::TextBox, 150, 220, 180, 100, std::string());
  add(kGraph, ui::ControlKind::Graph, 270, 10, 400, 160, 0);
  return ui::Resource{"probe.uir", {p}};
}
}  // namespace probe

class QtInput : public testing::Test {
 protected:
  void SetUp() override {
    model_.RegisterResource(probe::Resource());
    model_.RegisterCallback("cbProbe", [this](int, int control, ui::Event e, void*, int, int) {
      if (e == ui::Event::Commit) commits_.push_back(control);
      return 0;
    });
    panel_ = model_.LoadPanel(0, "probe.uir", probe::kPanel);
    ASSERT_GT(panel_, 0);
    model_.DisplayPanel(panel_);
    renderer_ = std::make_unique<Renderer>(model_, RendererOptions{0});
  }
  void TearDown() override { renderer_.reset(); }

  QWidget* W(int control) { return renderer_->ControlWidget(panel_, control); }

  base::FakeClock clock_;
  DialogOperator op_;
  ui::Ui model_{clock_, op_};
  std::unique_ptr<Renderer> renderer_;
  int panel_ = 0;
  std::vector<int> commits_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "|") + l;
  return out;
}

// What the operator does to each kind of widget reaches the model as a value and a
// commit, in the model's code page.
TEST_F(QtInput, OperatorInputOnEveryKindReachesTheModel) {
  struct Case {
    const char* name;
    int control;
    std::function<void(QWidget*)> act;
    std::function<std::string(ui::Ui&, int)> read;
    std::string expected;
  };
  auto value = [](int control) {
    return [control](ui::Ui& u, int panel) {
      ui::Value v;
      u.GetValue(panel, control, &v);
      if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
      if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
      return std::get<std::string>(v);
    };
  };
  const Case cases[] = {
      {"integer", probe::kInt, [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(42); },
       value(probe::kInt), "42"},
      {"real", probe::kReal, [](QWidget* w) { static_cast<QDoubleSpinBox*>(w)->setValue(3.25); },
       value(probe::kReal), "3.250000"},
      {"string", probe::kText,
       [](QWidget* w) {
         auto* e = static_cast<QLineEdit*>(w);
         e->setText(QStringLiteral("25 \u00B0C \u20AC \u03A9"));
         Q_EMIT e->editingFinished();
       },
       value(probe::kText), "25 \xB0" "C \x80 ?"},
      {"ring", probe::kRing, [](QWidget* w) { Q_EMIT static_cast<QComboBox*>(w)->activated(2); },
       value(probe::kRing), "30"},
      {"check mark", probe::kList,
       [](QWidget* w) { static_cast<QListWidget*>(w)->item(1)->setCheckState(Qt::Checked); },
       [](ui::Ui& u, int panel) {
         std::string marks;
         for (int i = 0; i < 3; ++i) {
           bool on = false;
           u.IsItemChecked(panel, probe::kList, i, &on);
           marks += on ? '1' : '0';
         }
         return marks;
       },
       "010"},
      {"switch",
       probe::kSwitch,
       [](QWidget* w) {
         const QPointF at(w->width() - 10, w->height() / 2);
         QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(w, &up);
       },
       value(probe::kSwitch), "1"},
      {"check box", probe::kCheck, [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); },
       value(probe::kCheck), "1"},
      {"button", probe::kButton, [](QWidget* w) { static_cast<QPushButton*>(w)->click(); },
       [](ui::Ui&, int) { return std::string("-"); }, "-"},
      {"text box", probe::kBox,
       [](QWidget* w) {
         static_cast<QPlainTextEdit*>(w)->setPlainText(QStringLiteral("first\n\u2026second"));
         QFocusEvent out(QEvent::FocusOut);
         QCoreApplication::sendEvent(w, &out);
       },
       [](ui::Ui& u, int panel) {
         int n = 0;
         u.LineCount(panel, probe::kBox, &n);
         std::vector<std::string> lines(static_cast<std::size_t>(n));
         for (int i = 0; i < n; ++i) u.GetLine(panel, probe::kBox, i, &lines[static_cast<std::size_t>(i)]);
         return Joined(lines);
       },
       "first|\x85second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commits_.clear();
    QWidget* w = W(c.control);
    ASSERT_NE(w, nullptr);
    c.act(w);
    EXPECT_TRUE(commits_.empty());  // the model's loop runs callbacks, not the GUI
    model_.ProcessSystemEvents();
    EXPECT_EQ(c.read(model_, panel_), c.expected);
    EXPECT_EQ(commits_, std::vector<int>{c.control});
  }
}

// A number's range is in its tooltip, after the program's own tip.
TEST_F(QtInput, ANumbersRangeIsShownWithItsTip) {
  model_.SetAttr(panel_, probe::kReal, ui::Attr::Min, -0.0667);
  model_.SetAttr(panel_, probe::kReal, ui::Attr::Max, 0.59998);
  model_.SetAttr(panel_, probe::kReal, ui::Attr::Tooltip, std::string("Start / s"));
  renderer_->Flush();
  EXPECT_EQ(W(probe::kReal)->toolTip(), QStringLiteral("Start / s\nFrom -0.0667 to 0.59998"));
  EXPECT_EQ(W(probe::kInt)->toolTip(), QString());  // no range set: none said
}

TEST_F(QtInput, RefusedInputIsUndoneFromTheModel) {
  model_.SetAttr(panel_, probe::kInt, ui::Attr::Dimmed, 1);
  model_.SetAttr(panel_, probe::kList, ui::Attr::Dimmed, 1);
  renderer_->Flush();
  auto* spin = static_cast<QSpinBox*>(W(probe::kInt));
  auto* list = static_cast<QListWidget*>(W(probe::kList));
  EXPECT_FALSE(spin->isEnabled());
  spin->setValue(77);
  list->item(0)->setCheckState(Qt::Checked);
  model_.ProcessSystemEvents();
  renderer_->Flush();
  int v = 0;
  model_.GetInt(panel_, probe::kInt, &v);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(spin->value(), 5);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(commits_.empty());
}

// While the program is long at work on an operator's action (stop and disconnect wait
// for the worker and the analyzer), the cursor says so; afterwards it is back.
TEST_F(QtInput, BusyCursorWhileAnActionTakesLong) {
  renderer_.reset();  // the model has one listener: the new renderer
  renderer_ = std::make_unique<Renderer>(model_, RendererOptions{0, 0});
  const auto waiting = [] {
    return QApplication::overrideCursor() &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  };
  bool shown_while_busy = false;
  model_.Post([&] { shown_while_busy = PumpUntil(waiting); });
  EXPECT_FALSE(waiting());
  model_.ProcessSystemEvents();
  EXPECT_TRUE(shown_while_busy);
  EXPECT_TRUE(PumpUntil([] { return QApplication::overrideCursor() == nullptr; }));
}

// A table that rolls its oldest row out under its header, as a run's data table does:
// each refresh puts only the new row into the widget, whatever the table's length, and
// the widget keeps showing the model's lines with the newest in view.
TEST_F(QtInput, RollingTableRefreshWritesOnlyTheNewRow) {
  auto* box = static_cast<QPlainTextEdit*>(W(probe::kBox));
  ASSERT_NE(box, nullptr);
  int written = 0;
  QObject::connect(box->document(), &QTextDocument::contentsChange, box,
                   [&](int, int, int added) { written += added; });
  model_.ResetTextBox(panel_, probe::kBox, "Date           Time           U1");
  auto row = [](int i) { return "01-01-2026     10:00:" + std::to_string(10 + i % 50) +
                                "       2.300000e+02 " + std::to_string(i); };
  for (int i = 0; i < 51; ++i) model_.AppendLine(panel_, probe::kBox, row(i));
  renderer_->Flush();
  int most = 0;
  for (int i = 51; i < 151; ++i) {
    std::string line = row(i);
    const int length = static_cast<int>(line.size());
    ASSERT_EQ(model_.RollLine(panel_, probe::kBox, 1, &line), ui::kOk);
    written = 0;
    renderer_->Flush();
    most = std::max(most, written - length);
  }
  EXPECT_LE(most, 2);  // the row and its line break
  std::vector<std::string> lines;
  model_.GetLines(panel_, probe::kBox, 0, -1, &lines);
  ASSERT_EQ(lines.size(), 52u);
  QStringList shown = box->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(shown.size(), 52);
  for (int i = 0; i < 52; ++i) EXPECT_EQ(shown[i].toStdString(), lines[static_cast<std::size_t>(i)]);
  EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
  // Every other kind of edit lands as the model has it too.
  const std::function<void()> edits[] = {
      [&] { model_.InsertLine(panel_, probe::kBox, 1, "notice"); },
      [&] { model_.DeleteLines(panel_, probe::kBox, 2, 3); },
      [&] { model_.DeleteLines(panel_, probe::kBox, 40, -1); },
      [&] { model_.AppendLine(panel_, probe::kBox, "last\nlines"); },
      [&] { model_.DeleteLines(panel_, probe::kBox, 0, -1); },
      [&] { model_.AppendLine(panel_, probe::kBox, "first"); },
      [&] { model_.ResetTextBox(panel_, probe::kBox, "x\ny"); },
  };
  for (std::size_t k = 0; k < std::size(edits); ++k) {
    edits[k]();
    renderer_->Flush();
    model_.GetLines(panel_, probe::kBox, 0, -1, &lines);
    QString expected;
    for (std::size_t i = 0; i < lines.size(); ++i)
      expected += (i ? QStringLiteral("\n") : QString()) + QString::fromStdString(lines[i]);
    EXPECT_EQ(box->toPlainText(), expected) << "edit " << k;
  }
}

// Where the dark text of a row ends and its grey text starts, in viewport pixels.
struct RowInk {
  int dark_last = -1, grey_first = 1 << 30, grey_count = 0;
};

RowInk ScanRow(QListWidget* list, int row_index) {
  const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect row = list->visualItemRect(list->item(row_index));
  RowInk ink;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      const bool grey = std::abs(c.red() - c.green()) < 6 && std::abs(c.red() - c.blue()) < 6 &&
                        c.red() >= 0x98 && c.red() <= 0xA8;
      if (c.lightness() < 60) ink.dark_last = std::max(ink.dark_last, x);
      if (grey && x > ink.dark_last + 2 && x >= 40) {  // not the dark glyphs' soft edges
        ink.grey_first = std::min(ink.grey_first, x);
        ++ink.grey_count;
      }
    }
  }
  return ink;
}

// "MM" in the list's colour, then "MMMM" in grey where a column starts at pixel 120:
// by an explicit stop code, or by a tab character and the list's tab stops.
TEST_F(QtInput, ListColumnsAndGreyEntriesArePaintedWhereTheCodesSay) {
  const std::string esc(1, kListEscape);
  const std::string grey = esc + "fgA0A0A0";
  struct Case {
    const char* name;
    std::string label, tab_stops;
  };
  const Case cases[] = {
      {"stop code", "MM" + esc + "p120l" + grey + "MMMM", ""},
      {"tab to the list's stop", "MM\t" + grey + "MMMM", "120 240"},
      {"second stop after a long column", "MMMMMMMMMM\t" + grey + "MMMM", "20 120"},
  };
  model_.SetAttr(panel_, probe::kList, ui::Attr::CheckMode, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_.ClearList(panel_, probe::kList);
    model_.SetAttr(panel_, probe::kList, ui::Attr::TabStops, c.tab_stops);
    // The first item is the active one and drawn highlighted; the second is measured.
    model_.InsertItem(panel_, probe::kList, -1, "active", 0);
    model_.InsertItem(panel_, probe::kList, -1, c.label, 1);
    renderer_->Flush();
    auto* list = static_cast<QListWidget*>(W(probe::kList));
    ASSERT_EQ(list->count(), 2);
    const RowInk ink = ScanRow(list, 1);
    EXPECT_GT(ink.dark_last, 5);         // the first column in the list's own colour...
    EXPECT_LT(ink.dark_last, 118);       // ...and nothing dark beyond it
    EXPECT_GT(ink.grey_count, 20);       // "MMMM" in grey...
    EXPECT_GE(ink.grey_first, 120);      // ...starting at its stop, not after the text
    EXPECT_LT(ink.grey_first, 132);
  }
}

// The axes show the data's extent until the program fixes a range, and again after.
TEST_F(QtInput, GraphAxesFollowTheModelsScaling) {
  ASSERT_GT(model_.PlotXY(panel_, probe::kGraph, {10, 20, 30}, {1, 2, 3}, 0xFFFF00), 0);
  struct Case {
    const char* name;
    bool x_axis, autoscale;
    double min, max;
    AxisSpan x, y;
  };
  const Case cases[] = {
      {"fitted", true, true, 0, 0, {10, 30}, {1, 3}},
      {"value axis fixed", false, false, -5, 5, {10, 30}, {-5, 5}},
      {"both fixed", true, false, 0, 100, {0, 100}, {-5, 5}},
      {"value axis fitted again", false, true, 0, 0, {0, 100}, {1, 3}},
  };
  auto* graph = dynamic_cast<GraphWidget*>(W(probe::kGraph));
  ASSERT_NE(graph, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(model_.SetAxisScaling(panel_, probe::kGraph, c.x_axis, c.autoscale, c.min, c.max),
              ui::kOk);
    renderer_->Flush();
    EXPECT_DOUBLE_EQ(graph->ShownX().lo, c.x.lo);
    EXPECT_DOUBLE_EQ(graph->ShownX().hi, c.x.hi);
    EXPECT_DOUBLE_EQ(graph->ShownY().lo, c.y.lo);
    EXPECT_DOUBLE_EQ(graph->ShownY().hi, c.y.hi);
  }
}

}  // namespace
}  // namespace qtui
