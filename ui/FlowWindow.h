// The window the flow steps' dialogs are shown over. The shell registers its
// main window here when it is built, so that the modules find their parent
// without knowing the main window's class.
#pragma once

class QWidget;

namespace kelt {

// Registers (or, with nullptr, forgets) the window dialogs are shown over.
void SetFlowWindow(QWidget* window);

// The registered window; without one, a top-level window named "FMMAIN"
// (tests build a stand-in), else the active window.
QWidget* FlowWindow();

// The window docked at the flow window's side (the Flow Status pane), or
// none: windows placed beside the flow window keep clear of it too.
void SetDockedWindow(QWidget* window);
QWidget* DockedWindow();

} // namespace kelt
