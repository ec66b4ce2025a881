// The user port: everything the logic asks of the person at the screen.
// Logic never touches Qt Widgets; it goes through this interface, which the
// platform implements with real message boxes and tests with a recording fake.
#pragma once

#include <chrono>
#include <string>

namespace kelt {

enum class Icon { None, Stop, Exclamation, Information, Question };
enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Cancel, Yes, No };

class UserPort {
public:
  virtual ~UserPort() = default;

  // Shows a modal message box and returns the button pressed. Line breaks in
  // the text are line feeds.
  virtual Answer MessageBox(const std::string& text, const std::string& title,
                            Icon icon, Buttons buttons) = 0;
  // The same box with a longer explanation the user can unfold (why
  // something failed), kept apart from the message itself. A port that
  // cannot show one shows the box without it.
  virtual Answer DetailedMessageBox(const std::string& text,
                                    const std::string& title, Icon icon,
                                    Buttons buttons,
                                    const std::string& details) {
    (void)details;
    return MessageBox(text, title, icon, buttons);
  }
  virtual void Beep() = 0;
  // Hourglass pointer on (true) or back to normal (false).
  virtual void SetBusy(bool busy) = 0;
  virtual std::string MessageLine() const = 0;
  virtual void SetMessageLine(const std::string& text) = 0;
  // Lets pending window events run once.
  virtual void ProcessEvents() = 0;
  // Runs the event loop for the given time without using the CPU meanwhile.
  virtual void WaitFor(std::chrono::milliseconds duration) = 0;
  // Brings the main window to the top, keeping its position and size.
  virtual void RaiseMainWindow() = 0;
  // While held (a step waits), the windows on screen keep painting and show
  // the busy pointer but take no input that could start something; the
  // main window's menus and close, boxes and windows opened meanwhile stay
  // usable.
  virtual void HoldInput(bool hold) { (void)hold; }
};

// The process-wide user port. Until one is installed a silent null port
// answers every box with its first button.
UserPort& User();
void SetUserPort(UserPort* port);

// The title a box shows when its caller gives none.
inline constexpr const char* kDefaultTitle = "KELT";

// Every box of the program goes through here: an empty title becomes the
// program's title.
Answer ShowBox(const std::string& text, Icon icon,
               Buttons buttons = Buttons::Ok, const std::string& title = {});
// As ShowBox, with the details the user can unfold; empty details show the
// plain box.
Answer ShowBox(const std::string& text, Icon icon, Buttons buttons,
               const std::string& title, const std::string& details);

} // namespace kelt
