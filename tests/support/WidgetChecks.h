// Checks of a window as a keyboard user and a screen reader meet it: what
// the accessibility interface reads for its labels, and where the focus
// starts and goes with Tab.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace kelt::test {

// The name the accessibility interface gives a widget.
std::string AccessibleName(QWidget* widget);

// Every label of the window that shows text (a picture label aside) whose
// accessible name is not that text, as "name: read 'x', shown 'y'". Empty
// when a screen reader reads every label as it is on screen.
std::vector<std::string> LabelsNotReadAsShown(QWidget* window);

// Shows and activates the window, then the object names of the focused
// widget at first and after each of the given Tab presses.
std::vector<std::string> FocusWithTab(QWidget* window, int presses);

// Presses a key in the activated window's focused widget.
void PressKey(QWidget* window, int key);

// Every letter that marks the shortcut ("&") of more than one shown control
// of the window (buttons, check boxes, option buttons, labels with a buddy,
// frames), as "x: cmdA, cmdB". Empty when each Alt+letter has one meaning.
std::vector<std::string> MnemonicClashes(QWidget* window);

// Shows and activates the window, presses Alt+letter in its focused widget
// and gives the object name of the widget that has the focus then.
std::string FocusAfterAlt(QWidget* window, char letter);

} // namespace kelt::test
