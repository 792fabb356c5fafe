#pragma once
// The parameters dialog: page handlers (wiring, channel information, ranges and
// sensors, mode choice, analog groups, support switch, VARO8 condition boxes) and
// the confirmation that takes every page into the records and applies them.

#include <string>
#include <vector>

#include "config/channels.h"
#include "measure/state.h"
#include "shell/ui/ui.h"

namespace config {

inline constexpr const char* kTocrErrorTitle = "Error";
inline constexpr const char* kTocrErrorText = "Unable to set command: TOCR";
inline constexpr const char* kSettingsErrorTitle = "Error";
inline constexpr const char* kSettingsErrorText =
    "Unable to write the settings file setting.cfg.\n"
    "The VARO cannot be configured until the parameters are confirmed again.";

/// Refills a synchronisation-source ring for one group.
int PrepareSync(ui::Ui& ui, int panel, int ring, int model, int rchan_num,
                const ChannelTable& table, int group);
/// Refills the eight VARO8 transient source rings.
int PrepareEvalV8(ui::Ui& ui, int panel, int rchan_num, int count, const ChannelTable& table);
/// Refills a range ring from a channel's line of a range list.
int DecodeRanges(ui::Ui& ui, int panel, int ring, int channel_index, const std::string& list,
                 const std::string& unit, const std::string& small_unit);

/// The control handlers of the dialog's pages, by callback name.
using Handler = int (*)(ui::Ui&, measure::State&, int panel, int control, ui::Event event,
                        int data1, int data2);
struct NamedHandler {
  const char* name;
  Handler fn;
};
const std::vector<NamedHandler>& DialogHandlers();

int cbWiring(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbWiring100(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbWiringTr(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbChanBox(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbShunt(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbUsensor(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbAutoRangeI(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbAutoRangeU(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbClamp(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbMode(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbSupport(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbAnd(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbGroup1(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbGroup1_2(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbOGroup1(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbOGroup2(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbRanges(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbLen(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbParam_OK(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbParam_Cancel(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbPar2_Cancel(ui::Ui&, measure::State&, int, int, ui::Event, int, int);
int cbPar2_OK(ui::Ui&, measure::State&, int, int, ui::Event, int, int);

/// Commands: the dialog comes up on the options page, whose own OK and Cancel then
/// close it again, or on the measurement page. Return 0, or -1 when the page is not
/// one of the dialog's.
int cbOptions(ui::Ui& ui, measure::State& s);
int cbMeasureP(ui::Ui& ui, measure::State& s);

/// Confirmation step 3: every page into the records.
void TakeDialog(ui::Ui& ui, measure::State& s);

/// A "%s>%i[x]%i[x]%i[x]" text: three integers each followed by one separator
/// ("23:59:30"). Returns how many were read.
int ReadThreeInts(const std::string& text, int* a, int* b, int* c);

}  // namespace config

namespace config {

/// Registers the configuration's control callbacks (DialogHandlers) and the three
/// delete commands with `ui`, bound to `state`. Replaces whatever was registered under
/// those names.
void RegisterConfigCallbacks(ui::Ui& ui, measure::State& state);

}  // namespace config
