// The keystroke notation parser: what each notation types, and the scripts
// it refuses.
#include "platform/KeyScript.h"

#include "core/Launcher.h"
#include "platform/DisplayText.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

// Expected action for a run of plain characters; kind keeps its default and no modifier is set.
KeyAction Text(const char* text) {
  KeyAction a;
  a.text = text;
  return a;
}
// Expected action for one key press. mods takes the notation's own signs (+ shift, ^ ctrl, % alt)
// in whatever order, since each is only searched for.
KeyAction Key(const char* keysym, const char* mods = "") {
  KeyAction a;
  a.kind = KeyAction::Kind::Key;
  a.keysym = keysym;
  const std::string m = mods;
  a.shift = m.find('+') != std::string::npos;
  a.ctrl = m.find('^') != std::string::npos;
  a.alt = m.find('%') != std::string::npos;
  return a;
}

struct Case {
  const char* name;
  const char* script;
  std::vector<KeyAction> actions;
  // Counts keys, not actions: "SCH cpu.1" is a single text action but 9 keystrokes.
  int keystrokes;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class KeyScriptParse : public ::testing::TestWithParam<Case> {};

TEST_P(KeyScriptParse, TypesWhatTheNotationSays) {
  const Case& c = GetParam();
  const ParsedKeys parsed = ParseKeyScript(c.script);
  EXPECT_EQ(parsed.error, "");
  // Has to stop the test on a mismatch, because the loop indexes the parsed actions by the
  // expected count.
  ASSERT_EQ(parsed.actions.size(), c.actions.size());
  for (std::size_t i = 0; i < c.actions.size(); ++i) {
    EXPECT_EQ(parsed.actions[i], c.actions[i]) << "action " << i;
  }
  EXPECT_EQ(parsed.keystrokes, c.keystrokes);
}

// Neighbouring plain characters merge into one text action, also across braces and repeats: "{x
// 4}y" gives "xxxxy" with 5 keystrokes. A modified character becomes a key action of its own, so
// "^(a+b)" gives ctrl+a, then ctrl+shift+b. In "{ENTER} simu cpu {ENTER}" the blanks are typed
// too: 1 + 10 + 1 = 12.
INSTANTIATE_TEST_SUITE_P(
    Notation, KeyScriptParse,
    ::testing::Values(
        Case{"plain_text", "SCH cpu.1", {Text("SCH cpu.1")}, 9},
        Case{"enter_around_text",
             "{ENTER} simu cpu {ENTER}",
             {Key("Return"), Text(" simu cpu "), Key("Return")},
             12},
        Case{"tilde_is_enter", "a~", {Text("a"), Key("Return")}, 2},
        Case{"shift_applies_to_next_key_only",
             "+ab",
             {Key("a", "+"), Text("b")},
             2},
        Case{"alt_menu_then_text", "%fo", {Key("f", "%"), Text("o")}, 2},
        Case{"all_modifiers_on_named_key", "^%+{F5}", {Key("F5", "+^%")}, 1},
        Case{"modifier_on_group",
             "+(ab)c",
             {Key("a", "+"), Key("b", "+"), Text("c")},
             3},
        Case{"group_inside_modifiers_keeps_outer",
             "^(a+b)",
             {Key("a", "^"), Key("b", "^+")},
             2},
        Case{"braced_specials_are_literal",
             "{+}{^}{%}{~}{(}{)}{{}{}}",
             {Text("+^%~(){}")},
             8},
        Case{"repeat_named_key",
             "{LEFT 3}",
             {Key("Left"), Key("Left"), Key("Left")},
             3},
        Case{"repeat_character", "{x 4}y", {Text("xxxxy")}, 5},
        Case{"names_in_any_case", "{f12}{Tab}", {Key("F12"), Key("Tab")}, 2},
        Case{"synonyms",
             "{ESC}{BS}{BKSP}{DEL}{INS}{PGUP}{PGDN}",
             {Key("Escape"), Key("BackSpace"), Key("BackSpace"), Key("Delete"),
              Key("Insert"), Key("Prior"), Key("Next")},
             7},
        Case{"modified_punctuation",
             "^{+}%,",
             {Key("plus", "^"), Key("comma", "%")},
             2},
        // Names are bytes: a Windows-ANSI byte types its character, UTF-8
        // stays what it is; each counts as one key.
        Case{"latin1_name_typed_as_its_characters",
             "SCH lat\xe9.1",
             {Text("SCH lat\xc3\xa9.1")},
             10},
        Case{"utf8_name_unchanged", "caf\xc3\xa9", {Text("caf\xc3\xa9")}, 4},
        Case{"braced_and_repeated_non_ascii",
             "{\xc9 2}{|}",
             {Text("\xc3\x89\xc3\x89|")},
             3},
        Case{"empty", "", {}, 0}),
    [](const ::testing::TestParamInfo<Case>& testInfo) {
      // gtest builds the test's name from this, so each row needs a unique name of letters, digits
      // and underscores.
      return std::string(testInfo.param.name);
    });

TEST(KeyScript, RefusesMalformedScripts) {
  for (const char* script : {"{ENTER", "a}", "(ab", "a)", "x+", "{NOPE}",
                             "{F17}", "{F0}", "{LEFT x}", "{LEFT -1}", "^\xe9",
                             // Control characters have no key.
                             "a\x01b", "\x7f", "lat\x81.1", "\xc2\x9d"}) {
    const ParsedKeys parsed = ParseKeyScript(script);
    EXPECT_NE(parsed.error, "") << script;
    // A refused script must yield no actions at all, so that a caller cannot type the part before
    // the error, such as the "a" of "a}".
    EXPECT_TRUE(parsed.actions.empty()) << script;
  }
}

TEST(KeyScript, SaysWhichCharacterCannotBeTyped) {
  // Byte 9D has no Windows-ANSI character and stands for itself, which makes it the control
  // U+009D.
  EXPECT_EQ(ParseKeyScript("SCH a\x9d.1").error,
            "the control character U+009D cannot be typed");
  EXPECT_EQ(ParseKeyScript("^\xe9").error,
            "a modifier cannot be combined with \"\xc3\xa9\"");
}

// Round trip: LiteralKeys escapes the name, KeyGroups must not split it at a "|" inside, and
// parsing must give back the plain text.
TEST(KeyScript, LiteralNamesTypeExactlyTheirCharacters) {
  for (const std::string name :
       {"a|b.1", "x+y^(z)~%{w}.1", "lat\xe9|1", "{}}|{{}"}) {
    const std::vector<std::string> groups = KeyGroups(LiteralKeys(name));
    // Checked before groups[0] is read; a second group would mean that a "|" of the name was taken
    // as a separator.
    ASSERT_EQ(groups.size(), 1u) << name;
    const ParsedKeys parsed = ParseKeyScript(groups[0]);
    EXPECT_EQ(parsed.error, "") << name;
    // One action means that no character of the name acted as a modifier, bracket or named key,
    // since those would add key actions.
    ASSERT_EQ(parsed.actions.size(), 1u) << name;
    // Actions hold UTF-8, so the byte E9 in a name is compared in its displayed form C3 A9.
    EXPECT_EQ(parsed.actions[0], Text(DisplayUtf8(name).c_str())) << name;
  }
}

TEST(KeyScript, SequenceNamesModifiersForX) {
  // The order is fixed as ctrl, alt, shift, however the modifiers were given.
  EXPECT_EQ(Key("Return", "+^%").Sequence(), "ctrl+alt+shift+Return");
  EXPECT_EQ(Key("a").Sequence(), "a");
}

} // namespace
} // namespace kelt
