// Process-wide access to the user port and the null port used before the
// program (or a test) installs a real one.
#include "UserPort.h"

namespace kelt {
namespace {

// DetailedMessageBox and HoldInput are inherited: the first drops the details and ends in
// MessageBox below, the second does nothing.
class NullUserPort final : public UserPort {
public:
  Answer MessageBox(const std::string&, const std::string&, Icon,
                    Buttons buttons) override {
    // OkCancel falls to Ok as well, so a caller asking for consent gets it: No and Cancel never
    // come back.
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
  }
  void Beep() override {}
  void SetBusy(bool) override {}
  std::string MessageLine() const override { return m_line; }
  void SetMessageLine(const std::string& text) override { m_line = text; }
  void ProcessEvents() override {}
  void WaitFor(std::chrono::milliseconds) override {}
  void RaiseMainWindow() override {}

private:
  std::string m_line;
};

// Not owned: nothing here deletes the port, so it must outlive its use or be replaced first; null
// brings the null port back.
UserPort* g_port = nullptr;

} // namespace

UserPort& User() {
  static NullUserPort nullPort;
  // Chosen anew on each call, so a stored reference would miss a later SetUserPort.
  return g_port ? *g_port : nullPort;
}

void SetUserPort(UserPort* port) {
  g_port = port;
}

Answer ShowBox(const std::string& text, Icon icon, Buttons buttons,
               const std::string& title) {
  return User().MessageBox(text, title.empty() ? kDefaultTitle : title, icon,
                           buttons);
}

Answer ShowBox(const std::string& text, Icon icon, Buttons buttons,
               const std::string& title, const std::string& details) {
  if (details.empty())
    return ShowBox(text, icon, buttons, title);
  return User().DetailedMessageBox(text, title.empty() ? kDefaultTitle : title,
                                   icon, buttons, details);
}

} // namespace kelt
