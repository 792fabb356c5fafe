/*
 * Searches for instruments through VISA, lists what it found on the start page and handles the
 * operator's choice there, along with a few small dialog handlers. The search collects resource
 * names, probes each into a search entry and adds a list item for it. An entry's position in the
 * search state equals its item's index in the device list, and the choice handler relies on that
 * to tell whether an item may be selected. The last usable index is shared state: the search sets
 * it, and the handler returns to it when a grey item is picked.
 */
#include "measure/search.h"

#include <cstdio>
#include <cstring>

#include "driver/ortellVAROX.h"
#include "resources/quenda_uir.h"
#include "shell/ui/control_values.h"
#include "config/analyzer.h"
#include "visa/resource_name.h"
#include "visa/visa.h"
#include "visa/visa_config.h"

namespace measure {
namespace {

namespace st = res::start;
using ui::GetI;
using ui::Show;

/// The logger switch takes over whenever the direct route has nothing to offer.
void FallBackToLogger(ui::Ui& ui, int panel) {
  ui.SetValue(panel, st::kLogger, 1);
  ui.CallCtrlCallback(panel, st::kLogger, ui::Event::Commit, 0, 0);
}

/// Closes a VISA object when the scope ends, so no early return leaks a session.
class ViObject {
 public:
  ViObject() = default;
  ~ViObject() {
    // An open that failed leaves the handle null, so there is nothing to close.
    if (vi_ != VI_NULL) viClose(vi_);
  }
  // A copy would close the same handle a second time.
  ViObject(const ViObject&) = delete;
  ViObject& operator=(const ViObject&) = delete;
  // Meant for one open per object: a second open would overwrite the first handle, which would
  // then stay open.
  ViSession* out() { return &vi_; }
  ViSession get() const { return vi_; }

 private:
  ViSession vi_ = VI_NULL;
};

std::string StatusText(ViSession vi, ViStatus status) {
  ViChar desc[256] = {};
  viStatusDesc(vi, status, desc);
  return desc;
}

struct Manual {
  bool on = false;
  int if_type = 0, gpib_address = 0, com_port = 1, baud_index = 0, flow = 1;
};

/// One trial at one rate: device clear, identity query, reply. False with the error
/// text in `identity` when the trial failed.
bool Trial(driver::ortellVAROX& drv, ViSession vi, std::string* identity) {
  if (drv.VAROX_DeviceClear(vi) < VI_SUCCESS) {
    *identity = kNoCommunicationText;
    return false;
  }
  static constexpr char kQuery[] = "*IDN?;:GTL\n";
  ViUInt32 put = 0;
  // The size less one keeps the string's terminating zero off the wire.
  if (viWrite(vi, reinterpret_cast<const ViByte*>(kQuery), sizeof kQuery - 1, &put) <
      VI_SUCCESS) {
    *identity = kNoCommunicationText;
    return false;
  }
  ViByte reply[100] = {};
  ViUInt32 got = 0;
  // VISA reports a full buffer or a matched end character with non-negative codes, so a reply of
  // 100 bytes or more still counts as read. `got` bounds the text, as the buffer need not end in a
  // zero.
  if (viRead(vi, reply, sizeof reply, &got) < VI_SUCCESS) {
    *identity = kNoResponseText;
    return false;
  }
  *identity = IdentityText(std::string(reinterpret_cast<const char*>(reply), got));
  return true;
}

/// Probes one resource into `entry`.
void Probe(driver::ortellVAROX& drv, ViSession rm, const std::string& name, const Manual& manual,
           state::SearchEntry* entry) {
  entry->device = visa::DeviceBehind(name);
  // The link and address from the name itself, for an entry that does not open.
  if (const auto parsed = visa::ParseResourceName(name)) {
    entry->resource = parsed->Canonical();
    const bool gpib = parsed->intf == visa::Interface::Gpib;
    entry->intf_type = gpib ? VI_INTF_GPIB : parsed->intf == visa::Interface::Serial ? VI_INTF_ASRL : VI_INTF_TCPIP;
    // For GPIB the number kept is the instrument's primary address, not the board's, matching what
    // is stored after a successful open.
    entry->intf_num = gpib ? parsed->primary : parsed->board;
  } else {
    entry->resource = name;
  }
  ViObject vi;
  const ViStatus opened = viOpen(rm, name.c_str(), VI_NULL, VI_NULL, vi.out());
  if (opened < VI_SUCCESS) {
    // Listed in grey with the reason, so the operator sees why a port is missing.
    entry->unusable = 1;
    std::snprintf(entry->intf_name, sizeof entry->intf_name, "%s", name.c_str());
    entry->identity = StatusText(rm, opened);
    return;
  }
  viGetAttribute(vi.get(), VI_ATTR_INTF_TYPE, &entry->intf_type);
  viGetAttribute(vi.get(), VI_ATTR_INTF_NUM, &entry->intf_num);
  // With the line feed as end character, a read finishes at the end of the reply line instead of
  // waiting for a full buffer or the timeout.
  viSetAttribute(vi.get(), VI_ATTR_TERMCHAR, '\n');
  viSetAttribute(vi.get(), VI_ATTR_TERMCHAR_EN, VI_TRUE);

  const bool serial = entry->intf_type == VI_INTF_ASRL;
  // A serial search starts at index 0 and can go through all four rates; a manual one makes a
  // single trial at the chosen index. Other links set no rate, so their start at 2 only fixes the
  // number of trials: indexes 2 and 3 give two in a search, and one in manual mode.
  int first = serial ? (manual.on ? manual.baud_index : 0) : 2;
  if (first < 0 || first >= kTrialRateCount) first = 0;
  if (!serial) {
    ViUInt16 address = 0;
    viGetAttribute(vi.get(), VI_ATTR_GPIB_PRIMARY_ADDR, &address);
    entry->intf_num = address;
  }
  const int last = manual.on ? first : kTrialRateCount - 1;
  std::string identity;
  for (int t = first; t <= last; ++t) {
    // Clears the mark a failed trial left, so a later success ends with a usable entry whose baud
    // and flow are the ones that worked.
    entry->unusable = 0;
    if (serial) {
      entry->baud = kTrialRates[t];
      entry->flow = manual.on ? manual.flow : 1;
      viSetAttribute(vi.get(), VI_ATTR_ASRL_BAUD, static_cast<ViAttrState>(entry->baud));
      viSetAttribute(vi.get(), VI_ATTR_ASRL_FLOW_CNTRL, static_cast<ViAttrState>(entry->flow));
    }
    if (Trial(drv, vi.get(), &identity)) break;
    entry->unusable = 1;
  }
  entry->identity = identity;
  ViChar inst[256] = {};
  viGetAttribute(vi.get(), VI_ATTR_INTF_INST_NAME, inst);
  std::snprintf(entry->intf_name, sizeof entry->intf_name, "%s", inst);
  // An instrument of another kind that answered is listed in grey with its identity. The error
  // texts lack this word too, so failed trials stay unusable.
  if (entry->identity.find("VARO") == std::string::npos) entry->unusable = 1;
}

bool Unusable(const state::State& s, int index) {
  const auto& v = s.search.viparam;
  // The range is tested before the subscript, so -1 for no selection and an index past the end
  // both count as unusable.
  return index < 0 || index >= static_cast<int>(v.size()) || v[index].unusable != 0;
}

int Selected(ui::Ui& ui, int panel, int control) {
  int index = -1;
  ui.GetActiveIndex(panel, control, &index);
  return index;
}

}  // namespace

std::string IdentityText(const std::string& reply) {
  // Only a '#' followed by a digit from 1 to 9 starts a packed block; anything else is returned
  // unchanged.
  if (reply.size() < 2 || reply[0] != '#' || reply[1] < '1' || reply[1] > '9') return reply;
  const std::size_t digits = static_cast<std::size_t>(reply[1] - '0');
  // Without all its length digits the header cannot be read. This check also keeps the start
  // position of the final substr within the text.
  if (reply.size() < 2 + digits) return reply;
  std::size_t length = 0;
  for (std::size_t i = 2; i < 2 + digits; ++i) {
    if (reply[i] < '0' || reply[i] > '9') return reply;
    // In "#224..." the first 2 announces two length digits, which add up as 2, then 2 * 10 + 4 =
    // 24, and the data starts at position 4.
    length = length * 10 + static_cast<std::size_t>(reply[i] - '0');
  }
  // A reply cut by the 100-byte read keeps what came.
  return reply.substr(2 + digits, length);
}

std::string DeviceListItem(const state::SearchEntry& entry, int list_width) {
  std::string item;
  if (entry.unusable) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "\033fg%06X", kUnusableColour);
    item += colour;
  }
  item += entry.intf_name;
  char tab[24];
  // The identity's column scales with the list: a width of 600 puts it at 100, a width of 450 at
  // 75.
  std::snprintf(tab, sizeof tab, "\033p%il", list_width * 100 / 600);
  item += tab;
  // The reply's line end is part of the protocol, not of the text shown.
  std::string shown = entry.identity;
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  return item + shown;
}

int cbDirectMeasurement(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int,
                        int) {
  if (event != ui::Event::ValueChanged) return 0;
  // A click that would switch the direct route off puts it back on and starts no search, so the
  // present list stays.
  if (GetI(ui, panel, control) == 0) {
    ui.SetValue(panel, control, 1);
    return 0;
  }
  Manual manual;
  manual.on = GetI(ui, panel, st::kManual) != 0;
  manual.if_type = GetI(ui, panel, st::kIfType);
  manual.gpib_address = GetI(ui, panel, st::kGpibAddress);
  manual.com_port = GetI(ui, panel, st::kComPort);
  manual.baud_index = GetI(ui, panel, st::kBaud);
  manual.flow = GetI(ui, panel, st::kFlow);

  Show(ui, panel, st::kSearching, true);
  ui.SetWaitCursor(true);
  ui.SetValue(panel, st::kLogger, 0);
  ui.SetAttr(panel, st::kDeviceList, ui::Attr::Dimmed, 0);
  ui.SetAttr(panel, st::kLoggerAction, ui::Attr::Dimmed, 1);
  ui.ClearList(panel, st::kDeviceList);
  // Reset together with the list, because item indexes must match the entries; old entries left
  // here would shift every new one.
  s.search = state::SearchState{};

  // Declared before the probing loop, so the resource manager stays open until each probe has
  // closed its own session.
  ViObject rm;
  const ViStatus status = viOpenDefaultRM(rm.out());
  if (status < VI_SUCCESS) {
    // Each early return has to undo the wait cursor and the searching sign itself; nothing does it
    // at scope end.
    ui.SetWaitCursor(false);
    Show(ui, panel, st::kSearching, false);
    FallBackToLogger(ui, panel);
    ui.MessagePopup(kNoVisaTitle, StatusText(VI_NULL, status));
    return 0;
  }

  std::vector<std::string> names;
  // Manual mode skips the search and probes exactly one resource, built from the operator's
  // inputs. Interface type 1 means GPIB, any other value serial.
  if (manual.on) {
    char name[64];
    if (manual.if_type == 1)
      std::snprintf(name, sizeof name, "GPIB::%i", manual.gpib_address);
    else
      std::snprintf(name, sizeof name, "ASRL%i::INSTR", manual.com_port);
    names.emplace_back(name);
  } else {
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    ViChar desc[VI_FIND_BUFLEN] = {};
    if (viFindRsrc(rm.get(), kSearchExpression, &list, &count, desc) >= VI_SUCCESS) {
      names.emplace_back(desc);
      // The first match came with viFindRsrc, so counting starts at 1: with three matches, two
      // more are fetched here. A failed fetch ends the loop and keeps the names already collected.
      for (ViUInt32 i = 1; i < count && viFindNext(list, desc) >= VI_SUCCESS; ++i)
        names.emplace_back(desc);
      viClose(list);
    }
  }
  if (names.empty()) {
    ui.MessagePopup(kSearchResultTitle, kNothingFoundText);
    Show(ui, panel, st::kSearching, false);
    FallBackToLogger(ui, panel);
    ui.SetWaitCursor(false);
    return 0;
  }

  driver::ortellVAROX& drv = config::Analyzer(ui, s);
  int width = 600;
  if (auto view = ui.ViewControl(panel, st::kDeviceList)) width = view->width;
  int found = 0;
  for (const std::string& name : names) {
    state::SearchEntry entry;
    Probe(drv, rm.get(), name, manual, &entry);
    // Taken before the push, this is the new entry's index; it is also stored as the list item's
    // value.
    const int i = static_cast<int>(s.search.viparam.size());
    s.search.viparam.push_back(entry);
    ui.InsertItem(panel, st::kDeviceList, -1, DeviceListItem(entry, width), i);
    if (!entry.unusable) {
      // Each usable entry takes over the selection, so with entries 0 and 2 usable the search ends
      // on 2.
      ui.SetActiveIndex(panel, st::kDeviceList, i);
      s.search.last_good = i;
      ++found;
    }
  }
  ui.SetWaitCursor(false);
  Show(ui, panel, st::kSearching, false);
  if (found == 0) {
    ui.MessagePopup(kSearchResultTitle, kNothingFoundText);
    FallBackToLogger(ui, panel);
  } else if (found == 1) {
    // A single usable instrument is opened as if double-clicked. The selected index goes along as
    // the key, which cbChooseIF checks on a double-click.
    ui.CallCtrlCallback(panel, st::kDeviceList, ui::Event::LeftDoubleClick,
                        Selected(ui, panel, st::kDeviceList), 0);
  }
  return 0;
}

// Keeps the selection on usable entries. Clicks are judged after the selection has moved, so a
// grey item is undone by going back to the last usable one; arrow keys are judged before, by
// looking at the neighbour.
int cbChooseIF(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int key, int) {
  const int index = Selected(ui, panel, control);
  int& last = s.search.last_good;
  switch (event) {
    case ui::Event::ValueChanged:
    case ui::Event::LeftClick:
      if (Unusable(s, index))
        ui.SetActiveIndex(panel, control, last);
      else
        last = index;
      return 0;
    case ui::Event::LeftDoubleClick:
      // The item clicked, even when the selection has already been moved off it.
      if (Unusable(s, key) || Unusable(s, index)) {
        ui.SetActiveIndex(panel, control, last);
        return -1;
      }
      ui.CallCtrlCallback(panel, st::kLoggerAction, ui::Event::LeftDoubleClick, 0, 0);
      last = index;
      return 0;
    case ui::Event::KeyPress: {
      const int n = static_cast<int>(s.search.viparam.size());
      // The bound matters: past the last item Unusable would say true, and Down there would be
      // handled as a step onto a grey entry. With entry 1 selected and entry 2 grey, Down is
      // stopped here, even if entry 3 is usable.
      if (key == ui::kKeyDown && index + 1 < n && Unusable(s, index + 1)) {
        ui.SetActiveIndex(panel, control, last);
        return 1;
      }
      if (key == ui::kKeyUp && index >= 1 && Unusable(s, index - 1)) {
        ui.SetActiveIndex(panel, control, last);
        return -1;
      }
      if (!Unusable(s, index)) last = index;
      return 0;
    }
    default:
      return 0;
  }
}

int cbOneOnly(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  Show(ui, panel, st::kIfType, GetI(ui, panel, control) != 0);
  // The interface-type handler is run as well, so that the address and serial inputs appear or
  // vanish with the manual switch.
  ui.CallCtrlCallback(panel, st::kIfType, ui::Event::Commit, 0, 0);
  return 0;
}

int cbIFType(ui::Ui& ui, state::State&, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit && event != ui::Event::ValueChanged) return 0;
  const bool manual = GetI(ui, panel, st::kManual) != 0;
  const bool gpib = GetI(ui, panel, control) == 1;
  // Both groups depend on the manual switch too, so turning it off hides the inputs of either
  // interface.
  Show(ui, panel, st::kGpibAddress, manual && gpib);
  for (int c : {st::kComPort, st::kBaud, st::kFlow, st::kSerialLabel})
    Show(ui, panel, c, manual && !gpib);
  return 0;
}

int cbDevice(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  const bool single = GetI(ui, panel, control) != 0;
  s.config.chan_num = single ? 1 : 14;
  s.config.rchan_num = single ? 1 : 4;
  return 0;
}

int cbConfirm(ui::Ui& ui, state::State& s, int panel, int, ui::Event event, int, int) {
  if (event != ui::Event::Commit) return 0;
  // When validation fails the dialog stays open, so the operator can correct the choices.
  if (ValidatePanelData(ui, s, 0) == 0) ui.HidePanel(panel);
  return 0;
}

int ValidatePanelData(ui::Ui& ui, state::State& s, int) {
  namespace d = res::davail;
  const int p = s.panels.panelDAvail;
  struct Window {
    int start, stop;
    const char* title;
  };
  for (const Window& w : {Window{d::kStartA, d::kStopA, "Group A"},
                          Window{d::kStartB, d::kStopB, "Group B"}}) {
    ui::Value visible = 0;
    ui.GetAttr(p, w.start, ui::Attr::Visible, &visible);
    // A hidden group is not checked. The value starts at 0, so a visibility that could not be read
    // counts as hidden.
    if (std::get_if<int>(&visible) == nullptr || std::get<int>(visible) == 0) continue;
    double start = 0, stop = 0;
    ui.GetDouble(p, w.start, &start);
    ui.GetDouble(p, w.stop, &stop);
    // Written as a negation so that equal limits are refused too, 5 to 5 for example, as is a NaN,
    // which compares false.
    if (!(stop > start)) {
      ui.MessagePopup(w.title, "Minimum value is bigger than maximum");
      return -1;
    }
  }
  // Starting from 0, a count that is not filled in reads as nothing chosen and is refused.
  int signals = 0, channels = 0;
  ui.CheckedCount(p, d::kSignalList, &signals);
  ui.CheckedCount(p, d::kChannelList, &channels);
  if (signals == 0 || channels == 0) {
    ui.MessagePopup("No signal", "Choose the signal to be stored");
    return -1;
  }
  return 0;
}

}  // namespace measure
