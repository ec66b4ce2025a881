// The batch runner writes a /bin/sh script that runs exactly one command,
// the log judgement reads every byte, and the cleanup removes what it must.
#include "tests/simulate/SimulationFixture.h"

#include "core/BatchRun.h"
#include "core/FileLayer.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using test::SimulationProject;

// The tests follow a batch run from its command to its verdict. Script rows compare the text shown
// to the user with the quoted line the shell gets, and log rows judge the same text in memory and
// from a file. The RunThroughBatch tests then run a whole command in a temporary project, whose
// launcher and user port record what was started and which boxes appeared.
struct ScriptCase {
  const char* name;
  BatchCommand command;
  std::string text;   // what the user and the journal see
  std::string script; // the interpreter line of exebat.bat
};

// GoogleTest finds this by argument type and prints the row's name in a failure message instead of
// its raw bytes. It must stay in the namespace of the type.
void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchScript : public ::testing::TestWithParam<ScriptCase> {};

// Two forms of one command are compared: the shown text has no quotes, while the script quotes
// each word and the log name but leaves the redirection sign bare.
TEST_P(BatchScript, QuotesEveryWordAndKeepsTheRedirection) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(c.command.Text(), c.text);
  EXPECT_EQ(BatchScriptText(c.command), "#!/bin/sh\n" + c.script + "\n");
}

// Within single quotes the shell treats nothing as special except the closing quote. A quote in a
// word is therefore written by closing, adding an escaped quote and opening again: it's.1 becomes
// 'it'\''s.1'.
INSTANTIATE_TEST_SUITE_P(
    Lines, BatchScript,
    ::testing::Values(
        ScriptCase{"SnlWithLog",
                   Redirected(Command("snl ").Arg("cpu.1"), "snl.log"),
                   "snl cpu.1 > snl.log", "'snl' 'cpu.1' > 'snl.log'"},
        ScriptCase{"TimingSnl",
                   Redirected(Command("snl -d ").Arg("cpu.1"), "snl.log"),
                   "snl -d cpu.1 > snl.log", "'snl' '-d' 'cpu.1' > 'snl.log'"},
        ScriptCase{"SimprepWithoutRedirection",
                   {Command("simprep -f vef6 -p ")
                        .Arg("QF1700P44")
                        .Fixed(" ")
                        .Arg("cpu.1"),
                    {}},
                   "simprep -f vef6 -p QF1700P44 cpu.1",
                   "'simprep' '-f' 'vef6' '-p' 'QF1700P44' 'cpu.1'"},
        ScriptCase{"ShellCharactersStayText",
                   Redirected(Command("snl ").Arg("a b;rm -rf x $(id) `id` >y"),
                              "snl.log"),
                   "snl a b;rm -rf x $(id) `id` >y > snl.log",
                   "'snl' 'a b;rm -rf x $(id) `id` >y' > 'snl.log'"},
        ScriptCase{"SingleQuoteClosedAndEscaped",
                   Redirected(Command("snl ").Arg("it's.1"), "snl.log"),
                   "snl it's.1 > snl.log", "'snl' 'it'\\''s.1' > 'snl.log'"}),
    [](const ::testing::TestParamInfo<ScriptCase>& testInfo) {
      // Names the tests after their rows; without this they would only be numbered.
      return std::string(testInfo.param.name);
    });

TEST(BatchScript, NamesTheProgramFileButShowsTheCommandAsWritten) {
  test::JournalingLauncher launcher; // finds every program in /stand-in/bin
  const BatchCommand command =
      Redirected(Command("SIMPREP.EXE -f vef6 ").Arg("cpu.1"), "simprep.out");
  // The script gets the path of the program as found, in lower case and without its extension. The
  // shown text below keeps the spelling of the command.
  EXPECT_EQ(BatchScriptText(command),
            "#!/bin/sh\n'/stand-in/bin/simprep' '-f' 'vef6' 'cpu.1' > "
            "'simprep.out'\n");
  EXPECT_EQ(command.Text(), "SIMPREP.EXE -f vef6 cpu.1 > simprep.out");
}

struct LogCase {
  const char* name;
  std::string text;
  bool hasErrors;
};

void PrintTo(const LogCase& c, std::ostream* os) {
  *os << c.name;
}

class LogJudgement : public ::testing::TestWithParam<LogCase> {};

// Both ways of judging must give the same verdict for the same bytes.
TEST_P(LogJudgement, TextAndFileAgree) {
  const LogCase& c = GetParam();
  EXPECT_EQ(LogTextHasErrors(c.text), c.hasErrors);
  test::TempDir dir;
  const std::string path = dir.Write("snl.log", c.text);
  const std::optional<bool> fromFile = LogHasErrors(path);
  // Reading an empty optional would be undefined, so the test stops here if the file gave no
  // verdict.
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(*fromFile, c.hasErrors);
}

// A log is free of errors when "0 error(s)" occurs in it with no digit right before. "10 error(s)"
// contains that text too, but the 1 in front rules it out. In "100 error(s) 0 error(s)" the first
// match is rejected and the second counts, so the search must go on after a rejected match. A log
// with no summary, even an empty one, has errors.
INSTANTIATE_TEST_SUITE_P(
    Logs, LogJudgement,
    ::testing::Values(
        LogCase{"ZeroErrorsSummary",
                "snl 4.1\r\nNetlist written\r\n  0 error(s), 2 warning(s)\r\n",
                false},
        LogCase{"TenErrors", "snl 4.1\r\n 10 error(s), 0 warning(s)\r\n", true},
        LogCase{"ZeroErrorsMidLine", "Done: 0 error(s) found\r\n", false},
        LogCase{"AtStartOfFile", "0 error(s)", false},
        LogCase{"AtStartOfLaterLine", "10 warnings\n0 error(s)\n", false},
        LogCase{"NoSummary", "snl 4.1\r\nsegmentation fault\r\n", true},
        LogCase{"EmptyLog", "", true},
        LogCase{"OtherCaseDoesNotCount", " 0 Error(s)\r\n", true},
        LogCase{"TenThenZeroOnLaterLine",
                " 10 error(s)\r\nretry: 0 error(s)\r\n", false},
        LogCase{"ZeroAfterTenOnSameLine", "100 error(s) 0 error(s)", false}),
    [](const ::testing::TestParamInfo<LogCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The file is read in blocks: a summary across a block seam is found, and a
// digit before it in the previous block still counts.
TEST(LogHasErrors, SummaryAcrossBlockSeam) {
  // Taken from the reader itself, so the rows still meet the seam if the block size changes.
  constexpr std::size_t kBlock = kLogBlockSize;
  struct Row {
    const char* name;
    // The summary has 10 characters. Starting at kBlock - 4, it leaves 4 of them in the first
    // block and 6 in the second; at kBlock - 7 the opening parenthesis is the first byte of the
    // second block. Must be at least 1, as the byte before it is set too.
    std::size_t summaryStart; // where "0 error(s)" begins
    char before;
    bool hasErrors;
  } rows[] = {
      {"SplitInTheMiddle", kBlock - 4, ' ', false},
      {"StartsOnTheSeam", kBlock, ' ', false},
      {"DigitLastInPreviousBlock", kBlock, '1', true},
      {"DigitJustBeforeSplit", kBlock - 3, '1', true},
      {"SecondBlockSplit", 2 * kBlock - 9, '\n', false},
      {"ParenOnTheSeam", kBlock - 7, ' ', false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The filler holds no digit and no summary, and it runs on well past the place of the summary.
    std::string text(row.summaryStart + 200, 'x');
    text[row.summaryStart - 1] = row.before;
    // Replaces 10 characters by 10, so the text does not shift against the seam.
    text.replace(row.summaryStart, 10, "0 error(s)");
    test::TempDir dir;
    const std::optional<bool> result = LogHasErrors(dir.Write("big.log", text));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, row.hasErrors);
  }
}

TEST(LogHasErrors, UnreadableLogIsNoVerdict) {
  test::TempDir dir;
  // No verdict is neither good nor bad, so callers must test for it before using the value.
  EXPECT_FALSE(LogHasErrors(dir / "missing.log").has_value());
  // The DOS error stays set for the caller to report. It is checked before the next call, which
  // may change it.
  EXPECT_TRUE(DosError());
  EXPECT_FALSE(LogHasErrors(dir.MakeDir("adir")).has_value());
}

TEST(LogHasErrors, FindsTheLogInAnyCase) {
  test::TempDir dir;
  dir.Write("SNL.LOG", " 0 error(s)\r\n");
  const std::optional<bool> result = LogHasErrors(dir / "snl.log");
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

TEST(RunThroughBatch, RedirectsOneArgumentAndCleansUp) {
  // The design name holds a blank, a semicolon, both forms of command substitution and a single
  // quote. If the shell took any of the commands as such, a PWNED file would appear in the
  // project.
  const std::string hostile =
      "a b;touch PWNED $(touch PWNED2) `touch PWNED3`'.1";
  SimulationProject project(hostile, "SCHEMATIC", "QF1400", "");
  SimulationProject::SetToolOutput("snl",
                                   "snl: netlist done\r\n  0 error(s)\r\n");

  ASSERT_TRUE(
      RunThroughBatch(Redirected(Command("snl ").Arg(hostile), "snl.log"),
                      WindowStyle::Maximized, kPldErrorFileName));

  // The journal has one entry after the tool's name, which shows that the whole name arrived as a
  // single argument.
  EXPECT_EQ(project.ToolJournal(), (std::vector<std::string>{"snl:", hostile}));
  EXPECT_EQ(project.dir.Read("proj/snl.log"),
            "snl: netlist done\r\n  0 error(s)\r\n");
  // The first two must be gone through the cleanup; the others must never have been made.
  for (const char* gone :
       {"exebat.bat", "plderfil.err", "PWNED", "PWNED2", "PWNED3"}) {
    EXPECT_FALSE(
        std::filesystem::exists(project.dir / ("proj/" + std::string(gone))))
        << gone;
  }
  ASSERT_EQ(project.launcher.started.size(), 1u);
  // Started with its directory, so that PATH is not searched for a file of that name.
  EXPECT_EQ(project.launcher.started[0].program, "./exebat.bat");
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Maximized);
  EXPECT_TRUE(project.user.boxes.empty());
}

TEST(RunThroughBatch, ExtraFileKeptWhenNotAsked) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1810", "");
  ASSERT_TRUE(
      RunThroughBatch(Redirected(Command("snl -d ").Arg("cpu.1"), "snl.log"),
                      WindowStyle::Minimized));
  // Without the third argument this file stays, while the batch file is removed in both cases.
  EXPECT_TRUE(std::filesystem::exists(project.dir / "proj/plderfil.err"));
  EXPECT_FALSE(std::filesystem::exists(project.dir / "proj/exebat.bat"));
}

TEST(RunThroughBatch, UnwritableDirectoryRunsNothingAndSaysSo) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  test::ReadOnlyDir readOnly(project.dir / "proj");
  // Where the directory cannot be made read-only, writing would succeed and the test would prove
  // nothing.
  if (!readOnly.Available()) {
    GTEST_SKIP() << "no read-only directory on this machine";
  }
  // Enter again, through the read-only mount.
  std::filesystem::current_path(project.dir / "proj");
  EXPECT_FALSE(
      RunThroughBatch(Redirected(Command("snl ").Arg("cpu.1"), "snl.log"),
                      WindowStyle::Maximized, kPldErrorFileName));
  // A batch file that cannot be written must stop the run before anything starts, with exactly one
  // box to say so.
  EXPECT_TRUE(project.launcher.started.empty());
  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_NE(project.user.boxes[0].text.find("DOS Error"), std::string::npos)
      << project.user.boxes[0].text;
}

TEST(ShowLogInNotepad, WaitsAndRaisesTheMainWindow) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  // Set beforehand, so that the last check shows the call itself ending the busy state.
  project.user.SetBusy(true);
  ShowLogInNotepad("snl.log");
  EXPECT_EQ(project.launcher.Texts(),
            (std::vector<std::string>{"notepad snl.log"}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Normal);
  EXPECT_EQ(project.user.raises, 1);
  EXPECT_FALSE(project.user.busy);
}

} // namespace
} // namespace kelt
