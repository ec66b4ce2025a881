/*
 * Event filter that turns Enter in a control into a callback, plus a setter deriving accessible
 * names from captions.
 */
#include "WidgetHelpers.h"

#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace kelt {

// The box becomes the filter's parent, so it must not be null and deletes the filter with itself.
EnterKeyFilter::EnterKeyFilter(QWidget* box, std::function<void()> onEnter)
    : QObject(box), m_onEnter(std::move(onEnter)) {
  box->installEventFilter(this);
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (m_onEnter)
        m_onEnter();
      // Reached even with an empty handler, so Enter is still swallowed.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void SetAccessibleCaption(QWidget* widget, const QString& caption) {
  QString plain = caption;
  // Drops the mnemonic marker: "&Open" becomes "Open".
  plain.remove(QLatin1Char('&'));
  widget->setAccessibleName(plain);
}

} // namespace kelt
