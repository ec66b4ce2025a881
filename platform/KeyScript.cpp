// Parser of the keystroke notation.
#include "KeyScript.h"
#include "core/FileLayer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace kelt {
namespace {

std::string NamedKeysym(const std::string& upperName) {
  static const std::map<std::string, std::string> names = {
      {"ENTER", "Return"},
      {"TAB", "Tab"},
      {"ESC", "Escape"},
      {"ESCAPE", "Escape"},
      {"BACKSPACE", "BackSpace"},
      {"BS", "BackSpace"},
      {"BKSP", "BackSpace"},
      {"DELETE", "Delete"},
      {"DEL", "Delete"},
      {"INSERT", "Insert"},
      {"INS", "Insert"},
      {"HOME", "Home"},
      {"END", "End"},
      {"PGUP", "Prior"},
      {"PGDN", "Next"},
      {"UP", "Up"},
      {"DOWN", "Down"},
      {"LEFT", "Left"},
      {"RIGHT", "Right"},
      {"BREAK", "Break"},
      {"CAPSLOCK", "Caps_Lock"},
      {"NUMLOCK", "Num_Lock"},
      {"SCROLLLOCK", "Scroll_Lock"},
      {"PRTSC", "Print"},
      {"HELP", "Help"},
      {"CLEAR", "Clear"},
  };
  const auto it = names.find(upperName);
  if (it != names.end()) {
    return it->second;
  }
  if (upperName.size() >= 2 && upperName[0] == 'F') {
    int number = 0;
    const char* first = upperName.data() + 1;
    const char* last = upperName.data() + upperName.size();
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec == std::errc() && end == last && number >= 1 && number <= 16 &&
        upperName[1] != '0') {
      return "F" + std::to_string(number);
    }
  }
  return {};
}

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool Any() const { return shift || ctrl || alt; }
};

class Parser {
public:
  explicit Parser(std::string_view text) : m_text(text) {}

  ParsedKeys Run() {
    while (m_pos < m_text.size() && m_result.error.empty()) {
      Item(Modifiers{});
    }
    if (m_result.error.empty() && m_pending.Any()) {
      Fail("a modifier (+ ^ %) has no key after it");
    }
    return std::move(m_result);
  }

private:
  // One element at the current position, typed with the given modifiers
  // (those of an enclosing group).
  void Item(Modifiers group) {
    const char c = m_text[m_pos++];
    Modifiers mods = group;
    mods.shift |= m_pending.shift;
    mods.ctrl |= m_pending.ctrl;
    mods.alt |= m_pending.alt;
    switch (c) {
    case '+':
      m_pending.shift = true;
      return;
    case '^':
      m_pending.ctrl = true;
      return;
    case '%':
      m_pending.alt = true;
      return;
    case '~':
      m_pending = {};
      Key("Return", mods, 1);
      return;
    case '(':
      m_pending = {};
      Group(mods);
      return;
    case ')':
      Fail("\")\" without \"(\"");
      return;
    case '{':
      m_pending = {};
      Braces(mods);
      return;
    case '}':
      Fail("\"}\" without \"{\"");
      return;
    default:
      m_pending = {};
      Character(c, mods, 1);
      return;
    }
  }

  void Group(Modifiers mods) {
    while (m_result.error.empty()) {
      if (m_pos >= m_text.size()) {
        Fail("\"(\" without \")\"");
        return;
      }
      if (m_text[m_pos] == ')') {
        ++m_pos;
        if (m_pending.Any()) {
          Fail("a modifier (+ ^ %) has no key after it");
        }
        return;
      }
      Item(mods);
    }
  }

  // After "{": a name, a single character (also "}" in "{}}"), and an
  // optional repeat count, up to the closing brace.
  void Braces(Modifiers mods) {
    // "{}}" names the closing brace itself.
    std::size_t close =
        m_text.find('}', m_pos == m_text.size() ? m_pos : m_pos + 1);
    if (close == std::string_view::npos) {
      Fail("\"{\" without \"}\"");
      return;
    }
    const std::string_view inner = m_text.substr(m_pos, close - m_pos);
    m_pos = close + 1;
    std::string_view name = inner;
    int count = 1;
    const std::size_t blank = inner.rfind(' ');
    if (blank != std::string_view::npos && blank > 0) {
      const std::string_view digits = inner.substr(blank + 1);
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), count);
      if (ec != std::errc() || end != digits.data() + digits.size() ||
          count < 0) {
        Fail("bad repeat count in {" + std::string(inner) + "}");
        return;
      }
      name = inner.substr(0, blank);
    }
    if (name.size() == 1) {
      Character(name[0], mods, count);
      return;
    }
    const std::string keysym = NamedKeysym(UpperCase(name));
    if (keysym.empty()) {
      Fail("unknown key {" + std::string(inner) + "}");
      return;
    }
    Key(keysym, mods, count);
  }

  void Character(char c, Modifiers mods, int count) {
    if (!mods.Any()) {
      if (m_result.actions.empty() ||
          m_result.actions.back().kind != KeyAction::Kind::Text) {
        m_result.actions.push_back({});
      }
      m_result.actions.back().text.append(static_cast<std::size_t>(count), c);
      m_result.keystrokes += count;
      return;
    }
    const std::string keysym = KeysymForCharacter(c);
    if (keysym.empty()) {
      Fail(std::string("a modifier cannot be combined with \"") + c + "\"");
      return;
    }
    Key(keysym, mods, count);
  }

  void Key(const std::string& keysym, Modifiers mods, int count) {
    KeyAction action;
    action.kind = KeyAction::Kind::Key;
    action.keysym = keysym;
    action.shift = mods.shift;
    action.ctrl = mods.ctrl;
    action.alt = mods.alt;
    for (int i = 0; i < count; ++i) {
      m_result.actions.push_back(action);
    }
    m_result.keystrokes += count;
  }

  void Fail(std::string message) {
    if (m_result.error.empty()) {
      m_result.error = std::move(message);
      m_result.actions.clear();
      m_result.keystrokes = 0;
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  Modifiers m_pending;
  ParsedKeys m_result;
};

} // namespace

std::string KeyAction::Sequence() const {
  std::string out;
  if (ctrl) {
    out += "ctrl+";
  }
  if (alt) {
    out += "alt+";
  }
  if (shift) {
    out += "shift+";
  }
  return out + keysym;
}

std::string KeysymForCharacter(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) {
    return std::string(1, c);
  }
  static const std::map<char, const char*> names = {
      {' ', "space"},      {'!', "exclam"},       {'"', "quotedbl"},
      {'#', "numbersign"}, {'$', "dollar"},       {'%', "percent"},
      {'&', "ampersand"},  {'\'', "apostrophe"},  {'(', "parenleft"},
      {')', "parenright"}, {'*', "asterisk"},     {'+', "plus"},
      {',', "comma"},      {'-', "minus"},        {'.', "period"},
      {'/', "slash"},      {':', "colon"},        {';', "semicolon"},
      {'<', "less"},       {'=', "equal"},        {'>', "greater"},
      {'?', "question"},   {'@', "at"},           {'[', "bracketleft"},
      {'\\', "backslash"}, {']', "bracketright"}, {'^', "asciicircum"},
      {'_', "underscore"}, {'`', "grave"},        {'{', "braceleft"},
      {'|', "bar"},        {'}', "braceright"},   {'~', "asciitilde"},
  };
  const auto it = names.find(c);
  return it == names.end() ? std::string() : it->second;
}

ParsedKeys ParseKeyScript(std::string_view group) {
  return Parser(group).Run();
}

} // namespace kelt
