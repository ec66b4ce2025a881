// Waveform analysis step.
#include "Waveform.h"

#include "core/Command.h"
#include "core/Launcher.h"
#include "core/UserPort.h"

namespace kelt {
namespace {

// Keeps the viewer's command line, key script and ready flag in one function-local static that the
// accessors read. PrepareWaveform fills it, InitWaveform puts it back to empty, and
// RunWaveformStep prepares it afresh before launching.
struct WaveformState {
  std::string program;
  std::string keys;
  bool ready = false;
};

WaveformState& State() {
  static WaveformState state;
  return state;
}

} // namespace

void PrepareWaveform() {
  User().ProcessEvents();
  State().keys = kWaveformKeyScript;
  State().program = kWaveformCommandLine;
  State().ready = true;
}

const std::string& WaveformProgram() {
  // The reference is to the shared string, so a later prepare or reset changes what its holder
  // sees.
  return State().program;
}
const std::string& WaveformKeyScript() {
  return State().keys;
}
bool WaveformReady() {
  return State().ready;
}

void InitWaveform() {
  State() = WaveformState{};
}

void RunWaveformStep() {
  PrepareWaveform();
  if (WaveformReady()) {
    // The viewer is left to the designer; a failed start has had its box.
    (void)WinLaunch2(APP_WAVEL, Command(WaveformProgram()), WindowStyle::Normal,
                     WaveformKeyScript(), false);
  }
}

} // namespace kelt
