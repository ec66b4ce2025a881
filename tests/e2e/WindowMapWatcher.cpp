// Window maps and unmaps read from the X server for the end-to-end driver
// (kept apart from the Qt parts: Xlib's macros clash with Qt's names).
#include "ProgramDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelt::test {

// Opens its own X connection and subscribes to map, unmap and destroy events of the root window's
// children. Events queue on that connection from construction on, so a window that appears before
// a wait begins is still found. Both waits take events from this one queue through Next, which
// discards what does not match, so they must be called in the order the events are expected.
// Without a display they give up at once.
WindowMapWatcher::WindowMapWatcher() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // Waits until the server has handled the subscription; False keeps events already queued.
  XSync(display, False);
  m_display = display;
}

WindowMapWatcher::~WindowMapWatcher() {
  if (m_display != nullptr)
    XCloseDisplay(static_cast<Display*>(m_display));
}

namespace {

long long WindowPid(Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None)
    return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long long pid = 0;
  // Xlib hands back format 32 items as unsigned long, even where that is 64 bits wide, hence the
  // cast below. A missing or differently shaped property leaves pid at 0.
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1 && format == 32)
    pid = static_cast<long long>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr)
    XFree(data);
  return pid;
}

bool Untitled(Display* display, Window window) {
  char* name = nullptr;
  const bool has = XFetchName(display, window, &name) != 0 && name != nullptr &&
                   *name != '\0';
  if (name != nullptr)
    XFree(name);
  return !has;
}

} // namespace

template <typename Test>
bool WindowMapWatcher::Next(std::chrono::seconds timeout, Test test) {
  auto* display = static_cast<Display*>(m_display);
  if (display == nullptr)
    return false;
  // XPending reads what the server has sent without blocking.
  return WaitUntil(
      [&] {
        // Stops at the first match and leaves later events queued, so an unmap right behind a
        // matched map is still there for WaitForGone.
        while (XPending(display) > 0) {
          XEvent event;
          XNextEvent(display, &event);
          if (test(display, event))
            return true;
        }
        return false;
      },
      timeout);
}

std::string WindowMapWatcher::WaitForUntitled(long long pid,
                                              std::chrono::seconds timeout) {
  std::string found;
  Next(timeout, [&](Display* display, const XEvent& event) {
    // The type is tested first because xmap is valid only for a MapNotify event.
    if (event.type != MapNotify ||
        WindowPid(display, event.xmap.window) != pid ||
        !Untitled(display, event.xmap.window))
      return false;
    found = std::to_string(event.xmap.window);
    return true;
  });
  return found;
}

bool WindowMapWatcher::WaitForGone(const std::string& window,
                                   std::chrono::seconds timeout) {
  // Expects the decimal id WaitForUntitled returned; its empty timeout result would make stoul
  // throw.
  const Window id = std::stoul(window);
  return Next(timeout, [id](Display*, const XEvent& event) {
    return (event.type == UnmapNotify && event.xunmap.window == id) ||
           (event.type == DestroyNotify && event.xdestroywindow.window == id);
  });
}

} // namespace kelt::test
