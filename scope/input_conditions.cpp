/*
 * Dims and undims the controls of the start and stop conditions as their check boxes change. The
 * callbacks read the ticks straight from the panel and keep no state of their own. The flag `stop`
 * selects the condition's set of controls, so both conditions run through the same helpers.
 */
#include "scope/input_conditions.h"

#include <vector>

#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace scope {
namespace {

namespace ss = res::start_stop;

int InputOf(bool stop, int n) { return stop ? ss::StopInput(n) : ss::StartInput(n); }
int OperatorOf(bool stop, int n) { return stop ? ss::StopOperator(n) : ss::StartOperator(n); }

bool Ticked(ui::Ui& ui, int panel, int control) { return ui::GetI(ui, panel, control) != 0; }

/// Input n's operator (n = 2..4) offered exactly while the input is ticked.
void OperatorFollowsInput(ui::Ui& ui, int panel, bool stop, int n) {
  ui::Dim(ui, panel, {OperatorOf(stop, n)}, !Ticked(ui, panel, InputOf(stop, n)));
}

int OnFirstInput(ui::Ui& ui, int panel, int control, ui::Event event, bool stop) {
  if (event != ui::Event::ValueChanged) return 0;
  const bool on = Ticked(ui, panel, control);
  // Unticking input 1 leaves the ticks of inputs 2 to 4 alone, so ticking it again brings back
  // just the operators that fit them.
  for (int n = 2; n <= 4; ++n) {
    ui::Dim(ui, panel, {InputOf(stop, n)}, !on);
    if (on)
      OperatorFollowsInput(ui, panel, stop, n);
    else
      ui::Dim(ui, panel, {OperatorOf(stop, n)}, true);
  }
  return 0;
}

}  // namespace

int cbCondition(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  const bool on = Ticked(ui, panel, control);
  std::vector<int> all = {ss::kHold, ss::kStartLabel, ss::kStopLabel};
  for (bool stop : {false, true})
    for (int n = 1; n <= 4; ++n) {
      all.push_back(InputOf(stop, n));
      if (n > 1) all.push_back(OperatorOf(stop, n));
    }
  // The whole set is switched first and the exceptions are dimmed afterwards; in the other order
  // this call would enable the operators of unticked inputs again.
  ui::Dim(ui, panel, all, !on);
  if (!on) return 0;
  for (bool stop : {false, true})
    for (int n = 2; n <= 4; ++n)
      if (!Ticked(ui, panel, InputOf(stop, n))) ui::Dim(ui, panel, {OperatorOf(stop, n)}, true);
  return 0;
}

int cbDI1(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  return OnFirstInput(ui, panel, control, event, false);
}

int cbDI1_2(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  return OnFirstInput(ui, panel, control, event, true);
}

int cbDIn(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  // One callback serves six boxes: the control is matched to its condition and number, and any
  // other control changes nothing.
  for (bool stop : {false, true})
    for (int n = 2; n <= 4; ++n)
      if (InputOf(stop, n) == control) OperatorFollowsInput(ui, panel, stop, n);
  return 0;
}

}  // namespace scope
