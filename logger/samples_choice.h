#pragma once
// What a sampled logger project records: the (channel, signal) pairs the operator
// chooses in the retrieval dialog, with each channel's window of sample indices, as the
// project's sample header and waveform query.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace logger {

/// One checked signal item of the retrieval dialog, in list order.
struct SampleSignal {
  std::string label;
  int code = 0;  // the signal's code in the waveform query
};
/// One checked channel item: the display channel's number (its value) and its label.
struct SampleChannel {
  int number = 1;
  std::string label;
};
/// The retrieval dialog as the operator confirmed it.
struct RetrievalChoice {
  double a_start = 0, a_stop = 0, b_start = 0, b_stop = 0;  // s, from the trigger point
  std::vector<SampleSignal> signals;
  std::vector<SampleChannel> channels;
};

/// The sampled part of a project file.
struct SampledProject {
  state::Extended extended;
  state::Wbuf wbuf;
  std::vector<std::int32_t> positions;  // per pair: channel number − 1
  std::string header;                   // per pair: signal label, channel label, sep
  std::string query;                    // per pair: WAVEn? code,(first:last); last ";" a line feed
};

inline constexpr const char* kNoSignalTitle = "SIGNALS";
inline constexpr const char* kNoSignalText = "There was no signal chosen";
inline constexpr const char* kEmptyWindowText = "Select a bigger <stop> then <start> value!";

/// The retrieval dialog's time fields and checked items.
RetrievalChoice ReadRetrievalChoice(ui::Ui& ui, const state::State& s);

/// Fills `out->wbuf` windows, the pairs, the header and the query from the choice, with
/// `out->extended` already holding the scope parameters. 0, or -1 after a message when
/// no pair is chosen or a group's window is empty.
int CopySamplesParameter(ui::Ui& ui, const state::ConfigState& config, const RetrievalChoice& choice,
                         char sep, SampledProject* out);

/// The sampled pairs of a new project: the scope dialog's parameters, recomputed and
/// shown, and the retrieval dialog, up as a popup until the operator confirms a valid
/// choice. `extended` and `wbuf` keep what the project records. 0, or -1 when the wait
/// for the confirmation ends otherwise (the program quits, the dialog goes).
int ChooseSamples(ui::Ui& ui, state::State& s, char sep, SampledProject* out);

}  // namespace logger
