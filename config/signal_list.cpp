/*
 * Keeps the list of picked signals and the query text built from it in step. A list item stores
 * its entry's value_id, which EntryOf uses as an index into the working copy of the catalogue, so
 * further details are looked up there or parsed back out of the item's text. Picking appends a
 * piece to the text, whereas deleting rebuilds the text from the remaining items. Plot marks are
 * an escape sequence at the end of an item's text and are cut off before names are parsed.
 */
#include "config/signal_list.h"

#include <charconv>

#include "config/catalogue.h"
#include "config/channels.h"
#include "config/text_format.h"

namespace config {
namespace {

constexpr const char* kArraySuffix = " (0:31)";

// Reads the number starting at pos and stops at the first character that does not belong to it. A
// position past the end, no digits or a value too large for int gives 0 with *ok false.
int NumberAt(std::string_view s, std::size_t pos, bool* ok) {
  int n = 0;
  *ok = false;
  if (pos >= s.size()) return 0;
  auto [p, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), n);
  (void)p;
  *ok = ec == std::errc();
  return n;
}

/// Channel and order (or variable index) of a ranged item's text.
struct RangedParts {
  int channel = 1;
  int order = 0;
};

// Reverses ItemText. The last '-' separates the order, so a hyphen earlier in the label does no
// harm. Text must arrive without its plot mark; an unreadable number leaves the order at 0.
RangedParts ParseRanged(const state::SignalEntry& e, std::string_view text) {
  RangedParts r;
  bool ok = false;
  if (e.variable) {
    r.order = NumberAt(text, 3, &ok);  // after "Var"
    return r;
  }
  LabelParts parts = SplitLabel(text);
  if (parts.found) r.channel = parts.channel;
  std::size_t dash = text.rfind('-');
  if (dash != std::string_view::npos) r.order = NumberAt(text, dash + 1, &ok);
  return r;
}

std::string ItemText(const state::SignalEntry& e, int k) {
  return Format(e.variable ? "%s%i" : "%s-%i", {e.label, k});
}

// Forces the selection into the list: -1 when it is empty, otherwise the nearest valid index. With
// 3 items, index 3 becomes 2.
void Select(state::SignalList& list, int index) {
  const int n = static_cast<int>(list.items.size());
  list.selected = n == 0 ? -1 : (index < 0 ? 0 : (index >= n ? n - 1 : index));
}

}  // namespace

std::string_view CutAtMark(std::string_view text) {
  std::size_t esc = text.find('\x1b');
  return esc == std::string_view::npos ? text : text.substr(0, esc);
}

bool ResetCatalogue(state::ConfigState& cfg, int mode) {
  if (mode < kModeNormal || mode > kModeH100) return false;
  cfg.sig_list = CatalogueTable(mode);
  return true;
}

const state::SignalEntry* EntryOf(const state::ConfigState& cfg, const state::SignalItem& item) {
  // This works as long as value_id equals the entry's position in sig_list. The returned pointer
  // refers to the working copy, so do not keep it across ResetCatalogue.
  if (item.value < 0 || item.value >= static_cast<int>(cfg.sig_list.size())) return nullptr;
  return &cfg.sig_list[static_cast<std::size_t>(item.value)];
}

std::string ValueListText(const state::ConfigState& cfg, std::size_t item_count) {
  const auto& items = cfg.signals.items;
  if (item_count > items.size()) item_count = items.size();
  std::string text;
  std::size_t i = 0;
  while (i < item_count) {
    const state::SignalItem& item = items[i];
    const state::SignalEntry* e = EntryOf(cfg, item);
    // An item without a catalogue entry adds nothing to the text and is skipped.
    if (!e) {
      ++i;
      continue;
    }
    const std::string_view name = CutAtMark(item.text);
    if (!e->ranged()) {
      // The stem is everything before the first digit, as for catalogue labels, so
      // "PFind/cap2" and "d(t)2" keep their channel.
      LabelParts parts = SplitLabel(name);
      text += parts.found ? QueryForChannel(*e, parts.channel) : e->query;
      if (e->array32) text += kArraySuffix;
      text += ';';
      ++i;
      continue;
    }
    RangedParts first = ParseRanged(*e, name);
    int last = first.order;
    std::size_t j = i + 1;
    // Extends the run while the entry matches and the order rises by exactly one. Orders 1, 2, 3,
    // 5 of one channel become the pieces (1:3) and (5:5). Variable entries have no channel to
    // compare.
    while (j < item_count) {
      const state::SignalItem& next = items[j];
      if (next.value != item.value) break;
      RangedParts p = ParseRanged(*e, CutAtMark(next.text));
      if (p.order != last + 1) break;
      if (!e->variable && p.channel != first.channel) break;
      last = p.order;
      ++j;
    }
    text += Format("%s (%i:%i);", {QueryForChannel(*e, first.channel), first.order, last});
    i = j;
  }
  // Removes the ';' left after the last piece.
  if (!text.empty()) text.pop_back();
  return text;
}

bool DeleteItemFromList(state::ConfigState& cfg, int cond_logging) {
  state::SignalList& list = cfg.signals;
  if (list.items.empty()) return false;
  int index = list.selected;
  if (index < 0 || index >= static_cast<int>(list.items.size())) return false;
  const state::SignalEntry* e = EntryOf(cfg, list.items[static_cast<std::size_t>(index)]);
  // An item whose entry is unknown is not protected here and can be deleted even while gated
  // logging is on.
  if (cond_logging && e && e->digital) return false;
  list.items.erase(list.items.begin() + index);
  // The item that followed the deleted one becomes selected, or the new last item when the end was
  // removed.
  Select(list, index);
  list.text = ValueListText(cfg, list.items.size());
  return true;
}

void DeleteSame(state::ConfigState& cfg, int cond_logging) {
  state::SignalList& list = cfg.signals;
  if (list.selected < 0 || list.selected >= static_cast<int>(list.items.size())) return;
  const int value = list.items[static_cast<std::size_t>(list.selected)].value;
  // From the back: a deletion removes at most item i, so every index below stays valid.
  for (int i = static_cast<int>(list.items.size()) - 1; i >= 0; --i) {
    if (list.items[static_cast<std::size_t>(i)].value != value) continue;
    // DeleteItemFromList works on the selection, so it is moved to each match in turn. A refused
    // deletion leaves the item and the loop goes on.
    list.selected = i;
    DeleteItemFromList(cfg, cond_logging);
  }
  Select(list, list.selected);
}

void DeleteAll(state::ConfigState& cfg, int cond_logging) {
  cfg.signals.items.clear();
  cfg.signals.text.clear();
  cfg.signals.selected = -1;
  if (!cond_logging) return;
  int d = FirstDigitalEntry(cfg.sig_list);
  if (d < 0) return;
  // Pick needs a variable to write the upper order back to, even though the result is not used
  // here.
  int to = 1;
  Pick(cfg, d, 1, &to, cond_logging);
}

PickResult Pick(state::ConfigState& cfg, int entry, int order_from, int* order_to,
                int cond_logging) {
  if (entry < 0 || entry >= static_cast<int>(cfg.sig_list.size())) return PickResult::kBadEntry;
  if (*order_to < order_from) *order_to = order_from;
  const state::SignalEntry& e = cfg.sig_list[static_cast<std::size_t>(entry)];
  state::SignalList& list = cfg.signals;
  // Deletions below change items, selection and text, so the whole list is saved for the too-long
  // case and for the old text.
  const state::SignalList before = list;

  std::size_t kept = list.items.size();  // items from before the pick still present
  bool removed = false;
  if (!e.ranged()) {
    for (const state::SignalItem& it : list.items) {
      // The plot mark is cut first, so an item that carries one still counts as the same signal.
      if (it.value == e.value_id && CutAtMark(it.text) == e.label) return PickResult::kDuplicate;
    }
    list.items.push_back({e.label, e.value_id, false});
  } else {
    // An item with the same text is deleted and added again at the end, so the new range stays
    // together. With orders 1 to 5 listed, picking 4 to 7 removes 4 and 5, leaves kept at 3, and
    // appends 4, 5, 6 and 7.
    for (int k = order_from; k <= *order_to; ++k) {
      const std::string text = ItemText(e, k);
      for (int i = static_cast<int>(list.items.size()) - 1; i >= 0; --i) {
        if (list.items[static_cast<std::size_t>(i)].text != text) continue;
        list.selected = i;
        if (DeleteItemFromList(cfg, cond_logging)) {
          if (static_cast<std::size_t>(i) < kept) {
            --kept;
            removed = true;
          }
        }
      }
      list.items.push_back({text, e.value_id, false});
    }
  }
  Select(list, static_cast<int>(list.items.size()) - 1);

  // The kept items are the first ones in the list, so their text can be rebuilt on its own after a
  // removal; otherwise the old text is still right. The new range is added as its own piece, (1:3)
  // then (4:7) in the example above. A later deletion rebuilds everything and may join such runs.
  std::string text = removed ? ValueListText(cfg, kept) : before.text;
  if (kept == 0) text.clear();
  if (!text.empty()) text += ';';
  text += QueryForChannel(e, SplitLabel(e.label).channel);
  if (e.array32) text += kArraySuffix;
  if (e.ranged()) text += Format(" (%i:%i)", {order_from, *order_to});
  // The length is known only once the text is complete, so a refusal restores items, selection and
  // text together.
  if (text.size() > state::kValueListMax) {
    list = before;
    return PickResult::kTooLong;
  }
  list.text = std::move(text);
  return PickResult::kAdded;
}

int NextChannel(state::ConfigState& cfg, int entry) {
  if (entry < 0 || entry >= static_cast<int>(cfg.sig_list.size())) return 0;
  state::SignalEntry& e = cfg.sig_list[static_cast<std::size_t>(entry)];
  LabelParts parts = SplitLabel(e.label);
  if (e.variable) return parts.found ? parts.channel : 0;
  int n = parts.found ? parts.channel : 1;
  if (e.analog || e.digital) {
    const int limit = e.analog ? cfg.ai_number : cfg.di_number;
    // Wraps from the last input to the first: with a limit of 8, channel 7 gives 8 and channel 8
    // gives 1.
    n = (n >= limit) ? 1 : n + 1;
  } else {
    // Bounded: with no display channel in use the entry keeps its channel.
    const int start = n;
    bool found = false;
    // Tries the other channels in a circle and the starting one last. With chan_num 4, start 3 and
    // channels 1 and 3 in use, it tests 4, then settles on 1.
    for (int step = 0; step < cfg.chan_num && !found; ++step) {
      if (n >= cfg.chan_num) n = 0;
      ++n;
      found = ChannelInUse(cfg.chnl, n);
    }
    if (!found) n = start;
  }
  e.label = LabelWithChannel(e.label, n);
  return n;
}

int MarkOf(std::string_view text) {
  std::size_t esc = text.find(kMarkPrefix);
  if (esc == std::string_view::npos) return 0;
  bool ok = false;
  int n = NumberAt(text, esc + kMarkPrefix.size(), &ok);
  return ok ? n : 0;
}

bool CheckItemMark(state::SignalItem& item, bool checked, bool logger_route) {
  if (logger_route && checked) {
    item.checked = false;
    return false;
  }
  item.checked = checked;
  if (!checked) {
    item.text = std::string(CutAtMark(item.text));
  } else if (item.text.find('\x1b') == std::string::npos) {
    item.text += kMarkPrefix;
    item.text += '1';
  }
  return true;
}

void AdvanceMark(state::SignalItem& item) {
  if (!item.checked) return;
  int n = MarkOf(item.text);
  // A missing or unreadable mark reads as 0 and therefore also becomes 1.
  n = (n >= 6 || n < 1) ? 1 : n + 1;
  item.text = std::string(CutAtMark(item.text));
  item.text += kMarkPrefix;
  item.text += std::to_string(n);
}

std::string ChannelDescriptionOf(const state::ConfigState& cfg, const state::SignalEntry& entry) {
  if (entry.variable || entry.analog || entry.digital) return {};
  LabelParts parts = SplitLabel(entry.label);
  // The range test comes before the subtraction below, so the index stays within the display
  // channels.
  if (!parts.found || parts.channel < 1 || parts.channel > state::kDisplayChannels) return {};
  return cfg.chnl[static_cast<std::size_t>(parts.channel - 1)].description;
}

}  // namespace config
