/*
 * Drives the start page, the parameters dialog and the menu by simulated clicks, and turns what
 * the panels and messages then show into exit codes. Start comes first, then FindAnalyzer, then
 * LoadConfiguration, which puts back the interface FindAnalyzer stored. A refused click shows as a
 * negative result, while a failure behind an accepted click shows as a message or the error panel,
 * which Failed looks for; callers need both checks. Whatever is printed here first ends a pending
 * progress line.
 */
#include "tools/quenda-cli/program.h"

#include <cstdio>

#include "app/startup.h"
#include "measure/search.h"
#include "resources/quenda_uir.h"
#include "setupfile/config_file.h"
#include "tools/quenda-cli/progress.h"
#include "visa/resource_name.h"
#include "visa/visa_config.h"

namespace cli {
namespace {

namespace st = res::start;

// The index doubles as the value of the start page's rate control. 0 means no rate was given; -1
// means the rate is not in the list.
int TrialIndex(int baud) {
  if (baud == 0) return 0;
  for (int i = 0; i < measure::kTrialRateCount; ++i)
    if (measure::kTrialRates[i] == baud) return i;
  return -1;
}

}  // namespace

// Search relies on this check having passed: it dereferences the parsed name and uses the rate's
// index without testing either.
std::string CheckChoice(const AnalyzerChoice& choice) {
  if (TrialIndex(choice.baud) < 0) return "the baud rate must be 115200, 57600, 38400 or 230400";
  if (choice.resource.empty()) return {};
  const auto name = visa::ParseResourceName(choice.resource);
  if (!name) return "no VISA resource name: " + choice.resource;
  // The start page probes one serial port by its number or one instrument on GPIB
  // board 0 by its address, as the program's manual selection does.
  if (name->intf == visa::Interface::Serial && name->board >= 1) return {};
  // GPIB0::30::INSTR passes, while board 1, a secondary address or primary address 31 falls
  // through to the message.
  if (name->intf == visa::Interface::Gpib && name->board == 0 && !name->secondary &&
      name->primary <= 30)
    return {};
  return "the analyzer is reached on a serial port ASRLn::INSTR (n from 1) or on GPIB board 0 "
         "(GPIB0::ADDRESS::INSTR); other links go through visa.conf aliases: " +
         choice.resource;
}

Program::Program(base::Clock& c, std::string tool)
    : clock(c),
      state(std::make_unique<state::State>()),
      ui(c, op),
      s(*state),
      tool_(std::move(tool)) {
  ui.SetWaitMode(ui::WaitMode::Headless);
  op.SetMessageSink([](const app::ShownMessage& m) {
    EndPendingLine();
    std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.text.c_str());
  });
}

Program::~Program() {
  // Quit leaves a connected analyzer in local operation with its language reset.
  if (s.VAROX_open.load() == 1) ui.CallMenuCallback(s.panels.menuHandle, res::menu::kQuit);
}

// Skipped alias lines do not stop the start: the result of Fail is dropped in the loop, and
// StartQuenda alone decides the code.
int Program::Start() {
  // Lines of visa.conf that were skipped change which analyzer is reached: told first,
  // each as FILE:LINE: reason, whatever follows.
  for (const std::string& problem : visa::AliasErrors()) Fail(problem);
  return app::StartQuenda(ui, s) == 0 ? kDone : Fail("the program did not start");
}

int Program::Search(const AnalyzerChoice& choice) {
  const int start = s.panels.panelStart;
  if (!choice.resource.empty()) {
    const visa::ResourceName name = *visa::ParseResourceName(choice.resource);
    const bool gpib = name.intf == visa::Interface::Gpib;
    if (ui.UserClick(start, st::kManual) < 0 || ui.UserSetValue(start, st::kIfType, gpib ? 1 : 0) < 0 ||
        (gpib ? ui.UserSetValue(start, st::kGpibAddress, name.primary)
              : ui.UserSetValue(start, st::kComPort, name.board)) < 0 ||
        (!gpib && ui.UserSetValue(start, st::kBaud, TrialIndex(choice.baud)) < 0))
      return Fail("the start page refused the manual interface selection");
  }
  if (ui.UserClick(start, st::kDirect) < 0) return Fail("the start page refused the search");
  return kDone;
}

int Program::FindAnalyzer(const AnalyzerChoice& choice) {
  if (Search(choice) != kDone || Failed()) return kFailed;
  if (s.VAROX.model[0] != '\0') {
    // Kept because loading a configuration overwrites s.iface with the interface saved in the
    // file.
    found_ = s.iface;
    return kDone;
  }
  // No model was explored, so the usable entries tell the two cases apart: none answered, or
  // several did and their names help the user choose.
  std::string found;
  for (const state::SearchEntry& e : s.search.viparam)
    if (!e.unusable) found += std::string(found.empty() ? "" : ", ") + e.intf_name;
  return Fail(found.empty() ? "no analyzer was found"
                            : "several analyzers answered (" + found +
                                  "); name one with --resource");
}

int Program::LoadConfiguration(const std::string& path) {
  // The answer must be in place before the load command is played, because the file chooser opens
  // during that call.
  op.AnswerFile(setupfile::kLoadFileTitle, [path] { return path; });
  // Loading is offered once the dialog was confirmed, as on the desktop.
  if (ui.UserClick(s.panels.panelPar2, res::par2::kOk) < 0 || Failed())
    return Fail("the parameters dialog was not confirmed");
  if (ui.UserMenu(s.panels.menuHandle, res::menu::kLoad) < 0)
    return Fail("the program refused to load a configuration");
  if (Failed()) return kFailed;
  if (found_) s.iface = *found_;
  return kDone;
}

bool Program::Failed() {
  if (const auto panel = ui.ViewPanel(s.panels.panelHandleERR); panel && panel->visible) {
    // Failed is asked after several steps while the panel stays visible, so the flag keeps its
    // text from being printed again; the result is still true.
    if (!error_panel_told_) {
      std::string text;
      ui.GetString(s.panels.panelHandleERR, res::error::kMessage, &text);
      EndPendingLine();
      std::fprintf(stderr, "Error: %s\n", text.c_str());
      error_panel_told_ = true;
    }
    return true;
  }
  return op.MessageCount() > 0;
}

int Program::Fail(const std::string& text) const {
  EndPendingLine();
  std::fprintf(stderr, "%s: %s\n", tool_.c_str(), text.c_str());
  return kFailed;
}

}  // namespace cli
