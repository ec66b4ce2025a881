// Speed grades from devfam.dat for the part table, and the Speed lists of
// both part-selection dialogs filled through the installed loader.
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

Lines Rows(const std::vector<PartEntry>& table) {
  Lines rows;
  for (const PartEntry& e : table)
    rows.push_back(e.part + "|" + e.package + "|" + e.speed);
  return rows;
}

std::vector<PartEntry> Ungraded(const Lines& partPackages) {
  std::vector<PartEntry> table;
  for (const std::string& pp : partPackages)
    table.push_back(
        {pp.substr(0, pp.find(' ')), pp.substr(pp.find(' ') + 1), ""});
  return table;
}

struct GradeCase {
  const char* name;
  std::string devfam;
  std::string family;
  Lines table; // "part package"
  bool result;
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
  std::vector<PartEntry> table = Ungraded(c.table);
  EXPECT_EQ(AddSpeedGrades(path, c.family, table), c.result);
  EXPECT_EQ(Rows(table), c.expected);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(DosError());
}

const std::string kDevfam = "QF1100 X11 PC44 -3\r\n"
                            "QF1200 X12 PK84 -4\r\n"
                            "QF1200 X12 PK84 -5\r\n"
                            "QF1200A X12L TQ100 -6\r\n"
                            "QF1400 X40 PQ208 -10\r\n"
                            "QF1400 X40 PQ208 -4\r\n"
                            "QF1400 X40 PQ240 -5\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedGrades,
    ::testing::Values(
        GradeCase{"EachGradeOfPartAndPackageInFileOrder",
                  kDevfam,
                  "QF1400",
                  {"X40 PQ208", "X40 PQ240"},
                  true,
                  {"X40|PQ208|-10", "X40|PQ208|-4", "X40|PQ240|-5"}},
        GradeCase{"Qf1200aLinesServeTheQf1200Table",
                  kDevfam,
                  "QF1200",
                  {"X12 PK84", "X12L TQ100"},
                  true,
                  {"X12|PK84|-4", "X12|PK84|-5", "X12L|TQ100|-6"}},
        GradeCase{"OtherFamiliesGradesAreNotTaken",
                  kDevfam,
                  "QF1100",
                  {"X40 PQ208"},
                  false,
                  {"X40|PQ208|"}},
        GradeCase{"PackageWithoutGradeKeepsItsBlank",
                  kDevfam,
                  "QF1400",
                  {"X40 PQ208", "X40 BG99"},
                  true,
                  {"X40|PQ208|-10", "X40|PQ208|-4", "X40|BG99|"}},
        GradeCase{"LinesWithoutFourFieldsAndBinaryNameNoGrade",
                  "   -3\r\nQF1400 X40\r\n\x01\x02\xff\r\n" + kDevfam,
                  "QF1400",
                  {"X40 PQ240"},
                  true,
                  {"X40|PQ240|-5"}},
        GradeCase{"LastLineWithoutLineEnd",
                  "QF1400 X40 PQ208 -7",
                  "QF1400",
                  {"X40 PQ208"},
                  true,
                  {"X40|PQ208|-7"}},
        GradeCase{"EmptyFileGivesNoGrade",
                  "",
                  "QF1400",
                  {"X40 PQ208"},
                  false,
                  {"X40|PQ208|"}},
        GradeCase{"GarbageGivesNoGrade",
                  std::string(4000, '\0') + "\n\n",
                  "QF1400",
                  {"X40 PQ208"},
                  false,
                  {"X40|PQ208|"}},
        GradeCase{
            "OverlongLineIsCutAtTheBuffer",
            "QF1400 X40 PQ208 -4" + std::string(1 << 20, '9') +
                "\r\nQF1400 X40 PQ208 -6\r\n",
            "QF1400",
            {"X40 PQ208"},
            true,
            {"X40|PQ208|-4" + std::string(250 - 19, '9'), "X40|PQ208|-6"}},
        GradeCase{"EmptyTableIsNoFailure", kDevfam, "QF1400", {}, true, {}}),
    [](const ::testing::TestParamInfo<GradeCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST_F(DevfamTest, SpeedGradesOfAMissingDevfamFail) {
  std::vector<PartEntry> table = Ungraded({"X40 PQ208"});
  EXPECT_FALSE(AddSpeedGrades(dir / "sdir/devfam.dat", "QF1400", table));
  EXPECT_EQ(Rows(table), (Lines{"X40|PQ208|"}));
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(DosError());
}

TEST_F(DevfamTest, GradedEntriesAreNotGradedTwice) {
  const std::string path = dir.Write("sdir/devfam.dat", kDevfam);
  std::vector<PartEntry> table = {{"X40", "PQ208", "-4"}};
  EXPECT_TRUE(AddSpeedGrades(path, "QF1400", table));
  EXPECT_EQ(Rows(table), (Lines{"X40|PQ208|-4"}));
}

// The loader both dialogs fill their lists through: the Speed list offers
// the device table's grades, sorted by value.
TEST_F(DevfamTest, SpeedListOffersTheDeviceTableGrades) {
  dir.Write("kdev/DATA/partlist.kdv", "part1400 X40PQ208 X40.dev\r\n");
  dir.Write("sdir/DEVFAM.DAT", kDevfam);
  ProjectStatus(STATUS_FAMILY, "QF1400");
  InstallDeviceDataLoader();
  ListBox parts, packages, speeds;
  FillPartList(parts);
  EXPECT_FALSE(PartTableLoadFailed());
  FillPackageList(packages, parts);
  FillSpeedList(packages, parts, speeds);
  EXPECT_EQ(parts.items, Lines{"X40"});
  EXPECT_EQ(packages.items, Lines{"PQ208"});
  EXPECT_EQ(speeds.items, (Lines{"-4", "-10"}));
  EXPECT_EQ(speeds.Text(), "-4");
}

TEST_F(DevfamTest, ReloadFailsWithoutDevfamOrPartList) {
  ProjectStatus(STATUS_FAMILY, "QF1400");
  InstallDeviceDataLoader();
  dir.Write("kdev/DATA/partlist.kdv", "part1400 X40PQ208 X40.dev\r\n");
  ReloadPartTable();
  EXPECT_TRUE(PartTableLoadFailed()) << "no devfam.dat";
  EXPECT_TRUE(user.boxes.empty());

  dir.Write("sdir/devfam.dat", kDevfam);
  ReloadPartTable();
  EXPECT_FALSE(PartTableLoadFailed());

  std::filesystem::remove(dir / "kdev/DATA/partlist.kdv");
  ReloadPartTable();
  EXPECT_TRUE(PartTableLoadFailed()) << "no partlist.kdv";
}

} // namespace
} // namespace kelt
