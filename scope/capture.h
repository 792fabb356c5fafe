#pragma once
// One capture: the transient search armed and waited for, or the scope memory frozen;
// then the capture's time stamp, sampling set-up and channel frequencies.

#include <chrono>
#include <cstdint>
#include <string>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

/// ActivateSampling's result when the operator interrupted the transient search.
inline constexpr int kInterrupted = -1;
/// Interval between two status queries of the transient search, on the UI's clock.
inline constexpr std::chrono::milliseconds kSearchPoll{20};

/// "Waveforms received. Date %s, Time %s, Sampling frequency %f[p0] Hz" of a capture's
/// packed date and time words.
std::string CaptureText(std::uint32_t date, std::uint32_t time, float scope_rate);

/// Performs one capture. 0 when complete (also after a failed read, reported); -1 when
/// the operator interrupted the transient search; a negative status when a command
/// could not be sent.
int ActivateSampling(ui::Ui& ui, state::State& s, int rchan_num, int chan_num);

/// "Interrupt the searching of a transient": acts only while a search waits.
void cbInterrupt(ui::Ui& ui, state::State& s);

/// The wiring value of the measuring mode: non-zero when the channels form groups A and B.
int ScopeWiring(const state::State& s);

}  // namespace scope
