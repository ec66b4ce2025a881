// What the two synthesis dialogs share to build their controls: geometry
// given in twips of the design-time layout, captions shown as display text
// and named for screen readers without their mnemonic.
#pragma once

#include <QGroupBox>
#include <QRadioButton>
#include <QString>

#include <cstddef>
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
  // The same for a captioned control whose caption would be cut in today's
  // wider desktop fonts: it may grow up to the right edge given (twips in
  // its parent), moving left if it must, so the caption stays whole.
  void PlaceFitting(QWidget* widget, Twips at, int rightEdge) const;

private:
  double m_twipsPerPixel;
};

// The caption as the accessible name: without "&" and padding.
QString AccessibleCaption(const char* caption);

// A control with a caption (button, check box, option button), named and
// placed.
template <typename Widget>
Widget* MakeCaptioned(QWidget* parent, const char* name, const char* caption,
                      const TwipsLayout& layout, Twips at) {
  auto* widget = new Widget(QString::fromUtf8(caption), parent);
  widget->setObjectName(name);
  widget->setAccessibleName(AccessibleCaption(caption));
  layout.Place(widget, at);
  return widget;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption,
                     const TwipsLayout& layout, Twips at);

// One option button of a frame's choice.
struct Choice {
  const char* name;
  const char* caption;
  int top; // inside its frame
};

// The option buttons of a frame, one under the other at their tops.
template <std::size_t N>
void MakeChoices(QGroupBox* frame, const Choice (&choices)[N],
                 QRadioButton* (&buttons)[N], const TwipsLayout& layout,
                 int frameWidth) {
  for (std::size_t i = 0; i < N; ++i) {
    buttons[i] = MakeCaptioned<QRadioButton>(
        frame, choices[i].name, choices[i].caption, layout,
        {120, choices[i].top, frameWidth - 240, 300});
    layout.PlaceFitting(buttons[i],
                        {120, choices[i].top, frameWidth - 240, 300},
                        frameWidth - 30);
  }
}

// An integer input box: digits only, letters upper-cased like every text
// box; an empty box reads as no value.
QLineEdit* MakeIntegerBox(QWidget* parent, const char* name,
                          const char* accessibleName);
bool IntegerBoxValue(const QLineEdit* box, int& value);
// Shows the value unless the box already does (keeps the cursor).
void SetIntegerBox(QLineEdit* box, int value);

} // namespace kelt
