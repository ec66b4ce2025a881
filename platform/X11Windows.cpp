// Xlib implementation of the window list, window styles and change events.
#include "X11Windows.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <map>

namespace kelt {
namespace {

// Windows vanish between listing and asking about them; such errors are
// expected and must not end the program (Xlib's default handler exits).
int IgnoreXError(Display*, XErrorEvent*) {
  // Xlib ignores the value returned here. The failed request shows up at its call site instead, as
  // a bad status or null data, which the helpers in Impl turn into an empty or zero result.
  return 0;
}

// Counted from RequestStyle: a request made at second 100 still applies at 115 and is dropped by a
// pass at 115.2. Without an end, a later process given the same pid would inherit the style.
constexpr std::chrono::seconds kStyleRequestLifetime{15};

} // namespace

struct X11Windows::Impl {
  Display* display = nullptr;
  Window root = 0;
  // Owned by hand: the destructor of X11Windows deletes it before the connection it watches is
  // closed.
  QSocketNotifier* notifier = nullptr;
  std::map<int, Listener> listeners;
  // Ids count up and are not reused, and the map is ordered by id, so listeners run in the order
  // they were added.
  int nextListener = 1;
  struct StyleRequest {
    WindowStyle style;
    std::chrono::steady_clock::time_point deadline;
  };
  // Keyed by pid, so a second request for the same process replaces the first and its deadline.
  std::map<std::int64_t, StyleRequest> styleRequests;

  // False has the server create an atom it does not know yet. Reading a property nobody has set
  // then simply finds nothing.
  Atom Intern(const char* name) const {
    return XInternAtom(display, name, False);
  }

  // Reads a property of 32-bit items; empty when absent.
  std::vector<unsigned long> CardinalProperty(Window window, Atom property,
                                              Atom type) const {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length is in 32-bit units, so up to 65536 items are read. A property of another type
    // yields no items.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type,
                           &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data && format == 32) {
      // Xlib hands out format 32 items as longs, which take 8 bytes each on 64-bit Linux; reading
      // them as 32-bit integers would split the values.
      const auto* items = reinterpret_cast<unsigned long*>(data);
      values.assign(items, items + count);
    }
    // Freed outside the check above, because data can be set even when the format was not the
    // wanted one.
    if (data) {
      XFree(data);
    }
    return values;
  }

  std::string Title(Window window) const {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    // 4096 units of 4 bytes allow a title of 16384 bytes. With format 8, count is in bytes, so it
    // is the length of the string.
    if (XGetWindowProperty(display, window, Intern("_NET_WM_NAME"), 0, 4096,
                           False, Intern("UTF8_STRING"), &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 8) {
      title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) {
      XFree(data);
    }
    // Programs that set no _NET_WM_NAME may still have the older WM_NAME, which XFetchName reads.
    if (title.empty()) {
      char* name = nullptr;
      if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
      }
    }
    return title;
  }

  std::int64_t Pid(Window window) const {
    const auto values =
        CardinalProperty(window, Intern("_NET_WM_PID"), XA_CARDINAL);
    // 0 stands for a window that does not name its process.
    return values.empty() ? 0 : static_cast<std::int64_t>(values.front());
  }

  // Asked anew on each call, since a window manager can start or quit while the connection is
  // open.
  bool HasWindowManager() const {
    return !CardinalProperty(root, Intern("_NET_SUPPORTING_WM_CHECK"),
                             XA_WINDOW)
                .empty();
  }

  std::vector<Window> TopLevels() const {
    if (HasWindowManager()) {
      const auto managed =
          CardinalProperty(root, Intern("_NET_CLIENT_LIST"), XA_WINDOW);
      // An empty client list falls through to the tree query, just as if no window manager were
      // running.
      if (!managed.empty()) {
        return {managed.begin(), managed.end()};
      }
    }
    std::vector<Window> windows;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // The attribute call fails for a window that has vanished since the query. Unmapped
        // windows and input-only ones, which show nothing, are left out as well.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable &&
            attributes.c_class == InputOutput) {
          windows.push_back(children[i]);
        }
      }
    }
    if (children) {
      XFree(children);
    }
    return windows;
  }

  void ApplyStyle(Window window, WindowStyle style) {
    const bool managed = HasWindowManager();
    if (style == WindowStyle::Maximized) {
      if (managed) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] =
            static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
        event.xclient.data.l[2] =
            static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
        event.xclient.data.l[3] = 1; // from an application
        // The event names the client window but goes to the root, with the masks a window manager
        // selects there. That is how it receives state requests for windows that are already
        // mapped.
        XSendEvent(display, root, False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
      } else {
        const auto [width, height] = Size();
        XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
      }
    } else if (style == WindowStyle::Minimized && managed) {
      XIconifyWindow(display, window, DefaultScreen(display));
    }
    // The requests may still sit in Xlib's output buffer; going back to the event loop would not
    // send them.
    XFlush(display);
  }

  std::pair<int, int> Size() const {
    const int screen = DefaultScreen(display);
    return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
  }

  void ServeStyleRequests() {
    // Spares the window queries below on event batches that arrive while nobody waits for a style.
    if (styleRequests.empty()) {
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    for (auto it = styleRequests.begin(); it != styleRequests.end();) {
      // Expired requests go before the matching starts, so a late window cannot pick one up. erase
      // returns the next entry, which keeps the iteration valid.
      it = it->second.deadline < now ? styleRequests.erase(it) : std::next(it);
    }
    // The first window found with a requested pid uses the request up; further windows of that
    // process keep their own size and state.
    for (Window window : TopLevels()) {
      const auto it = styleRequests.find(Pid(window));
      if (it != styleRequests.end()) {
        ApplyStyle(window, it->second.style);
        styleRequests.erase(it);
      }
    }
  }

  // Takes every event off the connection; true when some arrived.
  bool ReadEvents() {
    bool any = false;
    // XPending also sends buffered requests and counts events Xlib has already queued, so the loop
    // ends with the queue empty.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // These events come from the SubstructureNotifyMask that Open selects on the root.
      // XSelectInput replaces this client's earlier mask for a window, so both bits are given
      // together.
      if (event.type == CreateNotify) {
        // Title changes of new windows matter too (a window is created
        // first and named later).
        XSelectInput(display, event.xcreatewindow.window,
                     PropertyChangeMask | FocusChangeMask);
      }
      any = true;
    }
    return any;
  }

  void OnReadable() {
    if (!ReadEvents()) {
      return;
    }
    // Styles are served before the listeners run, so a wait that wakes up finds its request
    // already handled.
    ServeStyleRequests();
    // Copy: a listener may remove itself.
    const auto current = listeners;
    // Walking the copy means that a listener added during the pass first runs with the next batch,
    // and one removed by another listener still gets this call.
    for (const auto& [id, listener] : current) {
      listener();
    }
  }
};

namespace {

// The display named by DISPLAY, or nullptr with the reason.
Display* OpenDisplay(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    error = "there is no X display (DISPLAY is not set)";
    return nullptr;
  }
  // The handler is process-wide and stays installed, so it also covers other Xlib connections in
  // the program.
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(name);
  if (!display)
    error = std::string("the X display \"") + name + "\" cannot be opened";
  return display;
}

} // namespace

bool X11Windows::Reachable(std::string& error) {
  Display* display = OpenDisplay(error);
  if (!display)
    return false;
  XCloseDisplay(display);
  return true;
}

std::unique_ptr<X11Windows> X11Windows::Open(std::string& error) {
  Display* display = OpenDisplay(error);
  if (!display) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = display;
  impl->root = DefaultRootWindow(display);
  // Substructure events report windows created, mapped or destroyed under the root; property
  // events report changes to the window manager's client list.
  XSelectInput(display, impl->root,
               SubstructureNotifyMask | PropertyChangeMask);
  // Titles of windows that exist already: watch them for renames.
  {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, impl->root, &rootReturn, &parent, &children,
                   &count)) {
      for (unsigned int i = 0; i < count; ++i) {
        XSelectInput(display, children[i], PropertyChangeMask);
      }
    }
    if (children) {
      XFree(children);
    }
  }
  // No request follows that would send the selections, and until the server has them no event
  // arrives to trigger the notifier.
  XFlush(display);
  impl->notifier =
      new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read);
  // The Impl stays at the same heap address when its unique_ptr is moved, so the lambda can hold a
  // plain pointer. Deleting the notifier ends the connection before the Impl goes.
  Impl* raw = impl.get();
  QObject::connect(impl->notifier, &QSocketNotifier::activated,
                   [raw] { raw->OnReadable(); });
  return std::unique_ptr<X11Windows>(new X11Windows(std::move(impl)));
}

X11Windows::X11Windows(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// The notifier goes first, so that it never watches a closed descriptor.
X11Windows::~X11Windows() {
  delete m_impl->notifier;
  XCloseDisplay(m_impl->display);
}

bool X11Windows::HasFocus(std::int64_t pid) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(m_impl->display, &focus, &revert);
  // The focus may sit in a child of the top-level window: walk up.
  while (focus != 0 && focus != PointerRoot && focus != m_impl->root) {
    // The pid is usually set on the top-level window alone: a focused text field without one is
    // passed over and its parent is tried next.
    if (m_impl->Pid(focus) == pid) {
      return true;
    }
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Fails when the window vanished during the walk; the answer is then false.
    if (!XQueryTree(m_impl->display, focus, &rootReturn, &parent, &children,
                    &count)) {
      break;
    }
    if (children) {
      XFree(children);
    }
    focus = parent;
  }
  return false;
}

std::vector<TopLevelWindow> X11Windows::List() {
  std::vector<TopLevelWindow> windows;
  for (Window window : m_impl->TopLevels()) {
    // Focus changes of listed windows wake waits too.
    XSelectInput(m_impl->display, window, PropertyChangeMask | FocusChangeMask);
    // Windows without a pid or title are listed too, with 0 or an empty string.
    windows.push_back({m_impl->Pid(window), m_impl->Title(window)});
  }
  return windows;
}

void X11Windows::RequestStyle(std::int64_t pid, WindowStyle style) {
  // Normal needs no action, and it leaves an earlier request for the same pid in place.
  if (style == WindowStyle::Normal) {
    return;
  }
  m_impl->styleRequests[pid] = {style, std::chrono::steady_clock::now() +
                                           kStyleRequestLifetime};
  // The window may be up already, in which case no further event need come to serve the request.
  m_impl->ServeStyleRequests();
}

int X11Windows::AddListener(Listener listener) {
  const int id = m_impl->nextListener++;
  m_impl->listeners[id] = std::move(listener);
  return id;
}

void X11Windows::RemoveListener(int id) {
  m_impl->listeners.erase(id);
}

// Listeners are not called here; the caller learns of the change from the result. This also
// reaches events that Xlib queued while waiting for a reply, which no longer make the socket
// readable.
bool X11Windows::Drain() {
  if (!m_impl->ReadEvents()) {
    return false;
  }
  m_impl->ServeStyleRequests();
  return true;
}

std::pair<int, int> X11Windows::ScreenSize() const {
  return m_impl->Size();
}

} // namespace kelt
