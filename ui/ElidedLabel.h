// A one-line label that shows as much of its text as fits, ending in an
// ellipsis, and offers the whole text as its tooltip when it is cut. The
// text itself is never changed, so the label's text and accessible name
// stay the whole text.
#pragma once

#include <QLabel>

namespace kelt {

class ElidedLabel : public QLabel {
public:
  using QLabel::QLabel;

  // The text as painted: the whole text, or its start and an ellipsis.
  QString ShownText() const;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

} // namespace kelt
