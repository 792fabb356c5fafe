#pragma once
// The program started headless in a working directory of its own, with a VEDRA drive
// directory beside it. Time is a fake clock that, whenever the program waits, moves on
// in the VEDRA's polling steps and lets whatever watches the drive (a virtual VEDRA, a
// test's own step) look at it after each step: the box and the program then meet only
// through the drive's files, as they do for real, and no wait costs real time.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "sim/vedra.h"
#include "resources/quenda_uir.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "visa/visa_config.h"

namespace logger_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// A fake clock whose sleeps run `on_step` after every `step` of time.
class DriveClock final : public base::Clock {
 public:
  explicit DriveClock(Duration step = 200ms) : step_(step) { MarkStart(); }
  TimePoint Now() const override { return fake.Now(); }
  WallTime WallNow() const override { return fake.WallNow(); }
  void SleepUntil(TimePoint t) override {
    while (fake.Now() < t) {
      fake.SleepUntil(std::min(t, fake.Now() + step_));
      if (on_step) on_step();
    }
  }
  /// The clock the drive's watchers keep their own time by.
  base::FakeClock fake;
  std::function<void()> on_step;

 private:
  Duration step_;
};

inline std::string Le(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quenda_logger_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    drive = dir / "drive";
    fs::create_directories(drive);
    fs::create_directory(dir / "dev");
    old_dir = fs::current_path();
    fs::current_path(dir);
    op.SetFailHandler([](const std::string& f) { ADD_FAILURE() << f; });
    ui.SetWaitMode(ui::WaitMode::Headless);
    visa::ResetForTests();
    visa::SetClock(clock);
    visa::SetDeviceDirectory((dir / "dev").string());
    visa::LoadAliasText("default-serial-map = off\n");
    ASSERT_EQ(app::StartQuenda(ui, s), 0);
    start = s.panels.panelStart;
  }
  void TearDown() override {
    visa::ResetForTests();
    fs::current_path(old_dir);
    fs::remove_all(dir);
    EXPECT_EQ(op.Report(), "");
  }

  // ---- the drive ------------------------------------------------------------------
  std::string At(const std::string& name) const { return (drive / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(drive / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::optional<std::string> Get(const std::string& name) const {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(drive / name, ec))) return std::nullopt;
    std::ifstream in(drive / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const { return Get(name).has_value(); }
  std::optional<std::uint32_t> Status(const std::string& name) const {
    const auto bytes = Get(name);
    if (!bytes || bytes->size() < 4) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  /// The drive's file names, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(drive)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  /// "logconf.cfg" naming `project` active.
  void Activate(const std::string& project) const {
    Put("logconf.cfg", "2\n\n/home/operator/" + project + "\nC:\\x\n");
  }

  // ---- the start page's project list ----------------------------------------------------
  /// The operator lists the projects of the drive, or of another directory ("existing
  /// projects", double click).
  void ListDrive() { ListDrive(drive); }
  void ListDrive(const fs::path& where) {
    ui.UserClick(start, res::start::kLogger);
    ui.UserSetValue(start, res::start::kLoggerAction, 2);
    op.ExpectDirectory("Select VEDRA drive", true, where.string());
    ASSERT_EQ(ui.CallCtrlCallback(start, res::start::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0), 0);
  }
  std::vector<ui::ListItem> Rows() const {
    auto v = ui.ViewControl(start, res::start::kProjectList);
    return v ? v->items : std::vector<ui::ListItem>{};
  }
  int Width() const { return ui.ViewControl(start, res::start::kProjectList)->width; }

  // ---- a virtual VEDRA on the drive ---------------------------------------------------
  /// Powers a VEDRA on; from then on it looks at the drive at every step of time.
  void Boot(sim::VedraOptions o = {}) {
    box = std::make_unique<sim::Vedra>(drive, std::move(o), clock.fake);
    ASSERT_EQ(box->Start(), 0);
    clock.on_step = [this] { box->Tick(); };
  }
  /// What a transfer leaves for project `name`, before the VEDRA took it over.
  void Project(const std::string& name, std::uint32_t status = 0) const {
    Put(name + ".tml", Le(status) + std::string(1752, '\0'));
  }
  /// Project `name` transferred and started by the VEDRA.
  void Running(const std::string& name) {
    Project(name);
    Activate(name);
    ui.Delay(0.5);
    ASSERT_EQ(Status(name + ".tml"), 1u) << "the VEDRA did not start " << name;
  }

  fs::path dir, drive, old_dir;
  DriveClock clock;
  ui::ScriptedOperator op;
  ui::Ui ui{clock, op};
  state::State s;
  int start = 0;
  std::unique_ptr<sim::Vedra> box;
};

}  // namespace logger_test
