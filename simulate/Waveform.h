// Waveform analysis: the viewer's command line and key script, and the step
// the two Waveform Analysis buttons run after the main window's design check.
#pragma once

#include <string>

namespace kelt {

inline constexpr const char* kWaveformCommandLine = "wavel ";
// The word WOPEN, two blanks and Enter.
inline constexpr const char* kWaveformKeyScript = "WOPEN  {ENTER}";

// Builds the command line and key script and sets the waveform-ready flag.
void PrepareWaveform();
const std::string& WaveformProgram();
const std::string& WaveformKeyScript();
bool WaveformReady();

// The start-up defaults: nothing prepared.
void InitWaveform();

// What both Waveform Analysis buttons run after the main window's design
// check: PrepareWaveform, then Wavel through WinLaunch2 (style 1, no wait),
// which starts and types nothing while Wavel runs. The timing button's hint
// on the message line is the main window's.
void RunWaveformStep();

} // namespace kelt
