#pragma once
// The measurement run: start, the continuous worker and its end conditions, steps,
// the plot redraw timer, the operational mode and the start/stop page switches.

#include <cstdint>
#include <memory>
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace measure {

inline constexpr int kStopKey = 84;
/// Readings after a stop-key reading during which a second one ends the run.
inline constexpr int kKeyWindowPasses = 10;

/// The acquisition query: prefix, value-list text, end.
std::string AcquisitionQuery(int step, int copy_mode, int mode, const std::string& list);

/// A duration in whole microseconds of the rounded cycle, so that N readings of cycle c
/// make exactly N x c whatever the cycle's binary rounding.
std::int64_t CycleMicros(float cycle);
std::int64_t DurationMicros(int hours, int minutes, int seconds);

/// A reading's date and time words, or plain fields, as one comparable instant.
std::int64_t InstantOfWords(std::uint32_t date, std::uint32_t time);
std::int64_t InstantOf(int year, int month, int day, int hour, int minute, int second);
/// The date/time limit: true when the reading is later than both start and stop.
bool PastStop(const state::AsParam& a, std::uint32_t date, std::uint32_t time);

int StartMeasure(ui::Ui& ui, state::State& s);
void cbStart(ui::Ui& ui, state::State& s);
/// The continuous worker's body; 0 when the flags ended it, 1 when it ended the run.
/// `a` is the run's own copy of the settings, taken on the UI thread at the start;
/// `run_id` holds the worker's id once the UI thread knows it.
int DataAquisition1(ui::Ui& ui, state::State& s, const state::AsParam& a,
                    std::shared_ptr<const int> run_id);
int cbTimer(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
void ChangeOperationalMode(ui::Ui& ui, state::State& s, int step);
void cbContiniousMode(ui::Ui& ui, state::State& s);
void cbStepMode(ui::Ui& ui, state::State& s);
int cbRepeatRate(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbAutostop(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbFlagStartStop(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
void SetStatusSamples(ui::Ui& ui, state::State& s, int received);

}  // namespace measure
