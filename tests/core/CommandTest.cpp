// The command value keeps the shown text and the argument words in step.
#include "core/Command.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

using Words = std::vector<std::string>;

// Each row builds a command from fixed text, which is split into words at blanks, and from
// arguments, which are kept whole whatever they contain. The shown text, the program and the words
// are then compared separately. An argument joins the word before it when no blank comes between:
// "vhdl -o" with "my file" gives the single word "-omy file".
TEST(Command, TextAndArguments) {
  struct Row {
    const char* name;
    Command command;
    // Compared exactly, so a trailing blank counts here although it adds no word.
    std::string text;
    std::string program;
    // The words after the program. An empty argument adds none.
    Words arguments;
  } rows[] = {
      {"TrailingBlankKept", Command("scriba "), "scriba ", "scriba", {}},
      {"BitFileWithBlanks",
       Command("kdebug -d ").Arg("/my proj/CPU.BIT"),
       "kdebug -d /my proj/CPU.BIT",
       "kdebug",
       {"-d", "/my proj/CPU.BIT"}},
      {"ShellCharactersStayOneArgument",
       Command("notepad ").Arg("/p/a;b $(rm x)'\".VHD"),
       "notepad /p/a;b $(rm x)'\".VHD",
       "notepad",
       {"/p/a;b $(rm x)'\".VHD"}},
      {"FixedAfterArgument",
       Command("edifout.exe -l corvat ").Arg("CPU").Fixed(" -x"),
       "edifout.exe -l corvat CPU -x",
       "edifout.exe",
       {"-l", "corvat", "CPU", "-x"}},
      {"ArgJoinsOpenWord",
       Command("vhdl -o").Arg("my file"),
       "vhdl -omy file",
       "vhdl",
       {"-omy file"}},
      {"EmptyArgumentAddsNothing",
       Command("kdebug").Arg(""),
       "kdebug",
       "kdebug",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.command.Text(), row.text);
    EXPECT_EQ(row.command.Program(), row.program);
    EXPECT_EQ(row.command.Arguments(), row.arguments);
  }
}

} // namespace
} // namespace kelt
