// The shared reporting routines: the DOS error box and its texts, the
// assertion and feature boxes, the message line and directory helpers.
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

using test::RecordingUserPort;

// The failed open leaves its error number pending, and CheckDosError reads that number instead of
// taking one. Its true result tells the caller that the last file operation failed.
TEST(CheckDosError, MissingFileBoxNamesNumberTextAndContext) {
  RecordingUserPort user;
  test::TempDir dir;
  const std::string file = dir / "KELT.INI";
  FOpens(file, FreeFile());
  EXPECT_TRUE(CheckDosError("Fopens opening " + file));
  ASSERT_EQ(user.boxes.size(), 1u);
  // Two blanks stand before 53: one belongs to the fixed text, the other fills the sign place of a
  // number that is not negative.
  EXPECT_EQ(user.boxes[0].text, "DOS Error #  53 occurred: File not found, "
                                "Fopens opening " +
                                    file);
  EXPECT_EQ(user.boxes[0].title, "KELT");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
}

// An empty context suppresses the box but not the answer, so a caller can test for an error and
// handle it quietly. Once the number is cleared, a context alone shows nothing.
TEST(CheckDosError, EmptyContextIsSilentAndNoErrorIsFalse) {
  RecordingUserPort user;
  SetDosError(70);
  EXPECT_TRUE(CheckDosError(""));
  ClearDosError();
  EXPECT_FALSE(CheckDosError("FClose closing x"));
  EXPECT_TRUE(user.boxes.empty());
}

// A number without a text of its own falls back to a sentence that carries the number, with the
// sign place kept: 99 prints as "#  99" and -5 as "# -5". 127 has its own entry and does not take
// the fallback.
TEST(DosErrorText, TableAndUnknownNumbers) {
  const std::pair<int, const char*> rows[] = {
      {7, "Out of memory"},
      {25, "Deveice fault"},
      {53, "File not found"},
      {61, "Disk is full"},
      {70, "Permission denied"},
      {76, "Path not found"},
      {87, "Read-only conflict"},
      {100, "Insufficient number of elements"},
      {127, "Undefined error"},
      {99, "Description for Error #  99 not available"},
      {0, "Description for Error #  0 not available"},
      {-5, "Description for Error # -5 not available"},
  };
  for (const auto& [number, text] : rows) {
    EXPECT_EQ(DosErrorText(number), text) << number;
  }
}

TEST(Assert, ShowsModuleAndMessageOnlyWhenFalse) {
  RecordingUserPort user;
  Assert(true, "never", "X");
  // FormatNumber(4) gives " 4", so the box has two blanks after the equals sign. The module name
  // is passed last but printed first.
  Assert(false, "Invalid nWhichApp = " + FormatNumber(4), "FMMAINWinLaunch2");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "Module: FMMAINWinLaunch2 Invalid nWhichApp =  4");
  EXPECT_EQ(user.boxes[0].title, "Alcove Assert");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
}

TEST(FeatureStatus, BeepsThenShowsBox) {
  RecordingUserPort user;
  FeatureStatus("Download Cable");
  EXPECT_EQ(user.beeps, 1);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "Download Cable is not available in this release.");
  EXPECT_EQ(user.boxes[0].title, "Feature Status");
}

TEST(MessageLine, SwapReturnsPreviousAndLetsEventsRun) {
  RecordingUserPort user;
  ShowMessage("Use the mouse to click on the command button.");
  // The old text comes back so that a caller can restore it after its own message. Both calls let
  // pending events run, two passes in total.
  const std::string old = SwapMessage("Reading qmdevs.ptl");
  EXPECT_EQ(old, "Use the mouse to click on the command button.");
  EXPECT_EQ(user.MessageLine(), "Reading qmdevs.ptl");
  EXPECT_EQ(user.eventPasses, 2);
}

TEST(WaitSeconds, WaitsTheWholeTimeThroughTheEventLoop) {
  RecordingUserPort user;
  WaitSeconds(0, 1, 2);
  // 1 minute and 2 seconds make 62 s, hence 62000 ms; the leading 0 adds nothing.
  EXPECT_EQ(user.waited, std::chrono::milliseconds(62000));
}

TEST(Directories, DirExistsRestoresCurrentDirectory) {
  test::TempDir dir;
  dir.MakeDir("Project");
  const std::string before = GetDir(GetDrive());
  EXPECT_TRUE(DirExists(dir / "PROJECT"));
  EXPECT_EQ(GetDir(GetDrive()), before);
  EXPECT_FALSE(DirExists(dir / "missing"));
  EXPECT_EQ(GetDir(GetDrive()), before);
  // A directory that does not exist is an answer, not an error: a number left pending here would
  // make the next CheckDosError report a failure.
  EXPECT_FALSE(DosError());

  EXPECT_TRUE(ChangeDir(dir / "project"));
  // The change was asked for as "project", but the current directory is reported in its spelling
  // on disk, and the failed change below leaves it as it is.
  EXPECT_EQ(GetDir(GetDrive()), dir / "Project");
  EXPECT_FALSE(ChangeDir(dir / "missing"));
  EXPECT_EQ(GetDir(GetDrive()), dir / "Project");
  // The current directory belongs to the whole process, so it is put back for the tests that run
  // afterwards.
  ChangeDir(before);
}

TEST(TextHelpers, UpperCaseCodesAndLineEnd) {
  EXPECT_EQ(ToUpperCode('a'), 'A');
  EXPECT_EQ(ToUpperCode('z'), 'Z');
  EXPECT_EQ(ToUpperCode('A'), 'A');
  EXPECT_EQ(ToUpperCode('1'), '1');
  EXPECT_EQ(ToUpperCode('_'), '_');
  // Single codes are folded beyond ASCII, 0xE4 to 0xC4, whereas UpperCase on strings leaves such
  // bytes unchanged.
  EXPECT_EQ(ToUpperCode(0xE4), 0xC4) << "a-umlaut";
  EXPECT_EQ(ToUpperCode(8), 8) << "backspace passes";
  EXPECT_EQ(CRLF(), "\r\n");
}

} // namespace
} // namespace kelt
