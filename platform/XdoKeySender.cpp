// libxdo key sender.
#include "XdoKeySender.h"

#include "KeyScript.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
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

namespace {

// The pause around a key typed through a rebound key code: this many
// ordinary pauses, and at least this long.
constexpr useconds_t kRemapPauses = 10;
constexpr useconds_t kMinRemapPause = 30000;

// The code point of the UTF-8 character at `at`, advancing `at` past it.
char32_t NextCodePoint(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80)
    return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra && at < text.size(); ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return code;
}

// The key sequence that types a character outside ASCII: its keysym in the
// "U<hex>" form (the Latin-1 keysym for codes up to U+00FF, the Unicode one
// beyond), with Shift for a capital letter, since a keysym bound to a spare
// key code reads as its small letter unless Shift is held.
std::string NonAsciiSequence(char32_t code) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string digits;
  for (char32_t rest = code; rest != 0 || digits.size() < 4; rest >>= 4)
    digits.insert(digits.begin(), kHex[rest & 0xF]);
  const std::string sequence = "U" + digits;
  return QChar::isUpper(code) ? "shift+" + sequence : sequence;
}

} // namespace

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
      status = TypeText(action.text);
    } else {
      // A key sequence pauses after the press and after the release, text
      // half as long after each: half the pause keeps every key at one pace.
      status = xdo_send_keysequence_window(
          m_xdo->handle, CURRENTWINDOW, action.Sequence().c_str(), delay / 2);
    }
    if (status != XDO_SUCCESS) {
      return {false, "the X server refused the keys of \"" + group + "\""};
    }
  }
  // The group is done once the server has handled every key event.
  XSync(m_xdo->handle->xdpy, False);
  return {true, {}};
}

int XdoKeySender::TypeText(const std::string& text) {
  const auto delay = static_cast<useconds_t>(m_delay.count());
  // ASCII runs go as one text; each other character as its own key.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
      ++end;
    if (end > at) {
      const std::string run = text.substr(at, end - at);
      const int status = xdo_enter_text_window(m_xdo->handle, CURRENTWINDOW,
                                               run.c_str(), delay);
      if (status != XDO_SUCCESS)
        return status;
      at = end;
      continue;
    }
    // Such a key is typed through a key code bound to its keysym for the
    // moment: the receiver must have read it before the next such key
    // binds the code anew, which takes a busy receiver longer than a key.
    const std::string sequence = NonAsciiSequence(NextCodePoint(text, at));
    const int status = xdo_send_keysequence_window(
        m_xdo->handle, CURRENTWINDOW, sequence.c_str(),
        std::max(delay * kRemapPauses, kMinRemapPause));
    XSync(m_xdo->handle->xdpy, False);
    if (status != XDO_SUCCESS)
      return status;
  }
  return XDO_SUCCESS;
}

} // namespace kelt
