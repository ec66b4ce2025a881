// What the two synthesis dialogs share to build their controls: geometry
// given in twips of the design-time layout, captions shown as display text
// and named for screen readers without their mnemonic.
#pragma once

#include <QString>

#include <string>

class QLineEdit;
class QWidget;

namespace kelt {

struct Twips {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class TwipsLayout {
public:
  // Twips per pixel on the widget's screen.
  explicit TwipsLayout(const QWidget* window);
  int Pixels(int twips) const;
  void Place(QWidget* widget, Twips at) const;

private:
  double m_twipsPerPixel;
};

// The caption as the accessible name: without "&" and padding.
QString AccessibleCaption(const char* caption);

// An integer input box: digits only, letters upper-cased like every text
// box; an empty box reads as no value.
QLineEdit* MakeIntegerBox(QWidget* parent, const char* name,
                          const char* accessibleName);
bool IntegerBoxValue(const QLineEdit* box, int& value);
// Shows the value unless the box already does (keeps the cursor).
void SetIntegerBox(QLineEdit* box, int value);

} // namespace kelt
