/*
 * Works out which display channels a wiring code puts in use, and from that table the choices of
 * synchronisation and transient sources. The wiring tables list, per code, the channels with their
 * group, kind and description number; Apply copies the matching row into the caller's table.
 * ComputeChannelTable picks the routine by model and, on model 2 with rchan_num above 4, runs the
 * second half after the first, because the first empties the table. SyncSources, TransientSources
 * and ChannelInUse only read the table, so it has to be computed before they are called.
 */
#include "config/channels.h"

#include <initializer_list>
#include <span>

namespace config {
namespace {

// Windows-1252: "\x92" is the prime mark.
constexpr const char* kDescriptions[70] = {
    "The values measured with the first measuring channel",
    "The values measured with the second measuring channel",
    "The values measured with the third measuring channel",
    "The values measured with the fourth measuring channel",
    "The total values (sum channel of group A (channel 1 to 4)",
    "The total values (sum channel of group A (channel 1 to 3)",
    "The calculated (not measured) current I3 and voltage U12 of group A",
    "The calculated (not measured) current I3 and voltage U12 of group B",
    "The total values (sum channel of group A (channel 1 to 2)",
    "The total values (sum channel of group B (channel 3 to 4)",
    "The values in Y circuit measured with the first measuring channel (U1, I1)",
    "The values in Y circuit measured with the second measuring channel (U2, I2)",
    "The values in Y circuit measured with the third measuring channel (U3, I3)",
    "The values in delta circuit calculated from display channel 1 to 3 (U12, I12)",
    "The values in delta circuit calculated from display channel 1 to 3 (U23, I23)",
    "The values in delta circuit calculated from display channel 1 to 3 (U31, I31)",
    "The total values (sum channel of group A (display channel 5 to 7)",
    "The values measured with the first measuring channel (U12, I1)",
    "The values measured with the second measuring channel (U23, I2)",
    "The values measured with the third measuring channel (U31, I3)",
    "The values in Y circuit calculated from display channel 1 to 3 (U1, I1)",
    "The values in Y circuit calculated from display channel 1 to 3 (U2, I2)",
    "The values in Y circuit calculated from display channel 1 to 3 (U3, I3)",
    "The values measured with the second measuring channel (U32, I3)",
    "The values measured with the third measuring channel (U12\x92, I1\x92)",
    "The values measured with the fourth measuring channel (U32\x92, I3\x92)",
    "The calculated (not measured) current I2 and voltage U31 of group A (linked channel)",
    "The calculated (not measured) current I2\x92 and voltage U31\x92 of group B (linked channel)",
    "The values in delta circuit, calulated from display channel 1 to 2 (U12, I12)",
    "The values in delta circuit, calulated from display channel 1 to 2 (U23, I23)",
    "The values in delta circuit, calulated from display channel 1 to 2 (U31, I31)",
    "The values in delta circuit, calulated from display channel 3 to 4 (U12\x92, I12\x92)",
    "The values in delta circuit, calulated from display channel 3 to 4 (U23\x92, I23\x92)",
    "The values in delta circuit, calulated from display channel 3 to 4 (U31\x92, I31\x92)",
    "The total values (sum channel) of group A (display channel 7 to 9)",
    "The total values (sum channel) of group B (display channel 10 to 12)",
    "The values in star circuit, calulated from display channel 1 to 2 (U1, I1)",
    "The values in star circuit, calulated from display channel 1 to 2 (U2, I2)",
    "The values in star circuit, calulated from display channel 1 to 2 (U3, I3)",
    "The values in star circuit, calulated from display channel 3 to 4 (U1\x92, I1\x92)",
    "The values in star circuit, calulated from display channel 3 to 4 (U2\x92, I2\x92)",
    "The values in star circuit, calulated from display channel 3 to 4 (U3\x92, I3\x92)",
    "The total values (sum channel) of group A (channel 1 to 3)",
    "The total values (sum channel of group A (display channel 9 to 11)",
    "The calculated (not measured) current I3 and voltage U12",
    "The total values (sum channel) of group A (channel 1 to 2)",
    "The values measured with the fifth measuring channel",
    "The values measured with the sixth measuring channel",
    "The values measured with the seventh measuring channel",
    "The values measured with the eighth measuring channel",
    "The total values (sum channel of group C (channel 5 to 8)",
    "The calculated (not measured) current I3 and voltage U12 of group C",
    "The calculated (not measured) current I3 and voltage U12 of group D",
    "The total values (sum channel of group C (channel 5 to 6)",
    "The total values (sum channel of group D (channel 7 to 8)",
    "The values in Y circuit measured with the fifth measuring channel (U5, I5)",
    "The values in Y circuit measured with the sixth measuring channel (U6, I6)",
    "The values in Y circuit measured with the seventh measuring channel (U7, I7)",
    "The values in delta circuit calculated from display channel 5 to 7 (U12, I12)",
    "The values in delta circuit calculated from display channel 5 to 7 (U23, I23)",
    "The values in delta circuit calculated from display channel 5 to 7 (U31, I31)",
    "The total values (sum channel of group C (display channel 12 to 14)",
    "The values measured with the fifth measuring channel (U12, I1)",
    "The values measured with the sixth measuring channel (U23, I2)",
    "The values measured with the seventh measuring channel (U31, I3)",
    "The values in Y circuit calculated from display channel 5 to 7 (U1, I1)",
    "The values in Y circuit calculated from display channel 5 to 7 (U2, I2)",
    "The values in Y circuit calculated from display channel 5 to 7 (U3, I3)",
    "The total values (sum channel) of group C (channel 5 to 6)",
    "The values measured with the sixth  measuring channel",
};

// Values for the second and third field of a row: {5, A, K, 7} makes display channel 5 a
// calculated one in group A with the seventh description, that of current I3 and voltage U12.
constexpr int A = state::kGroupA, B = state::kGroupB, C = state::kGroupC, D = state::kGroupD;
constexpr int M = state::kKindMeasured, K = state::kKindCalculated, S = state::kKindSum;

/// One display channel in use: number, group, kind, description number (0 = none).
struct Use {
  // Both channel and desc count from 1. Moving or removing a text in kDescriptions therefore means
  // renumbering the rows that refer to it or to a later one.
  int channel, group, kind, desc;
};

// The list only refers to an array made by the compiler, which lives as long as the object its
// braces initialise. That holds for the constant tables below, at namespace scope; a Wiring copied
// out of a temporary would be left with a dangling list.
struct Wiring {
  int code;
  std::initializer_list<Use> uses;
};

// VARO1 and VARO4.
const Wiring kWiring4[] = {
    {0, {{1, A, M, 1}, {2, A, M, 2}, {3, A, M, 3}, {4, A, M, 4}, {13, A, S, 5}}},
    {1, {{1, A, M, 1}, {2, A, M, 2}, {3, A, M, 3}, {4, B, M, 4}, {13, A, S, 6}}},
    {2, {{1, A, M, 1}, {2, A, M, 2}, {3, B, M, 3}, {4, B, M, 4}, {5, A, K, 7}, {6, B, K, 8},
         {13, A, S, 9}, {14, B, S, 10}}},
    {3, {{1, A, M, 11}, {2, A, M, 12}, {3, A, M, 13}, {4, B, M, 4}, {5, A, K, 14},
         {6, A, K, 15}, {7, A, K, 16}, {13, A, S, 17}}},
    {4, {{1, A, M, 18}, {2, A, M, 19}, {3, A, M, 20}, {4, B, M, 4}, {5, A, K, 14},
         {6, A, K, 15}, {7, A, K, 16}, {13, A, S, 17}}},
    {5, {{1, A, M, 18}, {2, A, M, 19}, {3, A, M, 20}, {4, B, M, 4}, {5, A, K, 21},
         {6, A, K, 22}, {7, A, K, 23}, {13, A, S, 17}}},
    {6, {{1, A, M, 18}, {2, A, M, 24}, {3, B, M, 25}, {4, B, M, 26}, {5, A, K, 27},
         {6, B, K, 28}, {7, A, K, 29}, {8, A, K, 30}, {9, A, K, 31}, {10, B, K, 32},
         {11, B, K, 33}, {12, B, K, 34}, {13, A, S, 35}, {14, B, S, 36}}},
    {7, {{1, A, M, 18}, {2, A, M, 24}, {3, B, M, 25}, {4, B, M, 26}, {5, A, K, 27},
         {6, B, K, 28}, {7, A, K, 37}, {8, A, K, 38}, {9, A, K, 39}, {10, B, K, 40},
         {11, B, K, 41}, {12, B, K, 42}, {13, A, S, 35}, {14, B, S, 36}}},
};

// VARO8, channels 1 to 4.
const Wiring kWiring8a[] = {
    {0, {{1, A, M, 1}, {2, A, M, 2}, {3, A, M, 3}, {4, A, M, 4}, {15, A, S, 5}}},
    {1, {{1, A, M, 1}, {2, A, M, 2}, {3, A, M, 3}, {4, B, M, 4}, {15, A, S, 43}}},
    {2, {{1, A, M, 1}, {2, A, M, 2}, {3, B, M, 3}, {4, B, M, 4}, {9, A, K, 7}, {10, B, K, 8},
         {15, A, S, 9}, {16, B, S, 10}}},
    {3, {{1, A, M, 11}, {2, A, M, 12}, {3, A, M, 13}, {4, B, M, 4}, {9, A, K, 14},
         {10, A, K, 15}, {11, A, K, 16}, {15, A, S, 44}}},
    {4, {{1, A, M, 18}, {2, A, M, 19}, {3, A, M, 20}, {4, B, M, 4}, {9, A, K, 14},
         {10, A, K, 15}, {11, A, K, 16}, {15, A, S, 44}}},
    {5, {{1, A, M, 18}, {2, A, M, 19}, {3, A, M, 20}, {4, B, M, 4}, {9, A, K, 21},
         {10, A, K, 22}, {11, A, K, 23}, {15, A, S, 44}}},
    {8, {{1, A, M, 1}}},
    {9, {{1, A, M, 1}, {2, A, M, 2}, {9, A, K, 45}, {15, A, S, 46}}},
    {10, {{1, A, M, 1}, {2, B, M, 2}}},
    {11, {{1, A, M, 1}, {2, A, M, 2}, {3, A, M, 3}, {15, A, S, 43}}},
    {12, {{1, A, M, 11}, {2, A, M, 12}, {3, A, M, 13}, {9, A, K, 14}, {10, A, K, 15},
          {11, A, K, 16}, {15, A, S, 44}}},
    {13, {{1, A, M, 18}, {2, A, M, 19}, {3, A, M, 20}, {9, A, K, 14}, {10, A, K, 15},
          {11, A, K, 16}, {15, A, S, 44}}},
    {14, {{1, A, M, 18}, {2, A, M, 19}, {3, A, M, 20}, {9, A, K, 21}, {10, A, K, 22},
          {11, A, K, 23}, {15, A, S, 44}}},
    {15, {{1, A, M, 11}, {2, A, M, 12}, {3, B, M, 13}, {9, A, K, 45}, {15, A, S, 46}}},
};

// VARO8, channels 5 to 8.
const Wiring kWiring8b[] = {
    {0, {{5, C, M, 47}, {6, C, M, 48}, {7, C, M, 49}, {8, C, M, 50}, {17, C, S, 51}}},
    {1, {{5, C, M, 47}, {6, C, M, 48}, {7, C, M, 49}, {8, D, M, 50}, {17, C, S, 51}}},
    {2, {{5, C, M, 47}, {6, C, M, 48}, {7, D, M, 49}, {8, D, M, 50}, {12, C, K, 52},
         {13, D, K, 53}, {16, C, S, 54}, {17, D, S, 55}}},
    {3, {{5, C, M, 56}, {6, C, M, 57}, {7, C, M, 58}, {8, D, M, 50}, {12, C, K, 59},
         {13, C, K, 60}, {14, C, K, 61}, {17, C, S, 62}}},
    {4, {{5, C, M, 63}, {6, C, M, 64}, {7, C, M, 65}, {8, D, M, 50}, {12, C, K, 59},
         {13, C, K, 60}, {14, C, K, 61}, {17, C, S, 62}}},
    {5, {{5, C, M, 63}, {6, C, M, 64}, {7, C, M, 65}, {8, D, M, 50}, {12, C, K, 66},
         {13, C, K, 67}, {14, C, K, 68}, {17, C, S, 62}}},
    {8, {{5, C, M, 47}}},
    {9, {{5, C, M, 47}, {6, C, M, 48}, {12, C, K, 45}, {17, C, S, 69}}},
    {10, {{5, C, M, 47}, {6, D, M, 70}}},
    {11, {{5, C, M, 47}, {6, C, M, 48}, {7, C, M, 49}, {17, C, S, 0}}},
    {12, {{5, C, M, 56}, {6, C, M, 57}, {7, C, M, 58}, {12, C, K, 59}, {13, C, K, 60},
          {14, C, K, 61}, {17, C, S, 62}}},
    {13, {{5, C, M, 63}, {6, C, M, 64}, {7, C, M, 65}, {12, C, K, 59}, {13, C, K, 60},
          {14, C, K, 61}, {17, C, S, 62}}},
    {14, {{5, C, M, 63}, {6, C, M, 64}, {7, C, M, 65}, {12, C, K, 66}, {13, C, K, 67},
          {14, C, K, 68}, {17, C, S, 62}}},
    {15, {{5, C, M, 56}, {6, C, M, 57}, {7, D, M, 58}, {12, C, K, 45}, {17, C, S, 69}}},
};

// Copies the row whose code matches and touches only the channels it lists; the other records keep
// what the caller put there. A code with no row, such as 6 in kWiring8a, changes nothing, so the
// caller's preparation is then the final result.
void Apply(std::span<const Wiring> wirings, int code, state::ChannelTable& table) {
  for (const Wiring& w : wirings) {
    if (w.code != code) continue;
    for (const Use& u : w.uses) {
      state::ChannelRecord& r = table[static_cast<std::size_t>(u.channel - 1)];
      r.used = 1;
      r.group = u.group;
      r.kind = u.kind;
      r.description = Description(u.desc);
    }
    // Codes are unique within each wiring table, so the first match is the only one.
    return;
  }
}

// Every record is emptied, not only the first `count`: records past a smaller model's
// count would otherwise keep a larger model's channels after a model change.
void Empty(state::ChannelTable& table) {
  for (state::ChannelRecord& r : table) r = state::ChannelRecord{};
}

}  // namespace

const char* Description(int number) {
  // Number 0, used for no description, and numbers past the 70 texts give an empty text instead of
  // reading outside the array.
  if (number < 1 || number > 70) return "";
  return kDescriptions[number - 1];
}

// Serves the models other than 2, whose display channels are numbered up to 14. The two unnamed
// parameters play no part and the result is always 0, so an unknown code shows only in the table:
// it keeps the presets made here, without a group or description from any row.
int CalculateChannelsFromWiring(int wiring, int /*linked*/, int /*count*/,
                                state::ChannelTable& table) {
  // Before the code: 1-4 measured, 5-12 calculated, 13-14 sums; 1-4 and 13 in use.
  Empty(table);
  for (int n = 1; n <= 14; ++n) {
    state::ChannelRecord& r = table[static_cast<std::size_t>(n - 1)];
    // The kind is set for unused channels as well: with wiring 0, channel 5 is marked calculated
    // though it is not in use. Readers must therefore test `used` before they trust the kind.
    r.kind = n <= 4 ? state::kKindMeasured : (n <= 12 ? state::kKindCalculated : state::kKindSum);
    // Every row of kWiring4 also lists 1 to 4 and 13, so a known code leaves no channel in use
    // that its row does not name.
    r.used = (n <= 4 || n == 13) ? 1 : 0;
  }
  Apply(kWiring4, wiring, table);
  return 0;
}

// Presets nothing, unlike the routine above, so an unknown code, 6 and 7 among them, leaves only
// empty records. Calculated channels begin at 9 and sums at 15 here, since 5 to 8 are the measured
// channels of the second half.
int CalculateChannelsFromWiringV8(int wiring, int /*linked*/, int /*count*/,
                                  state::ChannelTable& table) {
  Empty(table);
  Apply(kWiring8a, wiring, table);
  return 0;
}

// Adds to the table the first half has filled and so does not empty it. Called before
// CalculateChannelsFromWiringV8, its channels would be wiped; called alone, it would leave those
// of an earlier wiring in place.
int CalculateChannelsFromWiringV8_2(int wiring, int /*linked*/, int /*count*/,
                                    state::ChannelTable& table) {
  Apply(kWiring8b, wiring, table);
  return 0;
}

// On model 2 each half has its own wiring code, wire1 for measured channels 1 to 4 and wire2 for 5
// to 8. With rchan_num 5, wire1 0 and wire2 8, channels 1 to 4, 15 and 5 come into use. Other
// models look at wire1 alone, and aron1 and aron2 are passed on but have no effect on the table.
void ComputeChannelTable(int model, int rchan_num, int chan_num, int wire1, int aron1, int wire2,
                         int aron2, state::ChannelTable& table) {
  if (model == 2) {
    CalculateChannelsFromWiringV8(wire1, aron1, chan_num, table);
    if (rchan_num > 4) CalculateChannelsFromWiringV8_2(wire2, aron2, chan_num, table);
  } else {
    CalculateChannelsFromWiring(wire1, aron1, chan_num, table);
  }
}

// In the tables above, each of these codes puts all the channels it lists in one group. The codes
// are written out here and not derived from the rows, so a changed or added wiring has to be
// checked against this line too.
bool SingleGroupWiring(int wiring) {
  return wiring == 0 || wiring == 8 || wiring == 9 || wiring == 11;
}

// The number paired with a name depends on the model: "E" is 5 in the fixed list but 1 on model 2.
// A stored number must therefore be read with the list of the same model.
std::vector<Choice> SyncSources(int model, int rchan_num, const state::ChannelTable& table,
                                int group) {
  // These models get the same five choices whatever the table or group says.
  if (model != 2) return {{"U", 2}, {"I", 3}, {"X", 4}, {"E", 5}, {"L", 0}};
  std::vector<Choice> out{{"L", 0}, {"E", 1}};
  for (int k = 1; k <= rchan_num && k <= state::kDisplayChannels; ++k) {
    const state::ChannelRecord& r = table[static_cast<std::size_t>(k - 1)];
    // Calculated and sum channels are no sources, nor are channels of another group. With wiring 2
    // in kWiring8a, group A offers channels 1 and 2 and group B channels 3 and 4.
    if (!r.used || r.kind != state::kKindMeasured || r.group != group) continue;
    // The voltage takes the even number and the current the odd one after it. Channel 1 starts at
    // 2, clear of the 0 and 1 above; channel 3 gives U3 with 6 and I3 with 7.
    out.push_back({"U" + std::to_string(k), 2 * k});
    out.push_back({"I" + std::to_string(k), 2 * k + 1});
  }
  return out;
}

// Lists all currents first, then voltages, then powers, each by rising channel. The number in the
// name is the display channel, but the paired number is shifted differently for measured and
// calculated channels, so neither can be worked out from the other without the kind. Sum channels
// are left out.
std::vector<Choice> TransientSources(int chan_num, const state::ChannelTable& table) {
  struct Prefix {
    const char* text;
    int base;
  };
  constexpr Prefix kPrefixes[] = {{"i", 200}, {"u", 100}, {"p", 300}};
  std::vector<Choice> out;
  for (const Prefix& p : kPrefixes) {
    for (int k = 1; k <= chan_num && k <= state::kDisplayChannels; ++k) {
      const state::ChannelRecord& r = table[static_cast<std::size_t>(k - 1)];
      if (!r.used) continue;
      if (r.kind == state::kKindMeasured) {
        // Measured channels count from the base itself: i1 is 200 and u4 is 103.
        out.push_back({p.text + std::to_string(k), p.base + k - 1});
      } else if (r.kind == state::kKindCalculated) {
        // Calculated channels sit two places higher than the measured rule would put them: i5 is
        // 206, not 204. Within the wirings above this meets no measured number, because measured
        // channels end at 4 where calculated ones start at 5, and at 8 where they start at 9.
        out.push_back({p.text + std::to_string(k), p.base + k + 1});
      }
    }
  }
  return out;
}

bool ChannelInUse(const state::ChannelTable& table, int n) {
  // The range tests come first and stop the evaluation, so an n of 0 or one past the last display
  // channel gives false without touching the table.
  return n >= 1 && n <= state::kDisplayChannels && table[static_cast<std::size_t>(n - 1)].used;
}

}  // namespace config
