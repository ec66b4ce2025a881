// Routing of help requests to the installed viewer.
#include "Help.h"

#include "StartupHooks.h"
#include "UserPort.h"

#include <utility>

namespace kelt {
namespace {

struct HelpState {
  HelpViewer viewer;
  int currentContext = 0;
};

HelpState& State() {
  static HelpState state;
  return state;
}

} // namespace

void SetHelpViewer(HelpViewer viewer) {
  State().viewer = std::move(viewer);
}

void OpenHelp(int command, int context) {
  // Without a help file every request says so, naming the file that was
  // looked for, instead of silently showing nothing.
  const std::string& file = HelpFilePath();
  if (file.empty()) {
    const std::string& sought = HelpFileSought();
    ShowBox("The help file " + (sought.empty() ? kHelpFileName : sought) +
                " was not found.",
            Icon::Exclamation, Buttons::Ok,
            "Corvat Quillon help not available");
    return;
  }
  HelpViewer viewer = State().viewer;
  if (viewer)
    viewer(file, command, context);
}

void ShowHelpTopic(int context) {
  OpenHelp(HELP_CONTEXT, context);
}

void ShowHelpContents() {
  OpenHelp(HELP_CONTENTS, 0);
}

int CurrentHelpContext() {
  return State().currentContext;
}
void SetCurrentHelpContext(int context) {
  State().currentContext = context;
}

} // namespace kelt
