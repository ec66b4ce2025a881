// Presses a button of a dialog once the dialog is on the screen, as the user
// would; a dialog that lets events run while it loads could otherwise be
// pressed by a plain timer before it is shown.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <string>

namespace kelt::test {

class ClickWhenShown final : public QObject {
public:
  ClickWhenShown(const char* dialogName, const char* buttonName)
      : m_dialog(dialogName), m_button(buttonName) {
    qApp->installEventFilter(this);
  }
  ~ClickWhenShown() override { qApp->removeEventFilter(this); }
  ClickWhenShown(const ClickWhenShown&) = delete;
  ClickWhenShown& operator=(const ClickWhenShown&) = delete;

  // The title of the dialog when it was shown.
  std::string title;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == m_dialog) {
      auto* dialog = static_cast<QWidget*>(watched);
      title = dialog->windowTitle().toStdString();
      const QString button = m_button;
      QTimer::singleShot(0, dialog, [dialog, button] {
        if (auto* press = dialog->findChild<QPushButton*>(button))
          press->click();
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QString m_dialog;
  QString m_button;
};

} // namespace kelt::test
