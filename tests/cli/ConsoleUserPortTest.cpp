// The user port of a run without windows: what each box answers with and
// without --yes/--no, and every line of a box on standard error prefixed.
#include "cli/ConsoleUserPort.h"
#include "cli/Console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace kelt::cli {
namespace {

// Apart from the TerminalText table, which compares strings directly, each test hands a
// ConsoleUserPort a temporary file, lets it show boxes or message lines, and then reads back what
// the port wrote. Written does that reading: it flushes so that buffered output is in the file,
// rewinds, and appends blocks of up to 256 bytes until fread returns 0. It leaves the stream open,
// so the test that made the file also closes it.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[256];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  return text;
}

TEST(ConsoleUserPort, AnswersTheGivenAnswerElseTheDefaultButton) {
  struct Case {
    std::optional<Answer> given;
    Buttons buttons;
    Answer answer;
    const char* said;
  };
  // Without a given answer the default button counts: Yes for YesNo, OK for OkCancel. A given No
  // presses Cancel in an OkCancel box, but a box with OK alone returns Ok even then. That last row
  // searches only for the box's own text.
  for (const Case& c : {
           Case{std::nullopt, Buttons::YesNo, Answer::Yes, "-> Yes"},
           Case{Answer::Yes, Buttons::YesNo, Answer::Yes, "-> Yes"},
           Case{Answer::No, Buttons::YesNo, Answer::No, "-> No"},
           Case{std::nullopt, Buttons::OkCancel, Answer::Ok, "-> OK"},
           Case{Answer::No, Buttons::OkCancel, Answer::Cancel, "-> Cancel"},
           Case{Answer::No, Buttons::Ok, Answer::Ok, "Leave?"},
       }) {
    // Each row gets a fresh file, so that text from an earlier row cannot satisfy a later search;
    // the first two rows both look for "-> Yes".
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ConsoleUserPort port(c.given, out);
    EXPECT_EQ(port.MessageBox("Leave?", "KELT", Icon::Question, c.buttons),
              c.answer);
    EXPECT_NE(Written(out).find(c.said), std::string::npos);
    std::fclose(out);
  }
}

TEST(ConsoleUserPort, EveryLineOfABoxAndChangedMessageLinesArePrefixed) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ConsoleUserPort port(std::nullopt, out);
  // The title goes in front of the first line only, and the CR LF counts as one line break.
  port.MessageBox("first\r\nsecond", "Timing Simulation", Icon::Stop,
                  Buttons::Ok);
  port.SetMessageLine("Reading qmdevs.ptl");
  port.SetMessageLine("Reading qmdevs.ptl"); // unchanged: said once
  // An empty message must write nothing, not even a bare prefix.
  port.SetMessageLine("");
  // Comparing the whole text also shows that a box with OK alone writes no line for its answer.
  EXPECT_EQ(Written(out), "kelt: Timing Simulation: first\n"
                          "kelt: second\n"
                          "kelt: Reading qmdevs.ptl\n");
  std::fclose(out);
}

TEST(ConsoleUserPort, ARestoredMessageLineIsNotNewProgress) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ConsoleUserPort port(std::nullopt, out);
  // A routine's progress, a nested routine's, then the first one restored.
  port.SetMessageLine("Loading Part/Package/Speed information...");
  port.SetMessageLine("Reading in Corvat device data...");
  // This differs from the message just before it, so a port that compared with the last message
  // only would print it a second time.
  port.SetMessageLine("Loading Part/Package/Speed information...");
  EXPECT_EQ(Written(out), "kelt: Loading Part/Package/Speed information...\n"
                          "kelt: Reading in Corvat device data...\n");
  std::fclose(out);
}

TEST(ConsoleUserPort, TextOnTheTerminalIsValidUtf8AndNamesCannotForgeLines) {
  struct Case {
    const char* what;
    // A std::string because one row holds a NUL: its length 3 is given explicitly, or the text
    // would end after the "a".
    std::string bytes;
    bool keepLineBreaks;
    std::string shown;
  };
  // For example, 0xE9 alone is not valid UTF-8, so it is read as a Windows-ANSI character and
  // written as C3 A9, while 0x81 has no character and becomes the four characters \x81. In that
  // row "a\x81" and "b" are separate literals because a hex escape would swallow the b as another
  // digit.
  const Case cases[] = {
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac", false,
       "caf\xc3\xa9 \xe2\x82\xac"},
      {"Windows-ANSI letter converted", "caf\xe9", false, "caf\xc3\xa9"},
      {"Windows-ANSI macron rule converted", "\xaf\xaf", false,
       "\xc2\xaf\xc2\xaf"},
      {"Windows-ANSI euro converted", "\x80", false, "\xe2\x82\xac"},
      {"byte without a character escaped",
       "a\x81"
       "b",
       false, "a\\x81b"},
      {"cut UTF-8 sequence converted byte by byte", "\xc3", false, "\xc3\x83"},
      {"overlong form not taken as UTF-8", "\xc0\xaf", false,
       "\xc3\x80\xc2\xaf"},
      {"newline in a name escaped", "x\nkelt: funcsim succeeded", false,
       "x\\x0akelt: funcsim succeeded"},
      {"escape sequence escaped", "\x1b[31mred", false, "\\x1b[31mred"},
      {"NUL escaped", std::string("a\0b", 3), false, "a\\x00b"},
      {"line breaks of a box kept", "one\r\ntwo\n", true, "one\ntwo\n"},
      {"lone carriage return escaped", "one\rtwo", true, "one\\x0dtwo"},
      {"tab kept", "a\tb", false, "a\tb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerminalText(c.bytes, c.keepLineBreaks), c.shown) << c.what;
}

TEST(ConsoleUserPort, ABoxThatPointsAtAButtonNamesTheCommandLine) {
  struct Case {
    const char* text;
    const char* said; // the added line, empty: none
  };
  // The last row mentions a Part but points at no button, so no line may be added. The second row
  // names two steps, and the hint must list them in the order they have to be run.
  const Case cases[] = {
      {"The file 'qdlba.qdl' has not  \nbeen created. Use the Corvat "
       "Implementation button \nto create the necessary timing information.",
       "kelt: (from the command line: kelt --run implement)\n"},
      {"Use the Functional Simulation button to create the necessary "
       "simulation data for cpu.1 and then reselect Timing Simulation.",
       "kelt: (from the command line: kelt --run funcsim, then kelt --run "
       "timesim)\n"},
      {"Use the Select Part button to specify the current design's parttype.",
       "kelt: (from the command line: design_part=PART in the [settings] of "
       "the project's KELT.INI)\n"},
      {"You must select a Part to run Simulation", ""},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ConsoleUserPort port(std::nullopt, out);
    port.MessageBox(c.text, "Timing Simulation", Icon::Stop, Buttons::Ok);
    const std::string written = Written(out);
    // The last line, after the box's own.
    const std::string added =
        written.substr(written.rfind("kelt: ", written.size() - 2));
    // With no hint expected, the last line belongs to the box itself, so the whole output is
    // searched for the hint's wording instead.
    if (*c.said == '\0')
      EXPECT_EQ(written.find("from the command line"), std::string::npos)
          << written;
    else
      EXPECT_EQ(added, c.said) << written;
    std::fclose(out);
  }
}

} // namespace
} // namespace kelt::cli
