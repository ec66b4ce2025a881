// EPFIT.OPT from the EPLD options record, and its failure message.
#include "ImplementationFixture.h"

#include "implement/VendorProfiles.h"
#include "project/ProjectStatus.h"
#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kelt::test {
namespace {

// One row of the table: the three options that produce lines, and the complete expected bytes of
// the file.
struct EpfitCase {
  const char* name;
  bool ignorePins;
  bool freezePins;
  int driveUnused;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const EpfitCase& c, std::ostream* os) {
  *os << c.name;
}

class GenEPFITOPTFileTest : public ::testing::TestWithParam<EpfitCase> {};

TEST_P(GenEPFITOPTFileTest, WritesOneLinePerOptionInOrder) {
  const EpfitCase& c = GetParam();
  ImplementationProject project({"QF1700", "7032", "PC44", "-10"});
  // The stale line proves that the file is replaced and not appended to, which matters most in the
  // row that expects an empty file.
  project.Write("epfit.opt", "Options FITTER -x\r\nstale\r\n");
  // Set after the project is built, because its constructor calls StartEPLDOptions and would reset
  // these values.
  EpldOptions().IgnorePinAss = c.ignorePins;
  EpldOptions().FreezePins = c.freezePins;
  EpldOptions().DriveUnusedIO = c.driveUnused;
  EpldOptions().ProduceDeviceProgData = 1; // no line of its own

  EXPECT_TRUE(GenEPFITOPTFile());

  // An existing file in another case is rewritten under its own name.
  EXPECT_EQ(project.Listing(), "KELT.INI epfit.opt ");
  // Compared as a whole, so a missing line end, a wrong order or a leftover byte fails.
  EXPECT_EQ(project.Read("epfit.opt"), c.expected);
  EXPECT_TRUE(project.user.boxes.empty());
  // The busy state is switched on once and off once; a missing second entry would leave the user
  // port busy.
  EXPECT_EQ(project.user.busyChanges, (std::vector<bool>{true, false}));
}

// The lines come in the fixed order -i, -f, -u, one for each option that is on. With all three set
// the file has three lines, with none it has zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Options, GenEPFITOPTFileTest,
    ::testing::Values(
        EpfitCase{"none_gives_an_empty_file", false, false, 0, ""},
        EpfitCase{"ignore_pins", true, false, 0, "Options FITTER -i\r\n"},
        EpfitCase{"freeze_and_drive", false, true, 1,
                  "Options FITTER -f\r\nOptions FITTER -u\r\n"},
        EpfitCase{"all_three_in_table_order", true, true, 1,
                  "Options FITTER -i\r\nOptions FITTER -f\r\n"
                  "Options FITTER -u\r\n"}),
    [](const ::testing::TestParamInfo<EpfitCase>& row) {
      // Becomes part of the test's name, so it must be unique in the table and hold only letters,
      // digits and underscores.
      return row.param.name;
    });

TEST(GenEPFITOPTFileFailure, ReadOnlyProjectGivesTheMessageAndKeepsTheFile) {
  ImplementationProject project({"QF1700", "7032", "PC44", "-10"});
  project.Write("EPFIT.OPT", "Options FITTER -u\r\n");
  EpldOptions().IgnorePinAss = true;
  // Declared after the project, hence destroyed before it, so the project directory outlives this
  // guard.
  const ReadOnlyDir readOnly(project.Project());
  if (!readOnly.Available())
    GTEST_SKIP() << "cannot make the project read-only here";

  EXPECT_FALSE(GenEPFITOPTFile());

  // Two boxes in this order: the file error with its number, step and path, then the generator's
  // own summary. The indexes below need both to exist.
  ASSERT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(project.user.boxes[0].text,
            "DOS Error #  70 occurred: Permission denied, "
            "CORK01MGenEPFITOPTFile: Creating prior to writing: " +
                project.Project() + "/EPFIT.OPT");
  EXPECT_EQ(project.user.boxes[1].text, "Problem writing EPFIT.OPT file");
  EXPECT_EQ(project.user.boxes[1].title, "Corvat Implementation");
  EXPECT_EQ(project.user.boxes[1].icon, Icon::Stop);
  // One beep for the whole failure, although two boxes are shown.
  EXPECT_EQ(project.user.beeps, 1);
  // The busy state must be cleared on the failing path too.
  EXPECT_FALSE(project.user.busy);
  EXPECT_EQ(project.Read("EPFIT.OPT"), "Options FITTER -u\r\n");
}

// A full disk while HTR.PRO or EPFIT.OPT is written: the box names the
// write, and the old file stays whole.
struct FullDiskCase {
  const char* name;
  const char* file;
  // A plain function pointer lets one test body drive both generators; a lambda without captures
  // converts to it.
  bool (*generate)();
  std::string context; // after the path's directory
};
void PrintTo(const FullDiskCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionFileFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(OptionFileFullDisk, NamesTheWriteAndKeepsTheOldFile) {
  const FullDiskCase& c = GetParam();
  // Room for 65536 bytes. Declared before the project, so the disk is still there when the project
  // is torn down.
  SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "cannot mount a small file system here";
  ImplementationProject project({"QF1400", "4010", "PQ160", "-4"});
  // Gives EPFIT.OPT a line to write. With every option off its content would be empty, and writing
  // nothing would not meet the full disk.
  EpldOptions().IgnorePinAss = true;
  const std::string old = "old\r\n";
  // ZPF.PRO is laid down in both rows because GenZPFPROFile, which also writes HTR.PRO, works from
  // an existing one. All files must be written before Fill() uses up the space.
  for (const char* name : {"ZPF.PRO", c.file}) {
    FILE* f = std::fopen((disk.Path() + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
  }
  // Moves the project from the fixture's own directory to the small disk; the generators take
  // their directory from this status entry.
  ProjectStatus(STATUS_PROJECT, disk.Path());
  disk.Fill();

  EXPECT_FALSE(c.generate());

  ASSERT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(project.user.boxes[0].text,
            "DOS Error #  61 occurred: Disk is full, " + c.context +
                disk.Path() + "/" + c.file);
  // The old bytes must survive the failed write, so the target cannot have been truncated first.
  EXPECT_EQ(ReadBytes(disk.Path() + "/" + c.file), old);
}

// GenZPFPROFile takes an argument, so a lambda passes an empty one to fit the pointer type;
// GenEPFITOPTFile fits as it stands. HTR.PRO has its own longer context text.
INSTANTIATE_TEST_SUITE_P(
    Files, OptionFileFullDisk,
    ::testing::Values(
        FullDiskCase{"htr_pro", "HTR.PRO", [] { return GenZPFPROFile({}); },
                     "CORK01MWriteHTRPROFile:FPut writing szHTR$ to: "},
        FullDiskCase{"epfit_opt", "EPFIT.OPT", GenEPFITOPTFile,
                     "FPut writing to: "}),
    [](const ::testing::TestParamInfo<FullDiskCase>& row) {
      return row.param.name;
    });

} // namespace
} // namespace kelt::test
