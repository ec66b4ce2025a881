// The window part of the static console build: it has none, so window
// tools run windowless there, as they do without a display.
#include "ToolWindow.h"

namespace kelt::standin {

bool CanShowWindows() {
  return false;
}

int RunWindow(int, char*[]) {
  return 1; // never called: no run can show a window
}

} // namespace kelt::standin
