// Parser of the keystroke notation.
#include "KeyScript.h"
#include "DisplayText.h"
#include "core/FileLayer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace kelt {
namespace {

// Expects the name in upper case, which Braces sees to. Names missing from the table are tried as
// function keys, and an empty result means the key is unknown.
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
    // The whole rest must be a number from 1 to 16 without a leading zero, so "F12" passes while
    // "F17", "F01" and "F1X" do not.
    if (ec == std::errc() && end == last && number >= 1 && number <= 16 &&
        upperName[1] != '0') {
      return "F" + std::to_string(number);
    }
  }
  return {};
}

// Length of the UTF-8 character at the start of a non-empty text (the text
// has been through DisplayUtf8, so every sequence is whole).
std::size_t CharacterLength(std::string_view text) {
  // The lead byte alone gives the length. Braces also compares the result with the size of a name
  // to tell a single character from a key name.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size());
}

// Control characters have no key: a tab and a line end type as Tab and
// Enter, no other can be typed.
bool Typeable(std::string_view c) {
  const auto first = static_cast<unsigned char>(c[0]);
  if (c.size() == 1) {
    return first >= 0x20 ? first != 0x7F : (c[0] == '\t' || c[0] == '\n');
  }
  // U+0080..U+009F, what undefined Windows-ANSI bytes stand for.
  return !(first == 0xC2 && static_cast<unsigned char>(c[1]) < 0xA0);
}

// A character as a message names it: itself when printable, else its code.
std::string Describe(std::string_view c) {
  if (Typeable(c)) {
    return "\"" + std::string(c) + "\"";
  }
  // Two bytes are the most that need decoding: what Typeable refuses is either one ASCII byte or
  // C2 followed by 80 to 9F. The code thus stays below 0x100, and "U+00" with two digits is
  // enough; byte 1B gives U+001B.
  const unsigned code =
      c.size() == 1 ? static_cast<unsigned char>(c[0])
                    : ((static_cast<unsigned char>(c[0]) & 0x1Fu) << 6) |
                          (static_cast<unsigned char>(c[1]) & 0x3Fu);
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = "the control character U+00";
  out += kHex[(code >> 4) & 0xF];
  out += kHex[code & 0xF];
  return out;
}

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool Any() const { return shift || ctrl || alt; }
};

// Reads the text from left to right with one shared position. Item handles one element and calls
// Group or Braces, and Group calls Item again for its contents. The elements end in Character or
// Key, which fill m_result, and the first error stops the loops in Run and Group.
class Parser {
public:
  explicit Parser(std::string_view text) : m_text(text) {}

  // Moves the result out at the end, so a Parser is good for one run.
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
    // The key gets the modifiers of its group and those waiting in m_pending. A modifier sign only
    // adds to m_pending, so they pile up: "^+a" types a with Ctrl and Shift.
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
      // Cleared before the group is read, since mods already holds these modifiers. In "+(ab)c"
      // Shift thus reaches a and b but not c.
      m_pending = {};
      Group(mods);
      return;
    case ')':
      // Group takes the closing sign of its own group, so one that arrives here has no partner.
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
      // Steps back over the byte just read, because a character may have several bytes and
      // NextCharacter must start at its lead byte.
      --m_pos;
      Character(NextCharacter(), mods, 1);
      return;
    }
  }

  // The whole character (one UTF-8 sequence) at the current position.
  std::string_view NextCharacter() {
    const std::size_t length = CharacterLength(m_text.substr(m_pos));
    const std::string_view character = m_text.substr(m_pos, length);
    m_pos += length;
    return character;
  }

  void Group(Modifiers mods) {
    while (m_result.error.empty()) {
      if (m_pos >= m_text.size()) {
        Fail("\"(\" without \")\"");
        return;
      }
      if (m_text[m_pos] == ')') {
        ++m_pos;
        // A modifier must find its key inside the same group: "(a+)b" is an error, and Shift does
        // not pass on to b.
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
    // The last blank separates the count, so "{  3}" is a blank typed three times. A blank in
    // first place is no separator, which lets "{ }" name the blank itself.
    const std::size_t blank = inner.rfind(' ');
    if (blank != std::string_view::npos && blank > 0) {
      const std::string_view digits = inner.substr(blank + 1);
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), count);
      // The count must be all digits to the end: "{x 3a}", "{x }" and a number too large for int
      // are errors. Zero is accepted and types nothing.
      if (ec != std::errc() || end != digits.data() + digits.size() ||
          count < 0) {
        Fail("bad repeat count in {" + std::string(inner) + "}");
        return;
      }
      name = inner.substr(0, blank);
    }
    // One character in braces is typed literally, which is how "{+}" loses its meaning as Shift.
    // This comes before the name lookup, so "{f}" types the letter f.
    if (!name.empty() && CharacterLength(name) == name.size()) {
      Character(name, mods, count);
      return;
    }
    // Upper-casing makes key names work in any case, such as "{enter}".
    const std::string keysym = NamedKeysym(UpperCase(name));
    if (keysym.empty()) {
      Fail("unknown key {" + std::string(inner) + "}");
      return;
    }
    Key(keysym, mods, count);
  }

  void Character(std::string_view c, Modifiers mods, int count) {
    if (!Typeable(c)) {
      Fail(Describe(c) + " cannot be typed");
      return;
    }
    if (!mods.Any()) {
      // Plain characters join the text run that is last in the list, and any key in between starts
      // a new one. "ab{ENTER}c" gives the text ab, the key Return and the text c, with 4
      // keystrokes.
      if (m_result.actions.empty() ||
          m_result.actions.back().kind != KeyAction::Kind::Text) {
        m_result.actions.push_back({});
      }
      for (int i = 0; i < count; ++i) {
        m_result.actions.back().text.append(c);
      }
      m_result.keystrokes += count;
      return;
    }
    // With a modifier the character must be sent as a key, so it needs a keysym name. Characters
    // beyond ASCII have none here and neither has a raw tab or line feed; "^{TAB}" works because
    // it goes by the key's name.
    const std::string keysym =
        c.size() == 1 ? KeysymForCharacter(c[0]) : std::string();
    if (keysym.empty()) {
      Fail("a modifier cannot be combined with " + Describe(c));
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
      // Repeats become separate actions: "{TAB 3}" adds three, and keystrokes grows by 3.
      m_result.actions.push_back(action);
    }
    m_result.keystrokes += count;
  }

  // Keeps the first message only, and drops the actions gathered so far so that a faulty script is
  // never half typed.
  void Fail(std::string message) {
    if (m_result.error.empty()) {
      m_result.error = std::move(message);
      m_result.actions.clear();
      m_result.keystrokes = 0;
    }
  }

  // Only a view: the text given to the constructor must live until Run has returned.
  std::string_view m_text;
  std::size_t m_pos = 0;
  // Modifiers read but not yet used by an element. Whatever uses them has to clear this, or they
  // would carry over to the next key.
  Modifiers m_pending;
  ParsedKeys m_result;
};

} // namespace

// The order is fixed whatever the script's was: "+^a" gives "ctrl+shift+a".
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
  // Letters and digits are their own names, with the case kept. The cast is needed because isalnum
  // is undefined for negative char values.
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
  // Names come as bytes: each is typed as the character it stands for.
  const std::string characters = DisplayUtf8(group);
  return Parser(characters).Run();
}

} // namespace kelt
