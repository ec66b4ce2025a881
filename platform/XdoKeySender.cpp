// libxdo key sender.
#include "XdoKeySender.h"

#include "KeyScript.h"

#include <cstdlib>

extern "C" {
#include <xdo.h>
}

// libxdo fetches a keyboard map (XkbGetMap) that it never frees; the leak
// checker of sanitizer builds is told so here, once for every program that
// types keys.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:XkbGetMap\n";
}

namespace kelt {

struct XdoKeySender::Xdo {
  xdo_t* handle = nullptr;
  ~Xdo() {
    if (handle) {
      xdo_free(handle);
    }
  }
};

XdoKeySender::XdoKeySender() = default;
XdoKeySender::~XdoKeySender() = default;

KeysResult XdoKeySender::Send(const std::string& group) {
  const ParsedKeys parsed = ParseKeyScript(group);
  if (!parsed.error.empty()) {
    return {false,
            "the key script \"" + group + "\" is not valid: " + parsed.error};
  }
  if (!m_xdo) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      return {false, "keys cannot be sent: there is no X display (DISPLAY "
                     "is not set)"};
    }
    auto xdo = std::make_unique<Xdo>();
    xdo->handle = xdo_new(display);
    if (!xdo->handle) {
      return {false, std::string("keys cannot be sent: the X display \"") +
                         display + "\" cannot be opened"};
    }
    m_xdo = std::move(xdo);
  }
  const auto delay = static_cast<useconds_t>(m_delay.count());
  for (const KeyAction& action : parsed.actions) {
    int status = 0;
    if (action.kind == KeyAction::Kind::Text) {
      status = xdo_enter_text_window(m_xdo->handle, CURRENTWINDOW,
                                     action.text.c_str(), delay);
    } else {
      status = xdo_send_keysequence_window(m_xdo->handle, CURRENTWINDOW,
                                           action.Sequence().c_str(), delay);
    }
    if (status != XDO_SUCCESS) {
      return {false, "the X server refused the keys of \"" + group + "\""};
    }
  }
  // The group is done once the server has handled every key event.
  XSync(m_xdo->handle->xdpy, False);
  return {true, {}};
}

} // namespace kelt
