// The user port on Qt Widgets: real message boxes with the requested icon,
// buttons and title, the beep, the hourglass pointer, the main window's
// message line and event processing that keeps windows painting.
#pragma once

#include "core/UserPort.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QWidget;

namespace kelt {

class QtUserPort final : public UserPort {
public:
  QtUserPort();
  ~QtUserPort() override;

  // The label that shows the message line, and the main window that boxes
  // belong to and RaiseMainWindow raises. Either may be absent.
  void SetMessageLabel(QLabel* label);
  void SetMainWindow(QWidget* window);

  Answer MessageBox(const std::string& text, const std::string& title,
                    Icon icon, Buttons buttons) override;
  Answer DetailedMessageBox(const std::string& text, const std::string& title,
                            Icon icon, Buttons buttons,
                            const std::string& details) override;
  void Beep() override;
  void SetBusy(bool busy) override;
  std::string MessageLine() const override;
  void SetMessageLine(const std::string& text) override;
  void ProcessEvents() override;
  void WaitFor(std::chrono::milliseconds duration) override;
  void RaiseMainWindow() override;
  void HoldInput(bool hold) override;

private:
  class InputHold;
  Answer ShowMessageBox(const std::string& text, const std::string& title,
                        Icon icon, Buttons buttons, const std::string& details);

  QPointer<QLabel> m_label;
  QPointer<QWidget> m_mainWindow;
  std::string m_line;
  bool m_busy = false;
  std::unique_ptr<InputHold> m_hold;
};

} // namespace kelt
