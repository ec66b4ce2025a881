// The keystroke notation of scripts typed into other programs, parsed into
// what a key sender does: runs of plain text, and single keys with
// modifiers. Plain logic, no X. A script is bytes like the names in it:
// each character is typed as the one it stands for (DisplayText), and a
// control character, which has no key, makes the script invalid.
//
//   {ENTER} {TAB} {ESC} {F1}..{F16} {UP} ...   named keys
//   {KEY n}, {x n}                             a key or character n times
//   +  ^  %                                    Shift, Ctrl, Alt for the next
//                                              key or parenthesised group
//   ~                                          Enter
//   {+} {^} {%} {~} {(} {)} {{} {}}            the characters themselves
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelt {

struct KeyAction {
  enum class Kind { Text, Key };
  Kind kind = Kind::Text;
  std::string text;   // Text: the characters typed, in UTF-8
  std::string keysym; // Key: X keysym name ("Return", "F1", "a", "comma")
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  // The key with its modifiers in the "ctrl+alt+shift+Return" form of X
  // key sequences.
  std::string Sequence() const;
  bool operator==(const KeyAction&) const = default;
};

struct ParsedKeys {
  std::vector<KeyAction> actions;
  int keystrokes = 0; // keys the receiver sees (modifier keys not counted)
  std::string error;  // empty when the text was valid
};

ParsedKeys ParseKeyScript(std::string_view group);

// The X keysym name of a printable ASCII character ("a", "5", "comma",
// "space"); empty for others.
std::string KeysymForCharacter(char c);

} // namespace kelt
