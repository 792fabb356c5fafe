/*
 * Enables or dims the analog input and output fields when a group switch is committed. A group is
 * four consecutive channels, starting at 1 or 5. The cbGroup handlers store their switch in the
 * configuration and set inputs and outputs alike, while the cbOGroup handlers set the outputs only
 * and store nothing.
 */
#include "config/io_page.h"

#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"

namespace config {

namespace {

// Three controls per channel: first = 5 gives the twelve ids of channels 5 to 8.
std::vector<int> OutputControls(int first) {
  std::vector<int> ids;
  for (int i = first; i < first + 4; ++i) {
    ids.insert(ids.end(), {res::io::OutZero(i), res::io::OutFs(i), res::io::OutVal(i)});
  }
  return ids;
}

std::vector<int> InputControls(int first) {
  std::vector<int> ids;
  for (int i = first; i < first + 4; ++i) {
    ids.insert(ids.end(), {res::io::InZero(i), res::io::InFs(i)});
  }
  return ids;
}

// The flag is stored first because both Dim calls test it; zero dims the fields.
void GroupSwitch(ui::Ui& ui, int panel, int control, int first, int32_t* flag) {
  *flag = GetI(ui, panel, control);
  Dim(ui, panel, InputControls(first), *flag == 0);
  Dim(ui, panel, OutputControls(first), *flag == 0);
}

}  // namespace

int cbGroup1(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::Commit) GroupSwitch(ui, panel, control, 1, &s.config.io.io_flag1);
  return 0;
}

int cbGroup1_2(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::Commit) GroupSwitch(ui, panel, control, 5, &s.config.io.io_flag2);
  return 0;
}

int cbOGroup1(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::Commit) Dim(ui, panel, OutputControls(1), GetI(ui, panel, control) == 0);
  return 0;
}

int cbOGroup2(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event == ui::Event::Commit) Dim(ui, panel, OutputControls(5), GetI(ui, panel, control) == 0);
  return 0;
}

}  // namespace config
