// qmdevs.ptl -> devfam.dat and partlist.kdv -> the part table.
#include "EntryFixture.h"

#include "core/FileLayer.h"
#include "entry/DeviceData.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

using Lines = std::vector<std::string>;

// --- qmdevs.ptl entries ------------------------------------------------------

struct PtlCase {
  // Doubles as the suffix of the generated test name, so it must be unique within the suite and
  // hold nothing but letters, digits and underscores; googletest rejects other characters.
  const char* name;
  std::string ptl;
  Lines entries; // in file order
};
// Found by googletest through argument-dependent lookup, so a failing case is reported by its name
// rather than as a dump of the struct's bytes.
void PrintTo(const PtlCase& c, std::ostream* os) {
  *os << c.name;
}

class PtlEntries : public ::testing::TestWithParam<PtlCase> {};

// Each speed grade gives one entry, "family part package speed" joined by single blanks, built
// from the fields in force when the speed line is met. The order is that of the file; sorting
// belongs to BuildFamilyPackageFile.
TEST_P(PtlEntries, GivesTheEntriesInFileOrder) {
  EXPECT_EQ(FamilyPackageEntries(GetParam().ptl), GetParam().entries);
}

// 255 characters: 3 for SPD, 242 blanks, "-1" in columns 246 and 247, 6 blanks, then "-2" in
// columns 254 and 255. A cut at 250 therefore keeps the first grade and loses the second.
const std::string kLongSpeedLine =
    "SPD" + std::string(242, ' ') + "-1" + std::string(6, ' ') + "-2";

// Family, part and package carry over from line to line. With no DEV yet, "SPD -4" gives three
// empty fields and their three blanks before "-4". A bare "DEV QF1520" after "DEV QF1400 X40
// PQ208" replaces the family alone, and the next grade gives "QF1520 X40 PQ208 -2". The QF1200A
// renaming looks at the part in force, so a bare "DEV QF1200" after part X9L becomes QF1200A.
INSTANTIATE_TEST_SUITE_P(
    Cases, PtlEntries,
    ::testing::Values(
        PtlCase{
            "speed_before_any_DEV_has_empty_fields", "SPD -4\r\n", {"   -4"}},
        PtlCase{"QF1200_part_ending_L_is_QF1200A_until_next_DEV",
                "DEV QF1200 X12L PK84\r\nSPD -4 -5\r\nDEV QF1200 X12 "
                "PK84\r\nSPD -4\r\n",
                {"QF1200A X12L PK84 -4", "QF1200A X12L PK84 -5",
                 "QF1200 X12 PK84 -4"}},
        PtlCase{"QF1200_part_ending_A_is_QF1200A",
                "DEV QF1200 X20A TQ100\r\nSPD -3\r\n",
                {"QF1200A X20A TQ100 -3"}},
        PtlCase{"only_QF1200_is_renamed",
                "DEV QF1400 X40L PQ208\r\nSPD -3\r\n",
                {"QF1400 X40L PQ208 -3"}},
        PtlCase{"SPEED_line_counts_like_SPD",
                "DEV QF1520 X52 BG225\r\nSPEED -2 -3\r\n",
                {"QF1520 X52 BG225 -2", "QF1520 X52 BG225 -3"}},
        PtlCase{"short_DEV_line_keeps_the_other_fields",
                "DEV QF1400 X40 PQ208\r\nSPD -3\r\nDEV QF1520\r\nSPD -2\r\n",
                {"QF1400 X40 PQ208 -3", "QF1520 X40 PQ208 -2"}},
        PtlCase{"short_QF1200_DEV_line_judges_the_kept_part",
                "DEV QF1400 X9L P1\r\nSPD 1\r\nDEV QF1200\r\nSPD 2\r\n",
                {"QF1400 X9L P1 1", "QF1200A X9L P1 2"}},
        PtlCase{"keywords_are_case_sensitive_other_lines_ignored",
                "dev QF1100 X1 P1\r\nDEV QF1100 X1 P1\r\nspd -9\r\n# SPD "
                "-8\r\nSPD -1\r\n",
                {"QF1100 X1 P1 -1"}},
        PtlCase{"blanks_runs_and_bare_line_ends",
                "DEVICE   QF1700  X70   PL44  extra\nSPD  -10   -12\rSPD -15",
                {"QF1700 X70 PL44 -10", "QF1700 X70 PL44 -12",
                 "QF1700 X70 PL44 -15"}},
        PtlCase{"speed_line_without_grades_and_empty_file_give_nothing",
                "SPD\r\n\r\n",
                {}},
        PtlCase{
            "line_cut_at_the_250_character_buffer", kLongSpeedLine, {"   -1"}}),
    [](const ::testing::TestParamInfo<PtlCase>& testInfo) {
      return testInfo.param.name;
    });

// --- BuildFamilyPackageFile --------------------------------------------------

class BuildFamilyPackageFileTest : public EntryTest {};

// The input is out of order in both families and grades: QF1400 comes before QF1100, and -5 before
// -3. The output is in text order of the whole entry, so -3 precedes -5, and QF1200A shows that
// the renaming reaches the written file.
TEST_F(BuildFamilyPackageFileTest,
       WritesTheSortedEntriesAndRestoresTheMessageLine) {
  // Any case of the name on disk is found; devfam.dat gets its own spelling.
  dir.Write("sdir/QMDEVS.PTL", "DEV QF1400 X40 PQ208\r\nSPD -5 -3\r\n"
                               "DEV QF1100 X10 PC84\r\nSPD -4\r\n"
                               "DEV QF1200 X12L PK84\r\nSPD -4\r\n");
  // The record is cleared after "Ready" is set, so that front() below is the first text the call
  // itself puts up, while "Ready" stays the text to be restored.
  user.SetMessageLine("Ready");
  user.messageLines.clear();
  ASSERT_TRUE(BuildFamilyPackageFile());
  EXPECT_EQ(dir.Read("sdir/devfam.dat"),
            "QF1100 X10 PC84 -4\r\nQF1200A X12L PK84 -4\r\n"
            "QF1400 X40 PQ208 -3\r\nQF1400 X40 PQ208 -5\r\n");
  EXPECT_EQ(user.messageLines.front(), "Reading qmdevs.ptl");
  EXPECT_EQ(user.MessageLine(), "Ready");
  EXPECT_TRUE(user.boxes.empty());
}

// "kept" is no valid entry, so success here shows that the presence of the file is enough and its
// content isn't checked. The empty message record shows that the reading step was not entered.
TEST_F(BuildFamilyPackageFileTest, TrustsAnExistingDevfamWithoutReadingQmdevs) {
  dir.Write("sdir/DEVFAM.DAT", "kept\r\n");
  dir.Write("sdir/qmdevs.ptl", "DEV QF1100 X1 P1\r\nSPD 1\r\n");
  EXPECT_TRUE(BuildFamilyPackageFile());
  EXPECT_EQ(dir.Read("sdir/DEVFAM.DAT"), "kept\r\n");
  EXPECT_TRUE(user.messageLines.empty());
}

TEST_F(BuildFamilyPackageFileTest, MissingDeviceTableDirectory) {
  // Starts from a copy of the fixture's installation, so the device table directory is the one
  // thing that differs from the other tests.
  InstallationDirectories dirs = Installation();
  dirs.deviceTable = kLookupNotFound;
  SetInstallation(dirs);
  EXPECT_FALSE(BuildFamilyPackageFile());
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_EQ(user.boxes[0].text, "Unable to find file qmdevs.ptl in SDIR path.");
  EXPECT_EQ(user.boxes[0].title, "Initialization");
}

// An existing devfam.dat is taken as finished, so a failed run must not leave one: it would make
// the next call succeed with an empty list. The second half repeats the call with real data to
// prove that the first attempt doesn't block it.
TEST_F(BuildFamilyPackageFileTest, EmptyTableLeavesNoDevfamBehind) {
  dir.Write("sdir/qmdevs.ptl", "");
  user.SetMessageLine("Ready");
  EXPECT_FALSE(BuildFamilyPackageFile());
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_EQ(user.boxes[0].text, "There is no data in qmdevs.ptl: Length = 0");
  EXPECT_EQ(user.boxes[0].title, "Read Corvat Data");
  EXPECT_FALSE(Exist(dir / "sdir/devfam.dat"));
  EXPECT_EQ(user.MessageLine(), "Ready");
  // A later start tries again rather than trusting a half-made list.
  dir.Write("sdir/qmdevs.ptl", "DEV QF1100 X1 P1\r\nSPD 1\r\n");
  EXPECT_TRUE(BuildFamilyPackageFile());
  EXPECT_EQ(dir.Read("sdir/devfam.dat"), "QF1100 X1 P1 1\r\n");
}

// The fixture creates the sdir directory but puts no table in it, so the failure comes from
// opening the file and not from the directory lookup, and the box carries a different text.
TEST_F(BuildFamilyPackageFileTest, TableGoneFromItsDirectory) {
  EXPECT_FALSE(BuildFamilyPackageFile());
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_NE(user.boxes[0].text.find("File not found, Fopens opening "),
            std::string::npos)
      << user.boxes[0].text;
  EXPECT_FALSE(Exist(dir / "sdir/devfam.dat"));
}

TEST_F(BuildFamilyPackageFileTest, ReadOnlyDirectoryReportsAndWritesNothing) {
  dir.Write("sdir/qmdevs.ptl", "DEV QF1100 X1 P1\r\nSPD 1\r\n");
  // The table has to be written before this point, because the directory takes no new files
  // afterwards. Reading it still works, so the call gets as far as creating devfam.dat and fails
  // there.
  const ReadOnlyDir readOnly(dir / "sdir");
  if (!readOnly.Available())
    GTEST_SKIP() << "no read-only mount here";
  user.SetMessageLine("Ready");
  EXPECT_FALSE(BuildFamilyPackageFile());
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_NE(user.boxes[0].text.find("FCreate creating "), std::string::npos)
      << user.boxes[0].text;
  EXPECT_FALSE(Exist(dir / "sdir/devfam.dat"));
  EXPECT_EQ(user.MessageLine(), "Ready");
}

// --- partlist.kdv ------------------------------------------------------------

struct PartLineCase {
  const char* name;
  std::string line;
  // The expected return value. With the flag below it tells three outcomes apart: a part (true,
  // false), a line to skip (false, false) and a broken part line (false, true).
  bool isPart;
  bool malformed;
  // Compared when isPart is true and ignored otherwise, which is why the other cases leave it
  // empty.
  PartListLine parsed;
};
void PrintTo(const PartLineCase& c, std::ostream* os) {
  *os << c.name;
}

class PartListLines : public ::testing::TestWithParam<PartLineCase> {};

// The family is "QF" plus whatever follows "part"; the part is field 3 up to its first point; the
// package is what remains of field 2 after as many characters as the part has. For "part1400
// X40PQ208 X40.dev" the part X40 has 3 characters, which leaves PQ208.
TEST_P(PartListLines, SplitIntoFamilyPartAndPackage) {
  const PartLineCase& c = GetParam();
  PartListLine parsed;
  bool malformed = false;
  EXPECT_EQ(ParsePartListLine(c.line, parsed, malformed), c.isPart);
  EXPECT_EQ(malformed, c.malformed);
  if (c.isPart) {
    EXPECT_EQ(parsed.family, c.parsed.family);
    EXPECT_EQ(parsed.part, c.parsed.part);
    EXPECT_EQ(parsed.package, c.parsed.package);
  }
}

// The edge cases follow from cutting by length: field 2 "X1" is shorter than the part "X100", so
// the package is empty and the line still counts. A missing point in field 3 makes a line
// malformed, whereas a capital "Part" or a leading ";" makes it ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartListLines,
    ::testing::Values(
        PartLineCase{"three_fields",
                     "part1400 X40PQ208 X40.dev",
                     true,
                     false,
                     {"QF1400", "X40", "PQ208"}},
        PartLineCase{"blank_runs_and_further_fields",
                     "part1200   X12LPK84  X12L.dev.old  x",
                     true,
                     false,
                     {"QF1200", "X12L", "PK84"}},
        PartLineCase{"capital_Part_is_ignored",
                     "Part1400 X40PQ208 X40.dev",
                     false,
                     false,
                     {}},
        PartLineCase{"other_lines_are_ignored",
                     "; part1400 X40PQ208 X40.dev",
                     false,
                     false,
                     {}},
        PartLineCase{
            "field_3_without_point", "part1400 X40PQ208 X40", false, true, {}},
        PartLineCase{"only_the_keyword", "part", false, true, {}},
        PartLineCase{"field_2_shorter_than_the_part",
                     "part1100 X1 X100.dev",
                     true,
                     false,
                     {"QF1100", "X100", ""}},
        PartLineCase{"short_first_field",
                     "part X1P1 X1.d",
                     true,
                     false,
                     {"QF", "X1", "P1"}}),
    [](const ::testing::TestParamInfo<PartLineCase>& testInfo) {
      return testInfo.param.name;
    });

class LoadDeviceDataTest : public EntryTest {
protected:
  // The two QF1200 lines stand apart with a QF1400 line between them, so a loader that stopped at
  // the first other family would miss X12L. X99 must not turn up in a table, as its keyword has a
  // capital.
  void WritePartList() const {
    dir.Write("kdev/DATA/PARTLIST.KDV", "; vendor part list\r\n"
                                        "part1200 X12PK84 X12.dev\r\n"
                                        "Part1200 X99PK84 X99.dev\r\n"
                                        "part1400 X40PQ208 X40.dev\r\n"
                                        "part1200 X12LTQ100 X12L.dev\r\n");
  }
  // Flattens the table to "part|package|speed" so that a mismatch prints readably. The part list
  // has no speeds, so loaded rows end in a bar, as in "X12|PK84|".
  static std::vector<std::string> Table() {
    std::vector<std::string> rows;
    for (const PartEntry& e : PartTable())
      rows.push_back(e.part + "|" + e.package + "|" + e.speed);
    return rows;
  }
};

TEST_F(LoadDeviceDataTest, QF1200AFromKeltIniReadsTheQF1200Entries) {
  WritePartList();
  WriteKeltIni("QF1200A");
  // A different family from the one in KELT.INI: had the project status won, the table would hold
  // X40 instead.
  ProjectStatus(STATUS_FAMILY, "QF1400");
  user.SetMessageLine("Ready");
  user.messageLines.clear();
  ASSERT_TRUE(LoadDeviceData());
  EXPECT_EQ(Table(), (Lines{"X12|PK84|", "X12L|TQ100|"}));
  EXPECT_EQ(user.messageLines.front(),
            "Reading in Corvat device data for family: QF1200. Please wait...");
  EXPECT_EQ(user.MessageLine(), "Ready");
  EXPECT_FALSE(user.busy);
  EXPECT_TRUE(user.boxes.empty());
}

// An empty family_type counts as no choice, so the status value is used, and its lower case still
// matches the QF1400 line.
TEST_F(LoadDeviceDataTest, StatusFamilyWhenKeltIniHasNone) {
  WritePartList();
  WriteKeltIni("");
  ProjectStatus(STATUS_FAMILY, "qf1400");
  ASSERT_TRUE(LoadDeviceData());
  EXPECT_EQ(Table(), (Lines{"X40|PQ208|"}));
}

// A family without lines is a success, not an error, and leaves the earlier rows in place instead
// of emptying the table.
TEST_F(LoadDeviceDataTest, NoMatchingLineKeepsTheTable) {
  WritePartList();
  PartTable() = {{"OLD", "PK", "-1"}};
  ProjectStatus(STATUS_FAMILY, "QF1810");
  ASSERT_TRUE(LoadDeviceData());
  EXPECT_EQ(Table(), (Lines{"OLD|PK|-1"}));
}

// The good X40 line comes before the broken one, so the unchanged table shows that rows are not
// stored until the whole list has been read.
TEST_F(LoadDeviceDataTest, MalformedLineFailsAndKeepsTheTable) {
  dir.Write("kdev/DATA/partlist.kdv",
            "part1400 X40PQ208 X40.dev\r\npart1400 X41PQ208 X41\r\n");
  PartTable() = {{"OLD", "PK", ""}};
  ProjectStatus(STATUS_FAMILY, "QF1400");
  user.SetMessageLine("Ready");
  EXPECT_FALSE(LoadDeviceData());
  EXPECT_EQ(Table(), (Lines{"OLD|PK|"}));
  EXPECT_EQ(user.MessageLine(), "Ready");
  EXPECT_FALSE(user.busy);
}

// The directory exists but holds no list. The busy state must end on this early way out too.
TEST_F(LoadDeviceDataTest, MissingPartListShowsTheDosError) {
  ProjectStatus(STATUS_FAMILY, "QF1400");
  EXPECT_FALSE(LoadDeviceData());
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_NE(user.boxes[0].text.find(" for Corvat Device data load:Fopens"),
            std::string::npos)
      << user.boxes[0].text;
  EXPECT_FALSE(user.busy);
}

// Goes through ReloadPartTable instead of calling the loader. The fixture emptied the table
// beforehand, so the row can come from this reload alone.
TEST_F(LoadDeviceDataTest, InstalledAsThePartTableLoader) {
  WritePartList();
  ProjectStatus(STATUS_FAMILY, "QF1400");
  InstallDeviceDataLoader();
  ReloadPartTable();
  EXPECT_EQ(Table(), (Lines{"X40|PQ208|"}));
}

} // namespace
} // namespace kelt::test
