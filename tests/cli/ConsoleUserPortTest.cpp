// The user port of a run without windows: what each box answers with and
// without --yes/--no, and every line of a box on standard error prefixed.
#include "cli/ConsoleUserPort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace kelt::flow {
namespace {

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
  for (const Case& c : {
           Case{std::nullopt, Buttons::YesNo, Answer::Yes, "-> Yes"},
           Case{Answer::Yes, Buttons::YesNo, Answer::Yes, "-> Yes"},
           Case{Answer::No, Buttons::YesNo, Answer::No, "-> No"},
           Case{std::nullopt, Buttons::OkCancel, Answer::Ok, "-> OK"},
           Case{Answer::No, Buttons::OkCancel, Answer::Cancel, "-> Cancel"},
           Case{Answer::No, Buttons::Ok, Answer::Ok, "Leave?"},
       }) {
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
  port.MessageBox("first\r\nsecond", "Timing Simulation", Icon::Stop,
                  Buttons::Ok);
  port.SetMessageLine("Reading qmdevs.ptl");
  port.SetMessageLine("Reading qmdevs.ptl"); // unchanged: said once
  port.SetMessageLine("");
  EXPECT_EQ(Written(out), "kelt: Timing Simulation: first\n"
                          "kelt: second\n"
                          "kelt: Reading qmdevs.ptl\n");
  EXPECT_TRUE(port.FailureShown());
  std::fclose(out);
}

} // namespace
} // namespace kelt::flow
