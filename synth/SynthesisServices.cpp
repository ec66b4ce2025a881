// The two services of the synthesis dialogs: clearing the working library
// and opening the pin-to-pin constraints.
#include "synth/Synthesis.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "synth/SynthesisStep.h"

namespace kelt {

void ClearWorkingLibrary(const std::string& directory) {
  if (!DeleteIfPresent(JoinPath(directory, "hac.lck"), "ClearWorkingLibrary")) {
    return;
  }
  RunSynthStep(Command("snth -cleanup"), {}, directory);
}

void EditPinConstraints(const std::string& directory,
                        const std::string& entity) {
  const std::string base =
      JoinPath(JoinPath(JoinPath(directory, "synth"), entity), entity);
  const std::string constraints = base + ".mcm";
  if (!CanOpenFile(constraints)) {
    if (!CanOpenFile(base + ".pdf")) {
      SynthesisBox("VHDL must be compiled first", Icon::None);
      return;
    }
    int error = 0;
    FCOPY(base + ".pdf", constraints, error);
    if (error != 0) {
      SetDosError(error);
      CheckDosError("EditPinConstraints: Copying " + base + ".pdf");
      return;
    }
  }
  // The path is typed as it stands: characters of the key notation in it
  // must not turn into keys.
  // An editor the designer closes: a failed start has had its box.
  (void)ToolLaunch(Command("notepad.exe"), WindowStyle::Normal,
                   "%fo" + LiteralKeys(ResolvePath(constraints)) + "{ENTER}",
                   false, false);
}

} // namespace kelt
