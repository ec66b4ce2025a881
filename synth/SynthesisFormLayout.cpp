// Shared building helpers of SYNO01F and SYNA01F.
#include "SynthesisFormLayout.h"

#include "ui/WindowUtilities.h"

#include <QLineEdit>
#include <QRect>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace kelt {

// Converts twips to pixels and builds named controls for the synthesis dialogs. The factor is read
// once, when a TwipsLayout is made for a window, and Pixels applies it to positions and sizes
// alike. Integer boxes come unplaced, so the caller has to position them.
TwipsLayout::TwipsLayout(const QWidget* window)
    : m_twipsPerPixel(DialogTwipsPerPixel(window)) {}

// Rounds to the nearest pixel: at 15 twips per pixel, 5415 becomes 361.
int TwipsLayout::Pixels(int twips) const {
  return static_cast<int>(std::lround(twips / m_twipsPerPixel));
}

void TwipsLayout::Place(QWidget* widget, Twips at) const {
  widget->setGeometry(Pixels(at.left), Pixels(at.top), Pixels(at.width),
                      Pixels(at.height));
}

void TwipsLayout::PlaceFitting(QWidget* widget, Twips at, int rightEdge) const {
  Place(widget, at);
  const int needed = widget->sizeHint().width();
  const int room = Pixels(rightEdge);
  QRect geometry = widget->geometry();
  if (needed <= geometry.width()) {
    return;
  }
  // With the left edge at 8, a width of 65 and room up to 79, a button needing 72 moves left to 7
  // and ends at 79; one needing 80 is held to 77 and starts at 2.
  const int width = std::min(needed, room - 2);
  geometry.setLeft(std::max(2, std::min(geometry.left(), room - width)));
  geometry.setWidth(std::max(geometry.width(), width));
  widget->setGeometry(geometry);
}

QString AccessibleCaption(const char* caption) {
  return QString::fromUtf8(caption).remove('&').trimmed();
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption,
                     const TwipsLayout& layout, Twips at) {
  auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
  frame->setObjectName(name);
  layout.Place(frame, at);
  return frame;
}

QLineEdit* MakeIntegerBox(QWidget* parent, const char* name,
                          const char* accessibleName) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setAccessibleName(AccessibleCaption(accessibleName));
  // Room for values beyond the range, so an entry out of range is seen and
  // reported rather than refused key by key.
  box->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
  InstallUpperCase(box);
  return box;
}

// For an empty box value becomes 0 and the result is false, so callers must test the result before
// using the number.
bool IntegerBoxValue(const QLineEdit* box, int& value) {
  bool ok = false;
  value = box->text().toInt(&ok);
  return ok;
}

void SetIntegerBox(QLineEdit* box, int value) {
  const QString text = QString::number(value);
  // setText would send the cursor to the end while the user is typing.
  if (box->text() != text) {
    box->setText(text);
  }
}

} // namespace kelt
