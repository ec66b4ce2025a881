// Qt implementation of the user port.
#include "QtUserPort.h"

#include "DisplayText.h"

#include "core/WaitState.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace kelt {

// Discards the input of the windows that were on screen when a step began to
// wait: the main window (but its menu bar) and the dialogs. Painting, the
// main window's close and everything opened meanwhile (boxes, the exit
// question, help) go on as usual.
class QtUserPort::InputHold final : public QObject {
public:
  InputHold() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      const bool stepWindow = qobject_cast<QMainWindow*>(window) != nullptr ||
                              (qobject_cast<QDialog*>(window) != nullptr &&
                               qobject_cast<QMessageBox*>(window) == nullptr);
      if (stepWindow && window->isVisible())
        m_held.emplace_back(window);
    }
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  ~InputHold() override {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return Held(watched);
    case QEvent::Close:
      // A held dialog closed from its title bar would end the step under
      // its wait; the main window's close asks whether to leave.
      if (qobject_cast<QDialog*>(watched) == nullptr || !Held(watched))
        return false;
      event->ignore();
      return true;
    default:
      return false;
    }
  }

private:
  // The widget a shortcut or action belongs to.
  static QWidget* Owner(QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object))
      return widget;
    if (auto* shortcut = qobject_cast<QShortcut*>(object))
      return qobject_cast<QWidget*>(shortcut->parent());
    if (auto* action = qobject_cast<QAction*>(object)) {
      // Menu items stay: the flow refuses a step itself while one waits.
      for (QObject* user : action->associatedObjects())
        if (qobject_cast<QMenu*>(user) || qobject_cast<QMenuBar*>(user))
          return qobject_cast<QWidget*>(user);
      return qobject_cast<QWidget*>(action->parent());
    }
    return nullptr;
  }

  bool Held(QObject* watched) const {
    QWidget* widget = Owner(watched);
    if (widget == nullptr)
      return false;
    for (QWidget* w = widget; w != nullptr && !w->isWindow();
         w = w->parentWidget())
      if (qobject_cast<QMenuBar*>(w) != nullptr)
        return false;
    QWidget* window = widget->window();
    return std::any_of(m_held.begin(), m_held.end(),
                       [window](const QPointer<QWidget>& held) {
                         return held.data() == window;
                       });
  }

  std::vector<QPointer<QWidget>> m_held;
};

QtUserPort::QtUserPort() = default;

QtUserPort::~QtUserPort() {
  m_hold.reset();
  if (m_busy) {
    QApplication::restoreOverrideCursor();
  }
}

void QtUserPort::SetMessageLabel(QLabel* label) {
  m_label = label;
  if (m_label) {
    m_label->setText(ToDisplay(m_line));
  }
}

void QtUserPort::SetMainWindow(QWidget* window) {
  m_mainWindow = window;
}

Answer QtUserPort::MessageBox(const std::string& text, const std::string& title,
                              Icon icon, Buttons buttons) {
  return ShowMessageBox(text, title, icon, buttons, {});
}

Answer QtUserPort::DetailedMessageBox(const std::string& text,
                                      const std::string& title, Icon icon,
                                      Buttons buttons,
                                      const std::string& details) {
  return ShowMessageBox(text, title, icon, buttons, details);
}

Answer QtUserPort::ShowMessageBox(const std::string& text,
                                  const std::string& title, Icon icon,
                                  Buttons buttons, const std::string& details) {
  // Once the user has chosen to leave, nothing asks anything any more: the
  // answer is the one that goes on least (No, Cancel).
  if (ProgramEnding()) {
    switch (buttons) {
    case Buttons::YesNo:
      return Answer::No;
    case Buttons::OkCancel:
      return Answer::Cancel;
    case Buttons::Ok:
      return Answer::Ok;
    }
  }
  QMessageBox box(m_mainWindow && m_mainWindow->isVisible()
                      ? m_mainWindow.data()
                      : nullptr);
  box.setWindowTitle(ToDisplay(title));
  box.setText(ToDisplay(text));
  if (!details.empty())
    box.setDetailedText(ToDisplay(details));
  switch (icon) {
  case Icon::Stop:
    box.setIcon(QMessageBox::Critical);
    break;
  case Icon::Exclamation:
    box.setIcon(QMessageBox::Warning);
    break;
  case Icon::Information:
    box.setIcon(QMessageBox::Information);
    break;
  case Icon::Question:
    box.setIcon(QMessageBox::Question);
    break;
  case Icon::None:
    break;
  }
  switch (buttons) {
  case Buttons::Ok:
    box.setStandardButtons(QMessageBox::Ok);
    break;
  case Buttons::YesNo:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    break;
  case Buttons::OkCancel:
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    break;
  }
  // The hourglass would hide that the box wants an answer.
  const bool wasBusy = m_busy || m_hold != nullptr;
  if (wasBusy) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  const int result = box.exec();
  if (wasBusy) {
    QApplication::restoreOverrideCursor();
  }
  switch (result) {
  case QMessageBox::Yes:
    return Answer::Yes;
  case QMessageBox::No:
    return Answer::No;
  case QMessageBox::Cancel:
    return Answer::Cancel;
  default:
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
  }
}

void QtUserPort::Beep() {
  QApplication::beep();
}

void QtUserPort::SetBusy(bool busy) {
  if (busy == m_busy) {
    return;
  }
  m_busy = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

std::string QtUserPort::MessageLine() const {
  return m_line;
}

void QtUserPort::SetMessageLine(const std::string& text) {
  m_line = text;
  if (m_label) {
    m_label->setText(ToDisplay(text));
  }
}

void QtUserPort::ProcessEvents() {
  QCoreApplication::processEvents();
}

void QtUserPort::WaitFor(std::chrono::milliseconds duration) {
  if (ProgramEnding()) {
    return;
  }
  QEventLoop loop;
  // A precise timer: a coarse one may end a two-second wait 5% early.
  QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void QtUserPort::RaiseMainWindow() {
  if (!m_mainWindow) {
    return;
  }
  QCoreApplication::processEvents();
  m_mainWindow->show();
  m_mainWindow->raise();
  m_mainWindow->activateWindow();
  QCoreApplication::processEvents();
}

void QtUserPort::HoldInput(bool hold) {
  if (hold && m_hold == nullptr)
    m_hold = std::make_unique<InputHold>();
  else if (!hold)
    m_hold.reset();
}

} // namespace kelt
