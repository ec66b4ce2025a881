// How byte texts are shown: valid UTF-8 as such, every other byte as its
// Windows-ANSI character, each judged on its own; and the bytes a control
// hands back.
#include "platform/DisplayText.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

// Row for both suites below: utf8 is what DisplayUtf8 must give in the first and what
// DisplayUtf8Escaped must give in the second.
struct ShownCase {
  const char* name;
  // A std::string, so that a row can carry NUL bytes; it must then be built with an explicit
  // length, as a plain literal ends at its first NUL.
  std::string bytes;
  std::string utf8;
};
// gtest finds this overload by argument type and prints the row's name in failure messages instead
// of dumping the struct.
void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.name;
}

class DisplayUtf8Case : public testing::TestWithParam<ShownCase> {};

TEST_P(DisplayUtf8Case, ShowsEachCharacterAsItIs) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(DisplayUtf8(c.bytes), c.utf8);
  // toStdString encodes as UTF-8, so one expected text holds both functions to the same result.
  EXPECT_EQ(ToDisplay(c.bytes).toStdString(), c.utf8);
}

// In CutSequenceAtEnd the bytes E2 82 lack their third byte, so each is converted alone: E2
// becomes U+00E2 (C3 A2) and 82 becomes U+201A (E2 80 9A).
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayUtf8Case,
    testing::Values(
        ShownCase{"Ascii", "SCH cpu.1\r\n", "SCH cpu.1\r\n"},
        ShownCase{"Utf8Path", "/home/jos\xC3\xA9/x", "/home/jos\xC3\xA9/x"},
        ShownCase{"Latin1Name", "CAF\xC9.1", "CAF\xC3\x89.1"},
        // One Latin-1 line must not turn the UTF-8 line beside it.
        ShownCase{"MixedLines", "jos\xC3\xA9\r\nCAF\xC9.1\r\n",
                  "jos\xC3\xA9\r\nCAF\xC3\x89.1\r\n"},
        ShownCase{"MixedInOneLine", "/jos\xC3\xA9/SCH/lat\xE9.1",
                  "/jos\xC3\xA9/SCH/lat\xC3\xA9.1"},
        ShownCase{"AnsiPunctuation", "\x80 \x93q\x94 \x85",
                  "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\xA6"},
        ShownCase{"AnsiUndefinedStandsForItself", "\x81", "\xC2\x81"},
        ShownCase{"CutSequenceAtEnd", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        ShownCase{"OverlongIsNotUtf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        ShownCase{"SurrogateIsNotUtf8", "\xED\xA0\x80",
                  "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        ShownCase{"FourByteSequence", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
        ShownCase{"BeyondUnicodeIsNotUtf8", "\xF4\x90\x80\x80",
                  "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}),
    [](const testing::TestParamInfo<ShownCase>& row) {
      return std::string(row.param.name);
    });

class DisplayEscapedCase : public testing::TestWithParam<ShownCase> {};

TEST_P(DisplayEscapedCase, ShowsControlCharactersAsTheirBytes) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(DisplayUtf8Escaped(c.bytes), c.utf8);
  EXPECT_EQ(ToDisplayEscaped(c.bytes).toStdString(), c.utf8);
}

// The escape follows the character, not the byte: C2 85 is valid UTF-8 but means the control
// U+0085, so both its bytes are written out, while 80 alone is the euro sign and stays readable.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayEscapedCase,
    testing::Values(
        ShownCase{"TabAndLineFeedKept", "a\tb\nc", "a\tb\nc"},
        ShownCase{"NulBytes", std::string("x\0\0y", 4), "x\\x00\\x00y"},
        ShownCase{"CarriageReturnAndEscape", "50%\r\x1B[2K",
                  "50%\\x0D\\x1B[2K"},
        ShownCase{"Delete", "\x7F", "\\x7F"},
        ShownCase{"AnsiUndefinedByte", "\x81\x8D", "\\x81\\x8D"},
        ShownCase{"Utf8C1Control", "\xC2\x85", "\\xC2\\x85"},
        ShownCase{"AnsiDefinedByteConverted", "\x80", "\xE2\x82\xAC"},
        ShownCase{"Latin1AndUtf8AsShownElsewhere", "CAF\xC9 jos\xC3\xA9",
                  "CAF\xC3\x89 jos\xC3\xA9"}),
    [](const testing::TestParamInfo<ShownCase>& row) {
      return std::string(row.param.name);
    });

TEST(FromDisplay, GivesBackTheBytesAControlWasSetFrom) {
  const std::string latin1 = "CAF\xC9.1";
  const QString shown = ToDisplay(latin1);
  // The text still equals what these bytes display as, so the single byte C9 comes back and not
  // its UTF-8 form C3 89.
  EXPECT_EQ(FromDisplay(shown, latin1), latin1);
  // Edited: taken as typed.
  EXPECT_EQ(FromDisplay(shown + "X", latin1), "CAF\xC3\x89.1X");
  EXPECT_EQ(FromDisplay(QStringLiteral("NEW.1"), latin1), "NEW.1");
  // With no original bytes to match, the text counts as typed and comes back as UTF-8.
  EXPECT_EQ(FromDisplay(shown, ""), "CAF\xC3\x89.1");
}

} // namespace
} // namespace kelt
