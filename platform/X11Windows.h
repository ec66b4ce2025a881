// The X11 side of the launcher: the top-level windows with their titles and
// owning processes (_NET_WM_PID), the window style asked for a started
// program's first window, and a change signal that lets waits sleep until a
// window appears, disappears or is renamed.
//
// One Xlib connection of its own, read through a socket notifier whenever
// the event loop runs, so nothing piles up and nothing polls.
#pragma once

#include "core/LauncherPort.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace kelt {

class X11Windows {
public:
  // Connects to the display named by DISPLAY; nullptr (with the reason in
  // error) when there is none.
  static std::unique_ptr<X11Windows> Open(std::string& error);
  // True when the display named by DISPLAY can be opened (it is closed
  // again at once); else false with the reason in error.
  static bool Reachable(std::string& error);
  ~X11Windows();
  X11Windows(const X11Windows&) = delete;
  X11Windows& operator=(const X11Windows&) = delete;

  // Mapped top-level windows (with a window manager: the windows it
  // manages, minimised ones included), with title and owning process.
  std::vector<TopLevelWindow> List();

  // True when the keyboard focus is in a top-level window of the process.
  bool HasFocus(std::int64_t pid);

  // Asks for the style on the first window the process maps within the
  // next seconds: maximised through the window manager, or sized to the
  // screen when there is none; minimised only through a window manager.
  void RequestStyle(std::int64_t pid, WindowStyle style);

  // Called after each batch of X events; a wait registers one to wake up.
  using Listener = std::function<void()>;
  int AddListener(Listener listener);
  void RemoveListener(int id);

  // Reads what has arrived; true when there were events (a change the
  // caller may not have seen yet).
  bool Drain();

  // The size of the screen, for tests and the style fallback.
  std::pair<int, int> ScreenSize() const;

private:
  struct Impl;
  explicit X11Windows(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

} // namespace kelt
