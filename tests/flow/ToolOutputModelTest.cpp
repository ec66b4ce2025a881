// The Tool Output window's logic: lines cut from output arriving in any
// pieces, the error and warning counts, the newest lines kept for the view,
// the new warnings against the last good run and where those are kept.
#include "flow/TOUT01M.h"

#include "core/LogProblems.h"

#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace kelt::flow {
namespace {

using Clock = std::chrono::system_clock;

// Checks how the raw output of a tool turns into lines, counts and warning lists. The model tests
// mostly go through Fed, which begins a run and appends the pieces in order; End then closes the
// run, which completes a last line without a line end and lets Good answer. TakeNewLines hands
// over only what came since the previous call, so the order of calls within a test matters. The
// remaining tests call the free functions for classifying, cutting and comparing lines, and for
// the warnings kept beside the log.
ToolResult Exited(int code) {
  return ToolResult::ExitedWith(code);
}

// The user's Stop ended it, whatever status it ended with.
ToolResult Stopped() {
  // The status stays 0, so only the ending sets this apart from a clean exit. A model that looked
  // at the status alone would call the run good.
  ToolResult end = ToolResult::ExitedWith(0);
  end.ending = ToolResult::Ending::Stopped;
  return end;
}

// The two numbers are those read from a summary line. They stay 0 for an error or warning line,
// which is told by its flag alone.
struct ClassifyCase {
  const char* name;
  const char* line;
  bool errorLine;
  bool warningLine;
  bool summary;
  int errors;
  int warnings;
};

class ClassifyLineTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyLineTest, CountsAsTheLogJudgingDoes) {
  const ClassifyCase& c = GetParam();
  const LineKind kind = ClassifyLine(c.line);
  EXPECT_EQ(kind.errorLine, c.errorLine);
  EXPECT_EQ(kind.warningLine, c.warningLine);
  EXPECT_EQ(kind.summary, c.summary);
  EXPECT_EQ(kind.summaryErrors, c.errors);
  EXPECT_EQ(kind.summaryWarnings, c.warnings);
}

// The word counts only at the start of a line, after blanks and in any case, so "no error found in
// block 3" is plain although it holds both the word and a number. "10 error(s)" ends in the text
// "0 error(s)", so a search for that text would take ten errors for none.
INSTANTIATE_TEST_SUITE_P(
    Lines, ClassifyLineTest,
    ::testing::Values(
        ClassifyCase{"plain", "snl: netlisting CPU.1", false, false, false, 0,
                     0},
        ClassifyCase{"error_line", "Error: net N12 has no driver", true, false,
                     false, 0, 0},
        ClassifyCase{"warning_any_case_indented", "  WARNING unused pin P3",
                     false, true, false, 0, 0},
        ClassifyCase{"word_inside_is_no_error_line",
                     "no error found in block 3", false, false, false, 0, 0},
        ClassifyCase{"zero_summary", "0 error(s), 0 warning(s)", false, false,
                     true, 0, 0},
        ClassifyCase{"ten_errors_summary", "10 error(s), 3 warning(s)", false,
                     false, true, 10, 3},
        ClassifyCase{"number_without_word", "line 40 of 120", false, false,
                     false, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Hands the pieces over one by one, since where they split is what several tests are about. The
// model comes back still running: End is left to the caller, and until then an unfinished last
// line is held back.
ToolOutputModel Fed(const std::vector<std::string>& pieces) {
  ToolOutputModel model;
  model.Begin("snl cpu.1 > snl.log", true, Clock::now());
  for (const std::string& piece : pieces)
    model.Append(piece);
  return model;
}

TEST(ToolOutputModel, LinesSplitAcrossPiecesAndCrLfComeOutWhole) {
  // The splits fall inside a word, between CR and LF, and inside "Warning", so neither a line end
  // nor the warning word arrives in one piece.
  ToolOutputModel model =
      Fed({"first li", "ne\r", "\nsecond\r\nWarn", "ing: third"});
  // Starts as true so that the check below proves the call clears it.
  bool skipped = true;
  EXPECT_EQ(model.TakeNewLines(skipped),
            (std::vector<std::string>{"first line", "second"}));
  EXPECT_FALSE(skipped);
  // The last line has no line end until the tool ends.
  model.End(Exited(0), Clock::now());
  EXPECT_EQ(model.TakeNewLines(skipped),
            (std::vector<std::string>{"Warning: third"}));
  EXPECT_EQ(model.LineCount(), 3);
  ASSERT_EQ(model.WarningLines().size(), 1u);
  // Line numbers count from 1: the warning is the third line of the output.
  EXPECT_EQ(model.WarningLines()[0].line, 3);
  EXPECT_EQ(model.WarningLines()[0].text, "Warning: third");
}

TEST(ToolOutputModel, SummaryCountsWinOverCountedLines) {
  ToolOutputModel lines = Fed({"Error: a\nError: b\nWarning: c\n"});
  EXPECT_EQ(lines.Errors(), 2);
  EXPECT_EQ(lines.Warnings(), 1);

  // One error line and one warning line are counted, yet the summary's 0 and 4 replace both
  // numbers. The summary is not added to the lines, and a zero in it counts too.
  ToolOutputModel summarised =
      Fed({"Error: a\nWarning: c\n0 error(s), 4 warning(s)\n"});
  EXPECT_EQ(summarised.Errors(), 0);
  EXPECT_EQ(summarised.Warnings(), 4);
}

// One count for a log wherever it is read: the log file (the run record,
// History, the command line, a step's verdict) and the Tool Output window
// fed the same bytes say the same, with or without a summary.
TEST(ToolOutputModel, CountsAsTheLogFileIsCounted) {
  const struct {
    const char* name;
    const char* text;
    std::pair<int, int> counts;
  } rows[] = {
      {"summary only", "snl: netlisting\n2 error(s), 1 warning(s)\n", {2, 1}},
      {"lines only",
       "Error: net N12 has no driver\nERROR bad pin\n  warning: P3 unused\n",
       {2, 1}},
      {"both: the summary counts",
       "Error: net N12\nWarning: P3\nWarning: P4\n 0 error(s), 1 warning(s)\n",
       {0, 1}},
      {"neither", "snl: netlisting cpu.1\nline 40 of 120\ndone\n", {0, 0}},
      {"lines only, CR LF",
       "Error: one\r\nError: two\r\nWarning: three\r\n",
       {2, 1}},
      {"summary, CR LF, no last line end", "Error: one\r\n3 Errors", {3, 0}},
      {"zero summary in capitals", "Error: one\r\n0 Errors\r\n", {0, 0}},
  };
  test::TempDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string log = dir.Write("tool.log", row.text);
    EXPECT_EQ(CountLogProblems(row.text), row.counts);
    EXPECT_EQ(CountLogFileProblems(log), row.counts);
    ToolOutputModel model = Fed({row.text});
    // Needed for the row whose summary "3 Errors" has no line end: before End that line is
    // unfinished. It names no warnings, so their count is 0.
    model.End(Exited(0), Clock::now());
    EXPECT_EQ(std::make_pair(model.Errors(), model.Warnings()), row.counts);
  }
}

TEST(ToolOutputModel, CountsSayWhereTheSummaryAndTheLinesDisagree) {
  // A remark follows a count only where a summary was given and its number differs from the lines
  // of that kind. With two warning lines and a summary of none, the warnings get the remark while
  // the errors, 0 both ways, get none. A single line is worded as "1 error line".
  const struct {
    const char* name;
    const char* output;
    const char* counts;
  } rows[] = {
      {"lines only", "Error: a\nWarning: b\n", "Errors: 1  Warnings: 1"},
      {"summary agrees", "Warning: b\n0 error(s), 1 warning(s)\n",
       "Errors: 0  Warnings: 1"},
      {"summary of none beside warning lines",
       "Warning: a\nWarning: b\n0 error(s), 0 warning(s)\n",
       "Errors: 0  Warnings: 0 (summary; 2 warning lines)"},
      {"one error line the summary does not count",
       "Error: a\n0 error(s), 0 warning(s)\n",
       "Errors: 0 (summary; 1 error line)  Warnings: 0"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Fed({row.output}).CountsText(), row.counts) << row.name;
}

TEST(ToolOutputModel, NewWarningsCaptionSaysWhenOnlyTheFirstWereCompared) {
  // With 10 warning lines all were compared, so the number stands alone. 25000 is over the limit
  // of 10000, so the caption must say that the rest took no part.
  EXPECT_EQ(NewWarningsText(3, 10), "New warnings since the last good run: 3");
  EXPECT_EQ(NewWarningsText(kMaxWarningLines, 25000),
            "New warnings since the last good run: 10000 (among the first "
            "10000 of 25000 warning lines)");
}

TEST(ToolOutputModel, GoodOnlyWhenEndedCleanlyWithoutErrors) {
  struct Case {
    const char* name;
    const char* output;
    ToolResult end;
    bool good;
  };
  // Each row but the first spoils one condition: an error count with status 0, a bad status with
  // no errors, or an ending other than a normal exit.
  for (const Case& c :
       {Case{"clean", "0 error(s)\n", Exited(0), true},
        Case{"errors", "2 error(s)\n", Exited(0), false},
        Case{"status", "0 error(s)\n", Exited(1), false},
        Case{"signal", "", ToolResult::SignalledBy(15), false},
        Case{"stopped", "", Stopped(), false},
        Case{"given up as KELT ended", "0 error(s)\n", ToolResult::GivenUp(),
             false},
        Case{"end unknown", "0 error(s)\n", ToolResult::EndUnknown(), false}}) {
    ToolOutputModel model = Fed({c.output});
    // No run is good before End, even when a summary of no errors has already arrived.
    EXPECT_FALSE(model.Good()) << c.name << " while running";
    model.End(c.end, Clock::now());
    EXPECT_EQ(model.Good(), c.good) << c.name;
  }
  ToolOutputModel stopped = Fed({});
  stopped.End(Stopped(), Clock::now());
  EXPECT_NE(stopped.StatusText().find(", stopped"), std::string::npos);
}

TEST(ToolOutputModel, KeepsOnlyTheNewestLinesForTheView) {
  std::string flood;
  for (std::size_t i = 1; i <= kShownLines + 5; ++i)
    flood += "line " + std::to_string(i) + "\n";
  ToolOutputModel model = Fed({flood});
  bool skipped = false;
  const std::vector<std::string> lines = model.TakeNewLines(skipped);
  EXPECT_TRUE(skipped);
  ASSERT_EQ(lines.size(), kShownLines);
  EXPECT_EQ(lines.front(), "line 6");
  EXPECT_EQ(model.LineCount(), static_cast<std::int64_t>(kShownLines + 5));
  // Counting went over every line, shown or not.
  EXPECT_TRUE(model.TakeNewLines(skipped).empty());
  // The flag speaks for one call only: the dropped lines were reported by the take before.
  EXPECT_FALSE(skipped);
}

// A line far longer than the view keeps: what arrives, in what pieces,
// what the view and the warning list get of it.
struct LongLineCase {
  const char* name;
  std::vector<std::string> pieces;
  bool ended; // the tool ended before a line end came
  std::string shown;
};
// GoogleTest finds this by its name and argument type, and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const LongLineCase& c, std::ostream* os) {
  *os << c.name;
}

// The cases below take substrings from as far in as byte 7000, and substr throws when the start is
// past the end, so this must stay at least that long.
const std::string kLong(kMaxLineBytes * 3, 'a');
const std::string kLimit(kMaxLineBytes, 'b');
// "é" (two bytes) across the limit: the cut goes before it.
const std::string kAccent = std::string(kMaxLineBytes - 1, 'c') + "\xC3\xA9z";

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, IsKeptCutWithItsLength) {
  const LongLineCase& c = GetParam();
  ToolOutputModel model = Fed(c.pieces);
  // Without a line end the long line is handed over only once the tool has ended.
  if (c.ended)
    model.End(Exited(0), Clock::now());
  bool skipped = false;
  const std::vector<std::string> lines = model.TakeNewLines(skipped);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), c.shown);
  // Room for the note: its fixed text takes 19 bytes, and a 64-bit length has at most 20 digits,
  // so 39 at most.
  EXPECT_LE(lines.front().size(), kMaxLineBytes + 40);
}

// The length in the note is that of the whole line without its CR LF. A line of exactly
// kMaxLineBytes stays whole, so the CR must not count towards the limit either, even when it comes
// as a piece of its own. For the split character the text kept is one byte short of the limit, and
// the note gives kMaxLineBytes + 2 bytes.
INSTANTIATE_TEST_SUITE_P(
    Lines, LongLineTest,
    ::testing::Values(
        LongLineCase{"OnePiece",
                     {kLong + "\r\nnext\r\n"},
                     false,
                     kLong.substr(0, kMaxLineBytes) + " [line cut: " +
                         std::to_string(kLong.size()) + " bytes]"},
        LongLineCase{"ManyPieces",
                     {kLong.substr(0, 100), kLong.substr(100, 5000),
                      kLong.substr(5100), "\r\n"},
                     false,
                     kLong.substr(0, kMaxLineBytes) + " [line cut: " +
                         std::to_string(kLong.size()) + " bytes]"},
        LongLineCase{"NoLineEndUntilTheEnd",
                     {kLong.substr(0, 7000), kLong.substr(7000)},
                     true,
                     kLong.substr(0, kMaxLineBytes) + " [line cut: " +
                         std::to_string(kLong.size()) + " bytes]"},
        LongLineCase{"AtTheLimitWhole", {kLimit + "\r\n"}, false, kLimit},
        LongLineCase{"AtTheLimitWholeInPieces",
                     {kLimit.substr(0, 10), kLimit.substr(10), "\r", "\n"},
                     false,
                     kLimit},
        LongLineCase{"CharacterAcrossTheLimitNotSplit",
                     {kAccent + "\n"},
                     false,
                     kAccent.substr(0, kMaxLineBytes - 1) + " [line cut: " +
                         std::to_string(kAccent.size()) + " bytes]"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ToolOutputModel, LongWarningIsCountedAndListedCut) {
  const std::string warning = "Warning: " + kLong;
  ToolOutputModel model = Fed({warning + "\nWarning: short\n"});
  EXPECT_EQ(model.Warnings(), 2);
  ASSERT_EQ(model.WarningLines().size(), 2u);
  // The list holds the same cut text as CutLine gives, with the "Warning: " prefix taking its
  // share of the limit.
  EXPECT_EQ(model.WarningLines()[0].text, CutLine(warning, warning.size()));
  EXPECT_EQ(model.WarningLines()[1].line, 2);
}

TEST(LinesOf, CutOnlyWhenAsked) {
  const std::string text = "first\r\n" + kLong + "\r\nlast";
  // The range counts from 1 and includes both ends; the last line needs no line end. Unless asked
  // to cut, the long line comes back whole.
  EXPECT_EQ(LinesOf(text, 2, 3), (std::vector<std::string>{kLong, "last"}));
  EXPECT_EQ(LinesOf(text, 2, 3, true),
            (std::vector<std::string>{CutLine(kLong, kLong.size()), "last"}));
}

TEST(NewWarnings, OnlyThoseTheLastGoodRunDidNotHave) {
  const std::vector<WarningLine> now = {{3, "Warning: unused pin P3"},
                                        {9, "Warning: net N4 floats"}};
  // Warnings are matched by their text, since the earlier run supplies no line numbers. With
  // nothing kept from it, every warning is new.
  const auto fresh = NewWarnings(now, {"Warning: unused pin P3"});
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].line, 9);
  EXPECT_EQ(NewWarnings(now, {}).size(), 2u);
}

TEST(LastGoodWarnings, KeptBesideTheLogAndReadBack) {
  test::TempDir dir;
  const std::string log = dir / "snl.log";
  EXPECT_EQ(LastGoodWarningsPath(log), dir / "snl.wrn");
  // The dot belongs to the directory, not to the file name, so .wrn is added instead of replacing
  // anything from that dot on.
  EXPECT_EQ(LastGoodWarningsPath("/p/x.d/log"), "/p/x.d/log.wrn");
  EXPECT_TRUE(ReadLastGoodWarnings(log).empty()); // none kept yet

  ASSERT_TRUE(WriteLastGoodWarnings(
      log, {{3, "Warning: unused pin P3"}, {9, "Warning: N4"}}));
  // Only the texts are kept, one to a line with CR LF; the line numbers 3 and 9 are lost, and
  // reading back strips the line ends.
  EXPECT_EQ(dir.Read("snl.wrn"), "Warning: unused pin P3\r\nWarning: N4\r\n");
  EXPECT_EQ(
      ReadLastGoodWarnings(log),
      (std::vector<std::string>{"Warning: unused pin P3", "Warning: N4"}));
}

TEST(LastGoodWarnings, UnwritableDirectoryIsReportedAndLeavesTheOldFile) {
  test::TempDir dir;
  const std::string log = dir / "sub/snl.log";
  // The earlier list must survive a failed write byte for byte, as it is what the next run is
  // compared with.
  dir.Write("sub/snl.wrn", "Warning: old\r\n");
  {
    const test::ReadOnlyDir readOnly(dir / "sub");
    if (!readOnly.Available())
      GTEST_SKIP() << "no read-only directory can be made here";
    EXPECT_FALSE(WriteLastGoodWarnings(log, {{1, "Warning: new"}}));
  }
  EXPECT_EQ(dir.Read("sub/snl.wrn"), "Warning: old\r\n");
}

} // namespace
} // namespace kelt::flow
