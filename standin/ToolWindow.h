// The window of a window tool, where the stand-in is built with one.
#pragma once

namespace kelt::standin {

// Whether this run can show a window: the program has a window part and
// there is a display (or a Qt platform) to show it on.
bool CanShowWindows();

// Shows the tool's window until it closes; the exit code.
int RunWindow(int argc, char* argv[]);

} // namespace kelt::standin
