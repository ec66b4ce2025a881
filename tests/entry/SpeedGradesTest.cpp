// Speed grades from devfam.dat, and the Speed lists of both part-selection
// dialogs filled through the installed loader with them.
#include "EntryFixture.h"

#include "core/FileLayer.h"
#include "entry/DeviceData.h"
#include "entry/SpeedGrades.h"
#include "project/DeviceLists.h"
#include "project/PartTable.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using Lines = std::vector<std::string>;

// The read field is the expected result of Read; expected holds the grades for part and package,
// and is empty whenever Read refuses the file.
struct GradeCase {
  const char* name;
  std::string devfam;
  std::string family;
  bool read;
  std::string part;
  std::string package;
  Lines expected;
};

void PrintTo(const GradeCase& c, std::ostream* os) {
  *os << c.name;
}

using DevfamTest = test::EntryTest;

class SpeedGrades : public test::EntryTest,
                    public ::testing::WithParamInterface<GradeCase> {};

TEST_P(SpeedGrades, FromDevfam) {
  const GradeCase& c = GetParam();
  const std::string path = dir.Write("sdir/devfam.dat", c.devfam);
  DeviceTableGrades grades;
  EXPECT_EQ(grades.Read(path, c.family), c.read);
  // Asked even after a refused Read, because a table that was not taken must not hand out grades.
  EXPECT_EQ(grades.Of(c.part, c.package), c.expected);
  // A refused file is reported by the return value alone: no box appears and no DOS error is left
  // behind for the next caller.
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(DosError());
}

// X40 lists -10 before -4 so that file order and sorted order differ, and X4 is a prefix of X40 so
// that a partial match would show up as a wrong grade.
const std::string kDevfam = "QF1100 X40 PQ208 -3\r\n"
                            "QF1200 X12 PK84 -4\r\n"
                            "QF1200 X12 PK84 -5\r\n"
                            "QF1200A X12L TQ100 -6\r\n"
                            "QF1400 X40 PQ208 -10\r\n"
                            "QF1400 X40 PQ208 -4\r\n"
                            "QF1400 X40 PQ240 -5\r\n"
                            "QF1400 X4 PQ208 -9\r\n";

// Read fails when no line belongs to the family; QF1100 has one, so asking it for X12 succeeds and
// finds nothing. The overlong line is cut at 250 characters: "QF1400 X40 PQ208 -4" takes 19, so
// 231 of the nines stay in the grade. The rest of that line is skipped, not read as a new line,
// and -6 still follows. A lone CR ends a line as well. The garbage row gives a count because a
// literal would stop at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedGrades,
    ::testing::Values(
        GradeCase{"GradesOfPartAndPackageInFileOrder",
                  kDevfam,
                  "QF1400",
                  true,
                  "X40",
                  "PQ208",
                  {"-10", "-4"}},
        GradeCase{"Qf1200aLinesServeTheQf1200Table",
                  kDevfam,
                  "QF1200",
                  true,
                  "X12L",
                  "TQ100",
                  {"-6"}},
        GradeCase{
            "FamilyInAnyCase", kDevfam, "qf1400", true, "X40", "PQ240", {"-5"}},
        GradeCase{"OtherFamiliesGradesAreNotTaken",
                  kDevfam,
                  "QF1100",
                  true,
                  "X12",
                  "PK84",
                  {}},
        GradeCase{"PartIsMatchedWhole",
                  kDevfam,
                  "QF1400",
                  true,
                  "X4",
                  "PQ208",
                  {"-9"}},
        GradeCase{"UnknownPackageHasNone",
                  kDevfam,
                  "QF1400",
                  true,
                  "X40",
                  "BG99",
                  {}},
        GradeCase{"BlanksBetweenFieldsAndShortLines",
                  "   -3\r\nQF1400 X40\r\n\x01\x02\xff\r\nQF1400   X40  "
                  "PQ208   -7   \n",
                  "QF1400",
                  true,
                  "X40",
                  "PQ208",
                  {"-7"}},
        GradeCase{"LastLineWithoutLineEndAndCrAlone",
                  "QF1400 X40 PQ208 -7\rQF1400 X40 PQ208 -8",
                  "QF1400",
                  true,
                  "X40",
                  "PQ208",
                  {"-7", "-8"}},
        GradeCase{"OverlongLineIsCutAtTheBuffer",
                  "QF1400 X40 PQ208 -4" + std::string(3 << 20, '9') +
                      "\r\nQF1400 X40 PQ208 -6\r\n",
                  "QF1400",
                  true,
                  "X40",
                  "PQ208",
                  {"-4" + std::string(250 - 19, '9'), "-6"}},
        GradeCase{"EmptyFileIsNoDeviceTable",
                  "",
                  "QF1400",
                  false,
                  "X40",
                  "PQ208",
                  {}},
        GradeCase{"GarbageIsNoDeviceTable",
                  std::string(1 << 21, '\0') + "\n",
                  "QF1400",
                  false,
                  "X40",
                  "PQ208",
                  {}},
        GradeCase{
            "NoLineOfTheFamily", kDevfam, "QF1520", false, "X40", "PQ208", {}}),
    [](const ::testing::TestParamInfo<GradeCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// A missing file is treated like an empty one: false, with no message.
TEST_F(DevfamTest, MissingDevfamIsNoDeviceTable) {
  DeviceTableGrades grades;
  EXPECT_FALSE(grades.Read(dir / "sdir/devfam.dat", "QF1400"));
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(DosError());
}

// The loader both dialogs fill their lists through: the Speed list offers
// the device table's grades, sorted by value.
TEST_F(DevfamTest, SpeedListOffersTheDeviceTableGrades) {
  // The name X40PQ208 is split into part X40 and package PQ208. Both lines share the part, which
  // must then appear once in the part list.
  dir.Write("kdev/DATA/partlist.kdv", "part1400 X40PQ208 X40.dev\r\n"
                                      "part1400 X40BG99 X40.dev\r\n");
  dir.Write("sdir/DEVFAM.DAT", kDevfam);
  ProjectStatus(STATUS_FAMILY, "QF1400");
  // Puts the device-data loader in place before the first list is filled, since that fill is what
  // loads the table.
  InstallDeviceDataLoader();
  ListBox parts, packages, speeds;
  // The order matters: packages depend on the selected part, and speeds on the selected part and
  // package.
  FillPartList(parts);
  EXPECT_FALSE(PartTableLoadFailed());
  FillPackageList(packages, parts);
  FillSpeedList(packages, parts, speeds);
  EXPECT_EQ(parts.items, Lines{"X40"});
  EXPECT_EQ(packages.items, (Lines{"PQ208", "BG99"}));
  // By value -4 comes before -10; file order and a plain text sort would both put -10 first. The
  // first entry is then the one selected.
  EXPECT_EQ(speeds.items, (Lines{"-4", "-10"}));
  EXPECT_EQ(speeds.Text(), "-4");
  // A package the device table lists no grade for keeps its blank.
  SelectListText(packages, "BG99");
  // Refilling replaces the old grades, so -4 and -10 of the previous package must be gone.
  FillSpeedList(packages, parts, speeds);
  EXPECT_EQ(speeds.items, Lines{""});
  // The grade source outlives this test, so it is removed to keep later tests from using it.
  SetSpeedGradeSource({});
}

TEST_F(DevfamTest, ReloadFailsWithoutDevfamOrPartList) {
  ProjectStatus(STATUS_FAMILY, "QF1400");
  InstallDeviceDataLoader();
  // With the part list present, the missing devfam.dat is the one reason for the first failure.
  dir.Write("kdev/DATA/partlist.kdv", "part1400 X40PQ208 X40.dev\r\n");
  ReloadPartTable();
  EXPECT_TRUE(PartTableLoadFailed()) << "no devfam.dat";
  EXPECT_TRUE(user.boxes.empty());

  dir.Write("sdir/devfam.dat", kDevfam);
  // An earlier failure does not stick: once both files exist, the same call clears the failed
  // state.
  ReloadPartTable();
  EXPECT_FALSE(PartTableLoadFailed());

  // Now the other file is missing, while devfam.dat is still there; either one is enough to make
  // the load fail.
  std::filesystem::remove(dir / "kdev/DATA/partlist.kdv");
  ReloadPartTable();
  EXPECT_TRUE(PartTableLoadFailed()) << "no partlist.kdv";
  SetSpeedGradeSource({});
}

} // namespace
} // namespace kelt
