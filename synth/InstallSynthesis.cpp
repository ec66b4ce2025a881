// Plugging the synthesis module into start-up and the status table.
#include "synth/Synthesis.h"

#include "core/StartupHooks.h"
#include "project/ProjectStatus.h"

namespace kelt {

void InstallSynthesis() {
  SetModuleDefaultsHook(ModuleDefaults::SynthesisOptions, InitSynthesisOptions);
  SetModuleDefaultsHook(ModuleDefaults::AdvancedSynthesisOptions,
                        InitSynthesisAdvancedOptions);
  SetDesignNameHook(DesignNameChanged);
}

} // namespace kelt
