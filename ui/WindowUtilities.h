// Window helpers every dialog uses: centring on load, the guarded modal
// show, and the text-box filter that turns typed letters into upper case.
#pragma once

#include <QObject>
#include <QRect>

class QDialog;
class QLineEdit;
class QWidget;

namespace kelt {

// Twips of the dialogs' design-time layout per pixel on the widget's screen
// (15 at 96 DPI).
double DialogTwipsPerPixel(const QWidget* widget);

// Centres a window in its normal state on its screen; minimised or
// maximised windows are left where they are.
void CenterForm(QWidget* window);

// Where a window of the given frame size goes beside another window's frame
// on a screen's available area: to its right, then below, left and above,
// the first side where it fits whole; where none does, the place inside the
// area that covers the least of the other window. A window larger than the
// area is first made to fit it; one that may shrink to `minimum` is made
// narrower (or lower) to fit a side before it would cover the other.
// Returns the frame's rectangle.
QRect PlaceBeside(const QRect& anchorFrame, QSize frame, const QRect& area,
                  bool belowFirst = false, QSize minimum = {});

// Sizes (at most `wanted`, at least to fit the area) and moves a top-level
// window that is about to be shown beside the anchor window (the main
// window when null, none found: left where it is). Beside the main window
// means beside it and the window docked at its side, when that shows.
// Decorations are taken as the anchor's. Returns the frame's rectangle
// (empty when the window was left where it is).
QRect ShowBeside(QWidget* window, QSize wanted, const QWidget* anchor = nullptr,
                 bool belowFirst = false);

// Shows the dialog with the parent disabled meanwhile and returns its
// result. While a dialog shown this way is open, only that dialog may open
// another one over itself (family selection, browsing, options): a request
// from any other window (a second top-level dialog from the main window)
// does nothing and returns -1. A modal dialog with a parent blocks only its
// parent's windows, so the help window stays usable beside it. Once the
// program is ending nothing is shown and the result is Rejected.
int ShowDialog(QWidget* parent, QDialog* dialog, bool modal = true);
bool DialogGuardSet();
// The window a new dialog belongs to: the innermost dialog ShowDialog has
// open, else the fallback (the main window).
QWidget* DialogOwner(QWidget* fallback);

// Key filter that passes every typed character through ToUpperCode.
class UpperCaseFilter : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the shared filter on a text box.
void InstallUpperCase(QLineEdit* box);

} // namespace kelt
