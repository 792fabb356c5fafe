// What the operator does on the desktop, end to end through the real widgets and the
// window system's input: the VEDRA reached by a double-click on the Project choice, and
// the spectrum table saved by a right-click on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "base/clock.h"
#include "measure/log_files.h"
#include "resources/quenda_uir.h"
#include "shell/qt/dialog_operator.h"
#include "shell/qt/renderer.h"
#include "shell/ui/ui.h"
#include "sim/vedra.h"
#include "state/state.h"
#include "visa/visa_config.h"

namespace qtui {
namespace {

namespace st = res::start;

// Mouse input as the window system gives it: at the control's window.
void Mouse(QWidget* w, Qt::MouseButton button, bool twice) {
  QWidget* top = w->window();
  const QPoint at = w->mapTo(top, w->rect().center());
  if (twice) QTest::mouseDClick(top->windowHandle(), button, {}, at);
  else QTest::mouseClick(top->windowHandle(), button, {}, at);
}

// Answers the next file or folder chooser the program opens, as the operator would:
// `path` typed and confirmed. `title` is what the chooser said.
class Chooser {
 public:
  explicit Chooser(QString path) : path_(std::move(path)) {
    QObject::connect(&look_, &QTimer::timeout, [this] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      look_.stop();
      title_ = dlg->windowTitle();
      initial_ = dlg->selectedFiles().value(0);
      dlg->selectFile(path_);
      static_cast<QDialog*>(dlg)->accept();  // its Save, Open or Choose button
    });
    look_.start(0);
  }
  const QString& title() const { return title_; }
  const QString& initial() const { return initial_; }  // the file it offered first

 private:
  QString path_;
  QString title_, initial_;
  QTimer look_;
};

class Story : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    visa::ResetForTests();
    visa::SetClock(clock_);
    visa::LoadAliasText("default-serial-map = off\n");
    renderer_ = std::make_unique<Renderer>(model_, RendererOptions{0});
    ASSERT_EQ(app::StartQuenda(model_, *state_), 0);
    renderer_->Flush();
    main_ = state_->panels.panelHandle;
  }
  void TearDown() override {
    renderer_.reset();
    visa::ResetForTests();
  }

  // The model's loop is this thread: what the operator did is run, then drawn.
  void RunModel() {
    for (int turn = 0; turn < 3; ++turn) {
      QCoreApplication::processEvents();
      model_.ProcessSystemEvents();
      renderer_->Flush();
    }
  }
  QWidget* W(int panel, int control) { return renderer_->ControlWidget(panel, control); }

  QTemporaryDir dir_;
  base::FakeClock clock_;
  DialogOperator op_;
  ui::Ui model_{clock_, op_};
  std::unique_ptr<state::State> state_ = std::make_unique<state::State>();
  std::unique_ptr<Renderer> renderer_;
  int main_ = 0;
};

TEST_F(Story, TheVedraIsReachedByADoubleClickOnTheProjectChoice) {
  const std::filesystem::path drive = dir_.filePath(QStringLiteral("drive")).toStdString();
  std::filesystem::create_directories(drive);
  sim::Vedra box(drive, {}, clock_);
  ASSERT_EQ(box.Start(), 0);
  const int start = state_->panels.panelStart;

  Mouse(W(start, st::kLogger), Qt::LeftButton, false);  // "Data-logging to the VEDRA"
  RunModel();
  auto* project = qobject_cast<QComboBox*>(W(start, st::kLoggerAction));
  ASSERT_NE(project, nullptr);
  ASSERT_TRUE(project->isEnabled());

  // New project: its data file on the drive, the analyzer behind the box found.
  {
    Chooser chooser(QString::fromStdString((drive / "run.txt").string()));
    Mouse(project, Qt::LeftButton, true);
    project->hidePopup();
    RunModel();
    EXPECT_EQ(chooser.title(), QStringLiteral("Select file"));
  }
  auto* identity = qobject_cast<QPlainTextEdit*>(W(start, st::kIdentity));
  ASSERT_NE(identity, nullptr);
  EXPECT_TRUE(identity->toPlainText().startsWith(QStringLiteral("VARO4")))
      << identity->toPlainText().toStdString();
  EXPECT_EQ(state_->iface.if_type, state::kIfLogger);

  // Existing projects: the drive chosen, its list shown.
  project->showPopup();
  QAbstractItemView* items = project->view();
  items->setCurrentIndex(items->model()->index(project->findText(QStringLiteral("Existing projects"), Qt::MatchStartsWith), 0));
  QTest::keyClick(items, Qt::Key_Return);
  RunModel();
  int action = -1;
  model_.GetInt(start, st::kLoggerAction, &action);
  ASSERT_EQ(action, 2);
  {
    Chooser chooser(QString::fromStdString(drive.string()));
    Mouse(project, Qt::LeftButton, true);
    project->hidePopup();
    RunModel();
    EXPECT_EQ(chooser.title(), QStringLiteral("Select VEDRA drive"));
  }
  EXPECT_TRUE(W(start, st::kProjectList)->isVisibleTo(renderer_->Canvas(start)));
  EXPECT_FALSE(W(start, st::kIdentity)->isVisibleTo(renderer_->Canvas(start)));
}

TEST_F(Story, TheSpectrumTableIsSavedByARightClickOnIt) {
  while (!model_.PopupStack().empty()) model_.RemovePopup(0);
  const int table = res::main_panel::kSpectrumTable;
  model_.SetAttr(main_, table, ui::Attr::Visible, 1);
  model_.ResetTextBox(main_, table, "f/Hz\tA\tphi");
  model_.AppendLine(main_, table, "50.000000\t230.000000\t0.000000");
  model_.AppendLine(main_, table, "150.000000\t11.500000\t-12.500000");
  renderer_->Flush();
  QWidget* box = W(main_, table);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible());
  const QString path = dir_.filePath(QStringLiteral("spectrum.txt"));
  {
    Chooser chooser(path);
    Mouse(qobject_cast<QPlainTextEdit*>(box)->viewport(), Qt::RightButton, false);
    RunModel();
    EXPECT_EQ(chooser.title(), QStringLiteral("Save spectrum or cancel saving"));
  }
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "Frequency / Hz;Amplitude spectrum ;Phase / grad\n"
            "50,000000;230,000000;0,000000\n"
            "150,000000;11,500000;-12,500000\n");
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // no menu of the text box's own
}

// The log-file chooser starts from the name typed on the logging page.
TEST_F(Story, TheLogFileChooserStartsFromTheTypedName) {
  const QString typed = dir_.filePath(QStringLiteral("typed.txt"));
  ASSERT_EQ(model_.SetValue(state_->panels.panelParam, res::param::kFileName, typed.toStdString()), 0);
  Chooser chooser(typed);
  std::string path;
  EXPECT_EQ(measure::ChooseAndCheck(model_, &path), 2);  // a new file
  EXPECT_EQ(chooser.title(), QString::fromLatin1(measure::kLogChooserTitle));
  EXPECT_EQ(chooser.initial(), typed);
  EXPECT_EQ(path, typed.toStdString());
}

}  // namespace
}  // namespace qtui
