#include "DesignEntryStep.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/UserPort.h"
#include "entry/DENT01M.h"
#include "project/ProjectStatus.h"

namespace kelt {

std::string ScribaKeyScript(const std::string& designName) {
  return "{ENTER}|SCH " + LiteralKeys(designName) + "{ENTER}";
}

void StartDesignTool() {
  if (!StartToolFlag())
    return;
  const std::string project = ProjectStatus(STATUS_PROJECT);
  const std::string type = ProjectStatus(STATUS_DESIGN_TYPE);
  const std::string name = ProjectStatus(STATUS_DESIGN_NAME);
  const std::string designFile = JoinPath(project, name);

  // The editors are left to the designer; a failed start has had its box.
  if (type == DESIGN_TYPE_SCHEMATIC) {
    (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal,
                     ScribaKeyScript(name), false);
  } else if (type == DESIGN_TYPE_VHDL) {
    if (FindInPATH("synthar.exe")) {
      (void)WinLaunch2(APP_SYNTHAR, Command("synthar"), WindowStyle::Normal, {},
                       false);
    } else if (ShowBox(kSyntharNotFoundQuestion, Icon::Question, Buttons::YesNo,
                       "Synthar") == Answer::Yes) {
      (void)WinLaunch2(APP_NOTEPAD, Command("notepad ").Arg(designFile),
                       WindowStyle::Normal, {}, false);
    }
  } else if (type == DESIGN_TYPE_ABEL) {
    User().SetBusy(true);
    (void)WinLaunch2(APP_ABELIX, Command("abelix ").Arg(designFile),
                     WindowStyle::Maximized, {}, false);
    User().SetBusy(false);
  }
}

} // namespace kelt
