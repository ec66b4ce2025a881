// Keyboard and accessibility checks on real widgets.
#include "WidgetChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace kelt::test {
namespace {

// What a reader should hear: a caption's "&" marks its shortcut only when
// the label has a buddy to give the focus to; otherwise it is shown.
QString Plain(QString text, bool mnemonic) {
  if (mnemonic)
    text.remove(QLatin1Char('&'));
  return text.trimmed();
}

QWidget* Focused(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus : window->focusWidget();
}

void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window);
}

} // namespace

std::string AccessibleName(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface != nullptr ? iface->text(QAccessible::Name).toStdString()
                          : std::string("(no accessible interface)");
}

std::vector<std::string> LabelsNotReadAsShown(QWidget* window) {
  std::vector<std::string> wrong;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->pixmap().isNull())
      continue;
    const QString shown = Plain(label->text(), label->buddy() != nullptr);
    const QString read =
        Plain(QString::fromStdString(AccessibleName(label)), false);
    if (read != shown)
      wrong.push_back(label->objectName().toStdString() + ": read '" +
                      read.toStdString() + "', shown '" + shown.toStdString() +
                      "'");
  }
  return wrong;
}

std::vector<std::string> FocusWithTab(QWidget* window, int presses) {
  Activate(window);
  std::vector<std::string> names;
  auto note = [&] {
    QWidget* focus = Focused(window);
    names.push_back(focus != nullptr ? focus->objectName().toStdString()
                                     : std::string("(none)"));
  };
  note();
  for (int i = 0; i < presses; ++i) {
    PressKey(window, Qt::Key_Tab);
    note();
  }
  return names;
}

void PressKey(QWidget* window, int key) {
  QWidget* focus = Focused(window);
  QTest::keyClick(focus != nullptr ? focus : window, static_cast<Qt::Key>(key));
}

} // namespace kelt::test
