/*
 * Holds the measured values as constant definitions and lists, for four measuring modes, which of
 * them appear and in what order. Rows picks the table of a mode; CatalogueTable expands it into
 * entries the caller may change, while CatalogueSize and UnitOf read the constants directly. A
 * value's position in its mode's table is its id, so an id means something only together with a
 * mode. The remaining functions rewrite queries and labels for another channel or search a list of
 * entries.
 */
#include "config/catalogue.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace config {
namespace {

enum Flag : unsigned {
  kIntegration = 1u << 0,
  kDigital = 1u << 1,
  kVariable = 1u << 2,
  kAnalog = 1u << 3,
  kArray32 = 1u << 4,
  kAsInteger = 1u << 5,
};

// The query ends in a one-digit channel and '?', and the label in a digit, because QueryForChannel
// and SplitLabel depend on it. kVar has neither and carries kVariable so that its query stays
// whole.
struct Def {
  const char* query;
  const char* unit;
  const char* label;
  unsigned flags;
};

// Every distinct value; the mode tables list which of them they hold, in order.
constexpr Def kUtrms{"UTRMS1?", "V", "Utrms1", 0};
constexpr Def kUac{"UAC1?", "V", "Uac1", 0};
constexpr Def kUdc{"UDC1?", "V", "Udc1", 0};
constexpr Def kUpp{"UPP1?", "V", "Upp1", 0};
constexpr Def kUrec{"UREC1?", "V", "Urec1", 0};
constexpr Def kUcf{"UCF1?", "V", "Ucf1", 0};
constexpr Def kUff{"UFF1?", "V", "Uff1", 0};
constexpr Def kUmax{"UMAX1?", "V", "Upkp1", 0};
constexpr Def kUmin{"UMIN1?", "V", "Upkn1", 0};
constexpr Def kItrms{"ITRMS1?", "A", "Itrms1", 0};
constexpr Def kIac{"IAC1?", "A", "Iac1", 0};
constexpr Def kIdc{"IDC1?", "A", "Idc1", 0};
constexpr Def kIpp{"IPP1?", "A", "Ipp1", 0};
constexpr Def kIrec{"IREC1?", "A", "Irec1", 0};
constexpr Def kIcf{"ICF1?", "A", "Icf1", 0};
constexpr Def kIff{"IFF1?", "A", "Iff1", 0};
constexpr Def kImax{"IMAX1?", "A", "Ipkp1", 0};
constexpr Def kImin{"IMIN1?", "A", "Ipkn1", 0};
constexpr Def kIinr{"IINR1?", "A", "Iinr1", 0};
constexpr Def kFreq{"FREQ1?", "Hz", "f1", 0};
constexpr Def kP{"P1?", "W", "P1", 0};
constexpr Def kQ{"Q1?", "VAr", "Q1", 0};
constexpr Def kS{"S1?", "VA", "S1", 0};
constexpr Def kPf{"PF1?", "", "PF1", 0};
constexpr Def kZ{"Z1?", "Ohm", "Z1", 0};
constexpr Def kRser{"RSER1?", "Ohm", "Rser1", 0};
constexpr Def kXser{"XSER1?", "Ohm", "Xser1", 0};
constexpr Def kEp{"EP1?", "Wh", "Ep1", kIntegration};
constexpr Def kEq{"EQ1?", "VArh", "Eq1", kIntegration};
constexpr Def kEs{"ES1?", "VAh", "Es1", kIntegration};
constexpr Def kEi{"EI1?", "Ah", "Ei1", kIntegration};
constexpr Def kIntr{"INTR1?", "ms", "t1", kIntegration | kAsInteger};
constexpr Def kCount{"COUNT1?", "", "count1", 0};
constexpr Def kAiva{"AIVA1?", "", "Ainput1", kAnalog};
constexpr Def kDist{"DIST1?", "", "Dinput1", kDigital | kAsInteger};
constexpr Def kDifq{"DIFQ1?", "", "Finput1", kDigital};
constexpr Def kVar{"VAR?", "", "Var", kVariable};
// One byte, the degree sign in Windows-1252; UTF-8 would need two.
constexpr Def kUphi{"UPHI1?", "\xB0", "UP1", 0};
constexpr Def kIphi{"IPHI1?", "\xB0", "IP1", 0};
constexpr Def kInca{"INCA1?", "", "PFind/cap1", kAsInteger};
constexpr Def kHiam{"HIAM1?", "A", "Iharm1", 0};
constexpr Def kHuam{"HUAM1?", "V", "Uharm1", 0};
constexpr Def kHiph{"HIPH1?", "", "I(ph)1", 0};
constexpr Def kHuph{"HUPH1?", "", "U(ph)1", 0};
constexpr Def kHpam{"HPAM1?", "W", "Pharm1", 0};
constexpr Def kHqam{"HQAM1?", "VAr", "Qharm1", 0};
constexpr Def kHsam{"HSAM1?", "VA", "Sharm1", 0};
constexpr Def kHihd{"HIHD1?", "%", "Ithd1", 0};
constexpr Def kHuhd{"HUHD1?", "%", "Uthd1", 0};
constexpr Def kFlms{"FLMS1?", "", "Pmom1", kArray32};
constexpr Def kFlrm{"FLRM1?", "V", "Uhw1", kArray32};
constexpr Def kFsrm{"FSRM1?", "A", "Ihw1", kArray32};
constexpr Def kFlph{"FLPH1?", "W", "Phw1", kArray32};
constexpr Def kFldc{"FLDC1?", "V", "d(t)1", kArray32};
constexpr Def kFlst{"FLST1?", "", "Pst1", 0};

// The order sits here and not in Def because it depends on the mode: kHiam goes up to 40 in the CE
// table and to 99 in the H100 table.
struct Row {
  const Def* def;
  int max_order;
};

// Order matters: the index becomes value_id, and UnitOf looks up by it. kItrms is 9 here but 2 in
// kSignalCE, so inserting or moving a row changes the ids of those after it.
constexpr Row kSignal0[] = {
    {&kUtrms, 0}, {&kUac, 0},  {&kUdc, 0},  {&kUpp, 0},   {&kUrec, 0},  {&kUcf, 0},
    {&kUff, 0},   {&kUmax, 0}, {&kUmin, 0}, {&kItrms, 0}, {&kIac, 0},   {&kIdc, 0},
    {&kIpp, 0},   {&kIrec, 0}, {&kIcf, 0},  {&kIff, 0},   {&kImax, 0},  {&kImin, 0},
    {&kIinr, 0},  {&kFreq, 0}, {&kP, 0},    {&kQ, 0},     {&kS, 0},     {&kPf, 0},
    {&kZ, 0},     {&kRser, 0}, {&kXser, 0}, {&kEp, 0},    {&kEq, 0},    {&kEs, 0},
    {&kEi, 0},    {&kIntr, 0}, {&kCount, 0}, {&kAiva, 0}, {&kDist, 0},  {&kDifq, 0},
    {&kVar, 0},   {&kUphi, 0}, {&kIphi, 0}, {&kInca, 0},
};
// Catches a lost or extra row at compile time, but not two rows swapped.
static_assert(std::size(kSignal0) == 40);

constexpr Row kSignalCE[] = {
    {&kHiam, 40}, {&kHuam, 40}, {&kItrms, 0}, {&kUtrms, 0}, {&kHihd, 0},
    {&kHuhd, 0},  {&kFreq, 0},  {&kP, 0},     {&kQ, 0},     {&kS, 0},
    {&kPf, 0},    {&kZ, 0},     {&kRser, 0},  {&kXser, 0},  {&kCount, 0},
    {&kAiva, 0},  {&kDist, 0},  {&kDifq, 0},  {&kVar, 0},
};
static_assert(std::size(kSignalCE) == 19);

constexpr Row kSignalFl[] = {
    {&kFlms, 0}, {&kFlrm, 0},  {&kFsrm, 0}, {&kFlph, 0},  {&kFldc, 0},  {&kFlst, 0},
    {&kItrms, 0}, {&kUtrms, 0}, {&kHihd, 0}, {&kHuhd, 0}, {&kFreq, 0},  {&kP, 0},
    {&kQ, 0},    {&kS, 0},     {&kPf, 0},   {&kZ, 0},     {&kRser, 0},  {&kXser, 0},
    {&kCount, 0}, {&kAiva, 0},  {&kDist, 0}, {&kDifq, 0}, {&kVar, 0},
};
static_assert(std::size(kSignalFl) == 23);

constexpr Row kSignal100[] = {
    {&kHiam, 99}, {&kHiph, 99}, {&kHuam, 99}, {&kHuph, 99}, {&kHpam, 99}, {&kHqam, 99},
    {&kHsam, 99}, {&kItrms, 0}, {&kUtrms, 0}, {&kHihd, 0},  {&kHuhd, 0},  {&kFreq, 0},
    {&kP, 0},     {&kQ, 0},     {&kS, 0},     {&kPf, 0},    {&kZ, 0},     {&kRser, 0},
    {&kXser, 0},  {&kCount, 0}, {&kAiva, 0},  {&kDist, 0},  {&kDifq, 0},  {&kVar, 0},
};
static_assert(std::size(kSignal100) == 24);

// Other modes, the transient one included, get an empty span, so callers need no special case: no
// entries, size 0, no unit.
std::span<const Row> Rows(int mode) {
  switch (mode) {
    case kModeNormal: return kSignal0;
    case kModeCE: return kSignalCE;
    case kModeFlicker: return kSignalFl;
    case kModeH100: return kSignal100;
    default: return {};
  }
}

// A plain range test also takes bytes above 0x7F, which std::isdigit must not be given as negative
// chars.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<state::SignalEntry> CatalogueTable(int mode) {
  std::vector<state::SignalEntry> out;
  int id = 0;
  for (const Row& row : Rows(mode)) {
    const Def& d = *row.def;
    state::SignalEntry e;
    e.query = d.query;
    e.unit = d.unit;
    e.label = d.label;
    e.value_id = id;
    e.list_pos = id;
    e.integration = (d.flags & kIntegration) ? 1 : 0;
    e.digital = (d.flags & kDigital) ? 1 : 0;
    e.variable = (d.flags & kVariable) ? 1 : 0;
    e.analog = (d.flags & kAnalog) ? 1 : 0;
    e.max_order = row.max_order;
    e.array32 = (d.flags & kArray32) ? 1 : 0;
    e.as_integer = (d.flags & kAsInteger) ? 1 : 0;
    out.push_back(std::move(e));
    ++id;
  }
  return out;
}

int CatalogueSize(int mode) { return static_cast<int>(Rows(mode).size()); }

// Cuts the last two characters, the channel digit and '?', then appends the new number. The entry
// must still hold the catalogue's query: starting from "UTRMS12?", channel 3 would give
// "UTRMS13?".
std::string QueryForChannel(const state::SignalEntry& entry, int n) {
  if (entry.variable || entry.query.size() < 2) return entry.query;
  std::string q = entry.query.substr(0, entry.query.size() - 2);
  q += std::to_string(n);
  q += '?';
  return q;
}

LabelParts SplitLabel(std::string_view label) {
  LabelParts parts;
  std::size_t i = 0;
  while (i < label.size() && !IsDigit(label[i])) ++i;
  parts.stem = std::string(label.substr(0, i));
  if (i == label.size()) return parts;
  int n = 0;
  auto [p, ec] = std::from_chars(label.data() + i, label.data() + label.size(), n);
  (void)p;
  // A number too large for int ends here, with the stem kept, channel 0 and found false.
  if (ec != std::errc()) return parts;
  parts.channel = n;
  parts.found = true;
  return parts;
}

// A label without digits simply gets the number appended: "Var" with 3 becomes "Var3".
std::string LabelWithChannel(std::string_view label, int n) {
  return SplitLabel(label).stem + std::to_string(n);
}

std::string UnitOf(int mode, int value_id) {
  std::span<const Row> rows = Rows(mode);
  // The cast below would turn -1 into a huge index, so negative ids are refused here.
  if (value_id < 0 || value_id >= static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(value_id)].def->unit;
}

// The result is a position in the given span, not a value_id. The two agree for an unchanged
// CatalogueTable, where the normal mode gives 34, the row of kDist.
int FirstDigitalEntry(std::span<const state::SignalEntry> entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].digital) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace config
