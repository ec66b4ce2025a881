// KELT.INI access: the profile semantics the program relies on, checked
// byte for byte against small fixture files.
#include "project/ProjectIni.h"
#include "core/FileLayer.h"
#include "project/ProjectStatus.h"
#include "tests/support/Mounts.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

using test::RecordingUserPort;
using test::TempDir;

// Reads and writes single settings in small INI files and compares the results, for writes the
// bytes of the whole file. ReadIni returns the caller's default when the file, section or key is
// missing; WriteIni changes one entry of a file that already exists. Both find the file whatever
// the case of its name, and an empty file name sends both to the program profile. Failed writes
// must show one box and leave the old contents whole, which the read-only and full-disk tests
// provoke.
constexpr int kLength = 100;

// A missing file is an ordinary state here: it leads to the default, even an empty one, and leaves
// no error pending for the next file operation.
TEST(ReadIni, MissingFileGivesDefaultWithoutBox) {
  RecordingUserPort user;
  TempDir dir;
  const std::string file = dir / "KELT.INI";
  EXPECT_EQ(ReadIni("settings", "design_type", "SCHEMATIC", kLength, file),
            "SCHEMATIC");
  EXPECT_EQ(ReadIni("settings", "design_name", "", kLength, file), "");
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(DosError());
}

// The content is the complete file, so each case also fixes the line ends and the section around
// the key.
struct ReadCase {
  const char* name;
  std::string content;
  const char* key;
  std::string expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadIniCases : public testing::TestWithParam<ReadCase> {};

// DEF appears in none of the file contents, so a default can be told from a value that was read. A
// key with nothing after its equals sign gives an empty string, not DEF.
TEST_P(ReadIniCases, Value) {
  RecordingUserPort user;
  TempDir dir;
  const std::string file = dir.Write("kelt.ini", GetParam().content);
  // The caller's upper-case spelling finds the lower-case file.
  EXPECT_EQ(
      ReadIni("settings", GetParam().key, "DEF", kLength, dir / "KELT.INI"),
      GetParam().expected);
  EXPECT_TRUE(user.boxes.empty());
}

// The 60-character value comes back as 49 although the caller allows 100, so the caller's length
// is not the only limit. The 10000-character line must neither break the reading nor hide the key
// after it. Of two equal keys the first one counts, as it does when writing.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ReadIniCases,
    testing::Values(
        ReadCase{"Plain", "[settings]\r\ndesign_name=CPU.1\r\n", "design_name",
                 "CPU.1"},
        ReadCase{"SectionAndKeyInAnyCase", "[SETTINGS]\r\nDesign_Name=CPU\r\n",
                 "design_name", "CPU"},
        ReadCase{"BlanksAroundTrimmed",
                 "[settings]\r\n  family_type =  QF1400  \r\n", "family_type",
                 "QF1400"},
        ReadCase{"QuotesRemoved", "[settings]\r\nx=\"A B\"\r\n", "x", "A B"},
        ReadCase{"SixtyCharactersCutTo49",
                 "[settings]\r\nx=" + std::string(60, 'V') + "\r\n", "x",
                 std::string(49, 'V')},
        ReadCase{"MissingKeyGivesDefault", "[settings]\r\ny=1\r\n", "x", "DEF"},
        ReadCase{"MissingSectionGivesDefault", "[other]\r\nx=1\r\n", "x",
                 "DEF"},
        ReadCase{"KeyOfAnotherSectionIgnored",
                 "[other]\r\nx=1\r\n[settings]\r\ny=2\r\n", "x", "DEF"},
        ReadCase{"FirstDuplicateWins", "[settings]\r\nx=1\r\nx=2\r\n", "x",
                 "1"},
        ReadCase{"EmptyValue", "[settings]\r\nx=\r\n", "x", ""},
        ReadCase{"LfOnly", "[settings]\nx=LF\ny=2\n", "x", "LF"},
        ReadCase{"CrOnly", "[settings]\rx=CR\ry=2\r", "x", "CR"},
        ReadCase{"LastLineWithoutEnd", "[settings]\r\nx=END", "x", "END"},
        ReadCase{"HugeLineElsewhere",
                 "[settings]\r\nlong=" + std::string(10000, 'L') +
                     "\r\nx=OK\r\n",
                 "x", "OK"},
        ReadCase{"CommentLineIsNoKey", "[settings]\r\n;x=no\r\nx=yes\r\n", "x",
                 "yes"},
        ReadCase{"BinaryBytesKept", "[settings]\r\nx=\xc4\xe9\r\n", "x",
                 "\xc4\xe9"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Both before and after are whole files, so a change to any byte outside the entry fails the case.
struct WriteCase {
  const char* name;
  std::string before;
  const char* key;
  const char* value;
  std::string after;
};
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteIniCases : public testing::TestWithParam<WriteCase> {};

// The file is created as Kelt.Ini but addressed as KELT.INI. The write must land in the existing
// file and leave neither a second spelling nor its temporary file.
TEST_P(WriteIniCases, RewritesOnlyTheEntry) {
  RecordingUserPort user;
  TempDir dir;
  dir.Write("Kelt.Ini", GetParam().before);
  WriteIni("settings", GetParam().key, GetParam().value, dir / "KELT.INI");
  EXPECT_EQ(dir.Read("Kelt.Ini"), GetParam().after)
      << "the file keeps its own name and every other byte";
  EXPECT_FALSE(Exist(dir / "KELT.INI.tmp"));
  EXPECT_TRUE(user.boxes.empty());
}

// A replaced entry takes the caller's spelling of the key: FUNCSIM=SNL:A becomes funcsim=TNL:B. A
// new key goes behind the last entry of its section, before the blank line that separates the next
// section. If the last line has no end, it gets CRLF first, so a=1 and the new key do not run
// together. A value is cut at its first line break, so only x=A is written and no y entry appears.
INSTANTIATE_TEST_SUITE_P(
    Profiles, WriteIniCases,
    testing::Values(
        WriteCase{"ReplacesValue", "[settings]\r\ndesign_part=\r\nx=1\r\n",
                  "design_part", "QF1402PL84-3",
                  "[settings]\r\ndesign_part=QF1402PL84-3\r\nx=1\r\n"},
        WriteCase{"KeyMatchedInAnyCase", "[Settings]\r\nFUNCSIM=SNL:A\r\n",
                  "funcsim", "TNL:B", "[Settings]\r\nfuncsim=TNL:B\r\n"},
        WriteCase{"NewKeyAtEndOfItsSection",
                  "[settings]\r\na=1\r\n\r\n[other]\r\nb=2\r\n", "family_type",
                  "QF1400",
                  "[settings]\r\na=1\r\nfamily_type=QF1400\r\n\r\n[other]\r\nb="
                  "2\r\n"},
        WriteCase{"NewKeyAfterLastLineWithoutEnd", "[settings]\r\na=1",
                  "FUNCSIM", "SNL:CPU",
                  "[settings]\r\na=1\r\nFUNCSIM=SNL:CPU\r\n"},
        WriteCase{"MissingSectionAppended", "; comment\r\n[other]\nb=2", "x",
                  "1", "; comment\r\n[other]\nb=2\r\n[settings]\r\nx=1\r\n"},
        WriteCase{"EmptyFile", "", "x", "1", "[settings]\r\nx=1\r\n"},
        WriteCase{"OtherLineEndsKept", "[settings]\nx=1\ry=2\r\nz=3\n", "y",
                  "9", "[settings]\nx=1\ry=9\r\nz=3\n"},
        WriteCase{"FirstDuplicateReplaced", "[settings]\r\nx=1\r\nx=2\r\n", "x",
                  "3", "[settings]\r\nx=3\r\nx=2\r\n"},
        WriteCase{"HugeLineKeptWhole",
                  "[settings]\r\nl=" + std::string(10000, 'L') + "\r\nx=1\r\n",
                  "x", "2",
                  "[settings]\r\nl=" + std::string(10000, 'L') + "\r\nx=2\r\n"},
        WriteCase{"LineBreakInValueCannotAddLines", "[settings]\r\nx=1\r\n",
                  "x", "A\r\ny=evil", "[settings]\r\nx=A\r\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Writing to a missing file does nothing and shows nothing. CreateProjectIni is what makes a
// project's settings file.
TEST(WriteIni, NeverCreatesTheFile) {
  RecordingUserPort user;
  TempDir dir;
  WriteIni("settings", "design_name", "CPU.1", dir / "KELT.INI");
  EXPECT_FALSE(Exist(dir / "KELT.INI"));
  EXPECT_TRUE(user.boxes.empty());
}

TEST(WriteIni, ReadOnlyFileShowsBoxAndKeepsFile) {
  TempDir dir;
  const std::string project = dir.MakeDir("P");
  // The file has to be written before the directory is made read-only.
  dir.Write("P/KELT.INI", "[settings]\r\nx=1\r\n");
  test::ReadOnlyDir readOnly(project);
  if (!readOnly.Available())
    GTEST_SKIP() << "cannot make a read-only directory here";
  RecordingUserPort user;
  WriteIni("settings", "x", "2", project + "/KELT.INI");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Can't wirte INI file");
  EXPECT_EQ(user.boxes[0].title, "KELT");
  EXPECT_EQ(user.boxes[0].icon, Icon::Stop);
  EXPECT_EQ(dir.Read("P/KELT.INI"), "[settings]\r\nx=1\r\n");
  EXPECT_FALSE(DosError()) << "the failure is reported, not left pending";
}

// The new text is longer than the old: 17 bytes become 56 when a 40-character value replaces the
// single digit. The old file must still be there in full after the failure, so it may not be
// emptied before the new text is stored.
TEST(WriteIni, FullDiskKeepsOldFileWhole) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "cannot mount a small disk here";
  const std::string file = disk.Path() + "/KELT.INI";
  const std::string before = "[settings]\r\nx=1\r\n";
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(before.data(), 1, before.size(), f);
    std::fclose(f);
  }
  // The disk is filled only after the old file is on it; otherwise there would be nothing to
  // preserve.
  disk.Fill();
  RecordingUserPort user;
  WriteIni("settings", "x", std::string(40, 'Z'), file);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Can't wirte INI file");
  EXPECT_EQ(test::ReadBytes(file), before);
}

TEST(ProjectIni, PathFollowsCurrentProjectAndEmptyNameMeansProgramProfile) {
  ProjectStatus(STATUS_PROJECT, "/home/des/PROJ A");
  EXPECT_EQ(ProjectIniPath(), "/home/des/PROJ A/KELT.INI");
  // Resetting the project also keeps this path from leaking into later tests.
  ProjectStatus(STATUS_PROJECT, STATUS_RESET);
  const std::string program = ProgramProfilePath();
  EXPECT_EQ(program.substr(program.size() - 4), ".INI");
  EXPECT_NE(program.find("kelt_project_tests.INI"), std::string::npos);
}

// The profile is created by hand first, because WriteIni would not create it. Reading y back then
// shows that both calls use the same file.
TEST(ProjectIni, EmptyFileNameReadsAndWritesTheProgramProfile) {
  RecordingUserPort user;
  const std::string program = ProgramProfilePath();
  {
    FILE* f = std::fopen(program.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[settings]\r\nx=PROGRAM\r\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(ReadIni("settings", "x", "", kLength, ""), "PROGRAM");
  WriteIni("settings", "y", "NEW", "");
  EXPECT_EQ(ReadIni("settings", "y", "", kLength, ""), "NEW");
  // The profile lies outside any temporary directory, so it is removed here to keep it from
  // affecting later tests or runs.
  std::remove(program.c_str());
}

} // namespace
} // namespace kelt
