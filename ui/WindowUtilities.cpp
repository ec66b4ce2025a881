#include "WindowUtilities.h"

#include "core/ErrorReporting.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

namespace kelt {

double DialogTwipsPerPixel(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}
namespace {
bool g_dialogGuard = false;
} // namespace

void CenterForm(QWidget* window) {
  if (window == nullptr || window->isMinimized() || window->isMaximized() ||
      window->isFullScreen())
    return;
  QScreen* screen = window->screen();
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

int ShowDialog(QWidget* parent, QDialog* dialog, bool modal) {
  if (g_dialogGuard || dialog == nullptr)
    return -1;
  g_dialogGuard = true;
  if (parent != nullptr)
    parent->setEnabled(false);
  // The dialog itself must stay usable although its parent is disabled.
  dialog->setEnabled(true);
  int result = 0;
  if (modal) {
    result = dialog->exec();
  } else {
    dialog->show();
    result = QDialog::Accepted;
  }
  g_dialogGuard = false;
  if (parent != nullptr)
    parent->setEnabled(true);
  return result;
}

bool DialogGuardSet() {
  return g_dialogGuard;
}

bool UpperCaseFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isLetter())
    return QObject::eventFilter(watched, event);
  QString upper;
  for (const QChar c : text)
    upper.append(QChar(ToUpperCode(c.unicode())));
  if (upper == text)
    return QObject::eventFilter(watched, event);
  QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), upper,
                     key->isAutoRepeat(), key->count());
  QCoreApplication::sendEvent(watched, &replaced);
  return true;
}

void InstallUpperCase(QLineEdit* box) {
  if (box == nullptr)
    return;
  static auto* filter = new UpperCaseFilter(QCoreApplication::instance());
  box->installEventFilter(filter);
}

} // namespace kelt
