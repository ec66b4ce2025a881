// The fresh settings file and the small text helpers of project set-up.
#include "project/ProjectSetup.h"
#include "core/FileLayer.h"
#include "project/ProjectIni.h"
#include "tests/support/Mounts.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

using test::RecordingUserPort;
using test::TempDir;

// Creates a project's settings file and checks its exact bytes, then makes the creation fail in
// three ways: write-protected directory, full disk and missing directory. CreateProjectIni returns
// false and shows one box in each failure, and where FreeFile is checked it must be 1 again, which
// shows that no file number stayed in use. The remaining tests cover two text helpers that need no
// files.
TEST(CreateProjectIni, WritesExactlyTheFiveLines) {
  RecordingUserPort user;
  TempDir dir;
  EXPECT_TRUE(CreateProjectIni(dir.Path()));
  EXPECT_EQ(dir.Read("KELT.INI"), "[settings]\r\ndesign_type=SCHEMATIC\r\n"
                                  "design_name=\r\nepld_signature=\r\n"
                                  "design_part=\r\n");
  const std::string file = dir / "KELT.INI";
  EXPECT_EQ(ReadIni("settings", "design_type", "", 100, file), "SCHEMATIC");
  // The default is "none", so an empty result proves that the key is present with an empty value.
  for (const char* key : {"design_name", "epld_signature", "design_part"})
    EXPECT_EQ(ReadIni("settings", key, "none", 100, file), "") << key;
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(FreeFile(), 1) << "the file was left open";
}

TEST(CreateProjectIni, WriteProtectedDirectory) {
  TempDir dir;
  const std::string project = dir.MakeDir("PROJ");
  test::ReadOnlyDir readOnly(project);
  if (!readOnly.Available())
    GTEST_SKIP() << "cannot make a read-only directory here";
  RecordingUserPort user;
  EXPECT_FALSE(CreateProjectIni(project));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "DOS Error #  70 occurred: Permission denied, FCreate creating " +
                project + "/KELT.INI");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(FreeFile(), 1);
}

// On a full disk a file can be created and still fail when its text is written. The empty or
// partial file must then be gone, or a later read would take it for real settings.
TEST(CreateProjectIni, FullDiskLeavesNoStub) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "cannot mount a small disk here";
  disk.Fill();
  RecordingUserPort user;
  EXPECT_FALSE(CreateProjectIni(disk.Path()));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_NE(user.boxes[0].text.find("DOS Error #  61 occurred: Disk is full, "),
            std::string::npos)
      << user.boxes[0].text;
  EXPECT_FALSE(Exist(disk.Path() + "/KELT.INI"));
  EXPECT_EQ(FreeFile(), 1);
}

TEST(CreateProjectIni, MissingDirectory) {
  RecordingUserPort user;
  TempDir dir;
  EXPECT_FALSE(CreateProjectIni(dir / "NOPE"));
  ASSERT_EQ(user.boxes.size(), 1u);
  // Searching backwards from position 0 can only match at the very start, so this checks how the
  // text begins.
  EXPECT_EQ(user.boxes[0].text.rfind("DOS Error #  76 occurred: Path not "
                                     "found, FCreate creating ",
                                     0),
            0u)
      << user.boxes[0].text;
}

// The first dot decides, not the last: A.B.C gives A. A name that starts with a dot therefore
// becomes empty.
TEST(CutAtFirstDot, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"CPU.VHD", "CPU"},
      {"CPU", "CPU"},
      {"CPU.1  ", "CPU"},
      {"A.B.C", "A"},
      {".HIDDEN", ""},
      {"", ""},
      {"MY DESIGN.ABL", "MY DESIGN"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(CutAtFirstDot(in), out) << in;
}

// Non-digits are skipped and the digits on either side join up, so 1a2b3 is 123 and the minus sign
// is lost. A leading zero does not mean octal.
TEST(DigitsToInt, Cases) {
  const std::pair<const char*, int> cases[] = {
      {"-3", 3},      {"-09", 9},
      {"", 0},        {"-", 0},
      {"1a2b3", 123}, {"99999999999", 32767}, // saturates at the 16-bit limit
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(DigitsToInt(in), out) << in;
}

} // namespace
} // namespace kelt
