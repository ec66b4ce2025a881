// Painting of the cut one-line label and its tooltip.
#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace kelt {

QString ElidedLabel::ShownText() const {
  // A label wider than the frame it sits in is cut where the frame's inside
  // ends, not at its own edge.
  QRect visible = contentsRect();
  if (const QWidget* frame = parentWidget())
    visible &= frame->contentsRect().translated(-pos());
  return fontMetrics().elidedText(text(), Qt::ElideRight, visible.width());
}

bool ElidedLabel::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
    return QLabel::event(event);
  // The whole text, asked for when the tooltip is due: the text changes
  // without telling the label's owner.
  const QString shown = ShownText();
  if (shown == text())
    QToolTip::hideText();
  else
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(),
                       this);
  return true;
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), static_cast<int>(alignment()), shown);
}

} // namespace kelt
