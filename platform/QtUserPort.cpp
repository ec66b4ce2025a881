// Qt implementation of the user port.
#include "QtUserPort.h"

#include "DisplayText.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace kelt {

QtUserPort::~QtUserPort() {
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
  QMessageBox box(m_mainWindow && m_mainWindow->isVisible()
                      ? m_mainWindow.data()
                      : nullptr);
  box.setWindowTitle(ToDisplay(title));
  box.setText(ToDisplay(text));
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
  const bool wasBusy = m_busy;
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

} // namespace kelt
