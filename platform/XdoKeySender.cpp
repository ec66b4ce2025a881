// libxdo key sender.
#include "XdoKeySender.h"

#include "KeyScript.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

extern "C" {
#include <xdo.h>
}

// libxdo fetches a keyboard map (XkbGetMap) that it never frees, and Qt on
// X11 talks to the session bus, whose library keeps a buffer for the whole
// process; the leak checker of sanitizer builds is told so here, once for
// every program that types keys or shows windows through the launcher.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:XkbGetMap\nleak:libdbus-1.so\n";
}

namespace kelt {

namespace {

// The keysym of a character outside ASCII: the Latin-1 keysym for codes up
// to U+00FF, the Unicode one beyond.
KeySym CharacterKeysym(char32_t code) {
  return code <= 0xFF ? static_cast<KeySym>(code)
                      : static_cast<KeySym>(0x01000000 | code);
}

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

} // namespace

// Characters the keyboard map lacks are typed through key codes the map
// leaves empty, each bound to one such character. A window reads the map
// anew when it handles the change, which a busy window does only after a
// while; a binding therefore stays while the sender lives, so no key is
// ever read under a map that has moved on. Only when every spare code is
// taken is the one used longest ago bound anew.
struct XdoKeySender::Xdo {
  xdo_t* handle = nullptr;
  std::vector<KeyCode> spare;       // empty codes not bound yet
  std::map<KeySym, KeyCode> bound;  // keysym -> its code
  std::vector<KeyCode> leastRecent; // bound codes, oldest use first
  bool spareFound = false;

  ~Xdo() {
    if (!handle)
      return;
    // The keyboard map as it was before.
    KeySym none = NoSymbol;
    for (const auto& entry : bound)
      XChangeKeyboardMapping(handle->xdpy, entry.second, 1, &none, 1);
    XSync(handle->xdpy, False);
    xdo_free(handle);
  }

  void FindSpareCodes() {
    spareFound = true;
    int low = 0;
    int high = 0;
    XDisplayKeycodes(handle->xdpy, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(handle->xdpy, static_cast<KeyCode>(low),
                                      high - low + 1, &perCode);
    if (map == nullptr)
      return;
    for (int code = high; code >= low; --code) {
      const KeySym* syms = map + (code - low) * perCode;
      if (std::all_of(syms, syms + perCode,
                      [](KeySym sym) { return sym == NoSymbol; }))
        spare.push_back(static_cast<KeyCode>(code));
    }
    XFree(map);
  }

  // True when the server's map has the keysym on the code.
  bool Holds(KeyCode code, KeySym sym) const {
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(handle->xdpy, code, 1, &perCode);
    if (syms == nullptr)
      return false;
    const bool holds = std::find(syms, syms + perCode, sym) != syms + perCode;
    XFree(syms);
    return holds;
  }

  // A code to bind: a spare one, else the one used longest ago; 0 when
  // there is none.
  KeyCode FreeCode() {
    if (!spareFound)
      FindSpareCodes();
    if (!spare.empty()) {
      const KeyCode code = spare.back();
      spare.pop_back();
      return code;
    }
    if (leastRecent.empty())
      return 0;
    const KeyCode code = leastRecent.front();
    leastRecent.erase(leastRecent.begin());
    std::erase_if(bound,
                  [code](const auto& entry) { return entry.second == code; });
    return code;
  }

  // The code that types the keysym, bound now if it has none; 0 when no
  // code can be had or the server did not take the binding.
  KeyCode CodeFor(KeySym sym) {
    KeyCode code = 0;
    if (const auto found = bound.find(sym); found != bound.end()) {
      code = found->second;
      bound.erase(found);
      leastRecent.erase(
          std::find(leastRecent.begin(), leastRecent.end(), code));
      // Someone else may have changed the map since (another keyboard
      // layout): the code is then bound anew.
      if (!Holds(code, sym)) {
        KeySym binding = sym;
        XChangeKeyboardMapping(handle->xdpy, code, 1, &binding, 1);
      }
    } else {
      code = FreeCode();
      if (code == 0)
        return 0;
      KeySym binding = sym;
      XChangeKeyboardMapping(handle->xdpy, code, 1, &binding, 1);
    }
    bound[sym] = code;
    leastRecent.push_back(code);
    // Confirmed on the server before any key is typed through it.
    return Holds(code, sym) ? code : 0;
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
    const char32_t code = NextCodePoint(text, at);
    charcodemap_t key{};
    key.symbol = CharacterKeysym(code);
    key.code = m_xdo->CodeFor(key.symbol);
    if (key.code == 0)
      return XDO_ERROR;
    // A keysym alone on its code reads as its small letter unless Shift is
    // held.
    key.modmask = QChar::isUpper(code) ? ShiftMask : 0;
    int modifiers = 0;
    int status = xdo_send_keysequence_window_list_do(
        m_xdo->handle, CURRENTWINDOW, &key, 1, True, &modifiers, delay / 2);
    if (status == XDO_SUCCESS)
      status = xdo_send_keysequence_window_list_do(
          m_xdo->handle, CURRENTWINDOW, &key, 1, False, &modifiers, delay / 2);
    if (status != XDO_SUCCESS)
      return status;
  }
  return XDO_SUCCESS;
}

} // namespace kelt
