// Window lookup and keys through xdotool.
#include "DesktopDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <sstream>

namespace kelt::test {
namespace {

// A title for xdotool's --name pattern, every character literal.
std::string Literal(const std::string& title) {
  std::string pattern;
  for (char c : title) {
    // The backslash goes before each special character: "Save (1)" becomes "Save \(1\)".
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string WholeTitle(const std::string& title) {
  // Without the anchors xdotool would also accept a longer title that merely contains this one.
  return "^" + Literal(title) + "$";
}

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  // Blank lines are dropped, so output without any id gives an empty vector, which callers read as
  // no window.
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

} // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
  // added and the text reopened: it's becomes 'it'\''s'.
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunShell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  // When no pipe can be opened, status keeps the value the caller gave it.
  if (pipe == nullptr)
    return output;
  char buffer[512];
  std::size_t n = 0;
  // The output is read to its end before pclose; closing earlier could end the command with
  // SIGPIPE and change its status.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  // This is the wait status, so callers decode it with WIFEXITED and WEXITSTATUS.
  const int rc = pclose(pipe);
  if (status != nullptr)
    *status = rc;
  return output;
}

bool HaveXdotool() {
  return !RunShell("command -v xdotool").empty();
}

std::vector<std::string> WindowsTitled(const std::string& title) {
  return Lines(RunShell("xdotool search --onlyvisible --name " +
                        ShellQuote(WholeTitle(title)) + " 2>/dev/null"));
}

std::string WaitForWindow(const std::string& title,
                          std::chrono::seconds timeout) {
  // The search with --sync waits until a window matches; timeout ends it after the given seconds,
  // which leaves the output empty. When several windows match, the first id is taken.
  const std::vector<std::string> found =
      Lines(RunShell("timeout " + std::to_string(timeout.count()) +
                     " xdotool search --sync --onlyvisible --name " +
                     ShellQuote(WholeTitle(title)) + " 2>/dev/null"));
  return found.empty() ? std::string() : found.front();
}

std::pair<std::string, std::string>
WaitForAnyWindow(const std::vector<std::string>& titles,
                 std::chrono::seconds timeout) {
  std::string pattern;
  // The first title opens the group and later ones add an alternative: "A" and "B+" give
  // ^(A|B\+)$.
  for (const std::string& title : titles)
    pattern += (pattern.empty() ? "^(" : "|") + Literal(title);
  pattern += ")$";
  const std::vector<std::string> found =
      Lines(RunShell("timeout " + std::to_string(timeout.count()) +
                     " xdotool search --sync --onlyvisible --name " +
                     ShellQuote(pattern) + " 2>/dev/null"));
  if (found.empty())
    return {};
  // The search prints ids only, so the title is asked for separately; it can be empty if the
  // window has gone in between.
  const std::vector<std::string> name =
      Lines(RunShell("xdotool getwindowname " + found.front()));
  return {found.front(), name.empty() ? std::string() : name.front()};
}

std::string VisibleTitles() {
  return RunShell(
      "for w in $(xdotool search --onlyvisible --name . 2>/dev/null); "
      "do xdotool getwindowname $w; done");
}

void TypeKeys(const std::string& window, const std::string& keys) {
  // The keys go to whichever window has the focus, so focusing must finish first. They are left
  // unquoted so that "space Tab" splits into two key arguments.
  RunShell("xdotool windowfocus --sync " + window +
           " 2>/dev/null; xdotool key --clearmodifiers " + keys);
}

WindowMapWatcher::WindowMapWatcher() {
  Display* display = XOpenDisplay(nullptr);
  // Without a display the member stays null, and Next then returns false at once.
  if (display == nullptr)
    return;
  // This mask on the root window reports its children being mapped, unmapped and destroyed. XSync
  // makes the server handle the request before the constructor returns, so later mappings are
  // reported.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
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
  // The atom is looked up without creating it; if it does not exist, no window can carry the
  // property. Zero means no known process.
  if (pidAtom == None)
    return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long long pid = 0;
  // Xlib returns 32-bit items as an array of long, even where long has 64 bits, hence the unsigned
  // long read.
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
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Xlib may already hold events in its own queue, which poll on the socket would not show, so
    // the queue is emptied before sleeping.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Events that fail the test are consumed too, and a later wait will not see them.
      if (test(display, event))
        return true;
    }
    // The remaining time is worked out anew on each round, so a stream of unrelated events cannot
    // extend the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left.count()));
  }
}

std::string WindowMapWatcher::WaitForUntitled(long long pid,
                                              std::chrono::seconds timeout) {
  std::string found;
  Next(timeout, [&](Display* display, const XEvent& event) {
    // The type is checked first because xmap is valid only for a MapNotify event.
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
  // Expects a decimal id, as the window lookups return it; stoul throws on an empty string.
  const Window id = std::stoul(window);
  // Only events not yet read count, so a window that went before the watcher was made runs into
  // the timeout.
  return Next(timeout, [id](Display*, const XEvent& event) {
    return (event.type == UnmapNotify && event.xunmap.window == id) ||
           (event.type == DestroyNotify && event.xdestroywindow.window == id);
  });
}

} // namespace kelt::test
