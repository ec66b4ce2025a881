// F1 and the Help button of the windows beyond the flow chart's dialogs:
// each opens its own topic of the help file.
#pragma once

class QPushButton;
class QWidget;

namespace kelt {

// F1 anywhere in the window (while it is the active one) opens the topic.
void AttachHelpKey(QWidget* window, int context);
// A "&Help" button (named cmdHelp) of the parent that opens the topic; the
// window's F1 opens it too.
QPushButton* MakeHelpButton(QWidget* window, int context);

} // namespace kelt
