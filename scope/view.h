#pragma once
// The waveform and spectrum view: one plot item shown over time or as its amplitude
// and phase spectrum, the main panel's spectrum table and the spectrum file.

#include <string>
#include <vector>

#include "shell/ui/ui.h"
#include "state/state.h"

namespace scope {

inline constexpr int kRed = 0xFF0000;
/// The main graph's caption in the waveform view and in the spectrum view.
inline constexpr const char* kWaveformCaption = "Waveform";
inline constexpr const char* kAmplitudeCaption = "Amplitude spectrum";

/// The unit text of an item label: " / A" for i, then " / V" for u, then " / W" for p.
std::string UnitOf(const std::string& label);
/// The channel number after the label's leading letters; 0 when there is none.
int ChannelOf(const std::string& label);

/// The phases the phase graph draws: a line of no weight (below a hundredth of the
/// largest amplitude) has a phase made of rounding and noise, drawn as none; the table
/// and the file keep every computed phase.
std::vector<double> DrawnPhases(const std::vector<double>& amplitude, const std::vector<double>& phase,
                                std::size_t lines);

/// The spectrum table: `values` holds the amplitudes followed by the phases, `count`
/// twice the number of lines.
void ShowSpectrum(ui::Ui& ui, int panel, int control, const std::vector<float>& values,
                  const std::vector<float>& frequencies, int count, const std::string& label);
/// The spectrum file's bytes, from the table's lines.
std::string SpectrumFileText(ui::Ui& ui, const state::State& s, const std::string& label, int panel,
                             int control);
/// Writes the spectrum file from the table's lines; nothing when it cannot be opened.
void ExportSpectrum(ui::Ui& ui, const state::State& s, const std::string& path,
                    const std::string& label, int panel, int control);

int cbSignal(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbFFT(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbSpectrum(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbZeroCrossing(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbPeriods(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbScaling(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbRecal(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);
int cbSpectrumSave(ui::Ui& ui, state::State& s, int panel, int control, ui::Event event, int, int);

}  // namespace scope
