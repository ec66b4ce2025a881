// The family recorded in SKETCHER.INI library lines, and their rewrite.
#include "EntryFixture.h"

#include "core/FileLayer.h"
#include "entry/DeviceData.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

using Lines = std::vector<std::string>;

// One set of library lines without their line ends, and the family expected from them; an empty
// family means that none was found.
struct FamilyCase {
  const char* name;
  Lines lines;
  std::string family;
};
void PrintTo(const FamilyCase& c, std::ostream* os) {
  *os << c.name;
}

class FamilyFromLinesTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyFromLinesTest, FindsTheFamily) {
  EXPECT_EQ(FamilyFromLines(GetParam().lines), GetParam().family);
}

// A line counts when its directory has a folder starting with q and the name in parentheses is a
// listed family; otherwise the next line is tried. So builtin (qf1400) gives nothing, and qf1200a
// is passed over for qf1520. QF1200A is recognised by a qf1200 line together with a kmods line.
// There qf1200 must be in lower case, while KMODS may be in either, and a kmods behind a | is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, FamilyFromLinesTest,
    ::testing::Values(
        FamilyCase{"first_q_line_names_the_family",
                   {"DIR [p] c:\\work\\lib (lib)",
                    "DIR [rm] c:\\kdev\\unified\\qf1400 (qf1400)",
                    "DIR [rm] c:\\kdev\\unified\\qf1100 (qf1100)"},
                   "QF1400"},
        FamilyCase{"qf1200_then_kmods_is_QF1200A",
                   {"DIR [rm] c:\\kdev\\unified\\qf1200 (qf1200)",
                    "DIR [rm] c:\\kdev\\unified\\kmods (KMODS)"},
                   "QF1200A"},
        FamilyCase{"upper_case_QF1200_with_kmods_stays_QF1200",
                   {"DIR [rm] C:\\KDEV\\UNIFIED\\QF1200 (QF1200)",
                    "DIR [rm] C:\\KDEV\\UNIFIED\\KMODS (kmods)"},
                   "QF1200"},
        FamilyCase{"kmods_in_a_comment_does_not_count",
                   {"DIR [rm] c:\\kdev\\unified\\qf1200 (qf1200)", "| (kmods)"},
                   "QF1200"},
        FamilyCase{"qf1200a_is_not_a_listed_name_next_line_tried",
                   {"DIR [rm] c:\\kdev\\unified\\qf1200a (qf1200a)",
                    "DIR [rm] c:\\kdev\\unified\\qf1520 (qf1520)"},
                   "QF1520"},
        FamilyCase{"comment_lines_are_skipped",
                   {"| DIR [rm] c:\\kdev\\unified\\qf1100 (qf1100)",
                    "DIR [rm] c:\\kdev\\unified\\qf1700 (qf1700)"},
                   "QF1700"},
        FamilyCase{"native_separator",
                   {"DIR [rm] /opt/kdev/unified/QF1810 (qf1810)"},
                   "QF1810"},
        FamilyCase{"parentheses_out_of_order_or_empty",
                   {"DIR [rm] c:\\qx) (qf1100", "DIR [rm] c:\\q ()",
                    "DIR [rm] c:\\q (qf1520)"},
                   "QF1520"},
        FamilyCase{"no_line_with_a_q_directory",
                   {"DIR [rm] c:\\kdev\\unified\\builtin (qf1400)", "", "|"},
                   ""}),
    [](const ::testing::TestParamInfo<FamilyCase>& testInfo) {
      // GoogleTest accepts letters, digits and underscores in these names and needs each to be
      // unique within the suite.
      return testInfo.param.name;
    });

class SketcherFileTest : public EntryTest {
protected:
  // Expected paths are built from the installation set by the fixture, so the tests hold wherever
  // its scratch directory lies.
  std::string Unified(const std::string& name) const {
    return Installation().kdevLibrary + "/" + name;
  }
  std::string Epld(const std::string& name) const {
    return Installation().kdevepldLibrary + "/" + name;
  }
};

// The lower-case file name, the leading comment and the blanks after the closing parenthesis must
// not get in the way, and qf1100 is stored in its listed spelling, QF1100.
TEST_F(SketcherFileTest, FamilyStoredInTheStatusTable) {
  dir.Write("project/sketcher.ini",
            "| editor settings\r\nDIR [rm] /k/qf1100 (qf1100)   \r\n");
  EXPECT_TRUE(FamilyFromSketcherLines(project));
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1100");
}

// Two different failures: a missing file is reported in a box, and a readable file without a
// family just gives false. Neither touches the family stored before.
TEST_F(SketcherFileTest, NoFamilyOrNoFile) {
  ProjectStatus(STATUS_FAMILY, "QF1400");
  EXPECT_FALSE(FamilyFromSketcherLines(project));
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_NE(user.boxes[0].text.find("opening for reading: "),
            std::string::npos);
  dir.Write("project/SKETCHER.INI", "DIR [p] /work/lib (lib)\r\n");
  EXPECT_FALSE(FamilyFromSketcherLines(project));
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1400");
}

// Each library entry is a folder, a blank and the name in parentheses, in the order in which the
// lines must appear in the file.
struct LibraryCase {
  const char* family;
  Lines libraries; // relative to the library directory; "E:" marks KDEVEPLD
};
void PrintTo(const LibraryCase& c, std::ostream* os) {
  *os << c.family;
}

class WriteFamilyLibrariesTest
    : public SketcherFileTest,
      public ::testing::WithParamInterface<LibraryCase> {};

// The kept head, the family's library lines, and the same family read back.
TEST_P(WriteFamilyLibrariesTest, RewritesTheLibraryLinesAndReadsBack) {
  // Holds one line of each sort: settings with blanks at the end, which get trimmed, the [p] line
  // that closes the kept head, and an old [rm] line that must disappear.
  dir.Write("project/SKETCHER.INI",
            "| settings\r\nGRID 10   \r\n"
            "DIR [p] /work/lib (lib)\r\n"
            "DIR [rm] /old/unified/qf1100 (qf1100)\r\n");
  ASSERT_TRUE(WriteFamilyLibraries(project, GetParam().family));
  std::string expected = "| settings\r\nGRID 10\r\nDIR [p] /work/lib (lib)\r\n";
  for (const std::string& lib : GetParam().libraries) {
    // For "E:qf1810 (qf1810)" the mark is cut off, the folder is qf1810, and the line becomes DIR
    // [rm], the KDEVEPLD directory, /qf1810 (qf1810). Without the mark the folder is put under the
    // KDEV library.
    const bool epld = lib.rfind("E:", 0) == 0;
    const std::string name = epld ? lib.substr(2) : lib;
    const std::string folder = name.substr(0, name.find(' '));
    expected += "DIR [rm] " + (epld ? Epld(folder) : Unified(folder)) +
                name.substr(name.find(' ')) + "\r\n";
  }
  EXPECT_EQ(dir.Read("project/SKETCHER.INI"), expected);
  EXPECT_TRUE(user.boxes.empty());
  // Clears the stored family first, so the value compared below can come only from the rewritten
  // file.
  ProjectStatus(STATUS_FAMILY, STATUS_RESET);
  ASSERT_TRUE(FamilyFromSketcherLines(project));
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), GetParam().family);
}

// QF1200 and QF1200A share the folder qf1200 and differ just in the kmods line, so reading the
// family back depends on that line being written. QF1810 takes both of its libraries from the
// KDEVEPLD directory and has no vprims line.
INSTANTIATE_TEST_SUITE_P(
    Families, WriteFamilyLibrariesTest,
    ::testing::Values(
        LibraryCase{
            "QF1100",
            {"qf1100 (qf1100)", "builtin (builtin)", "vprims (vprims)"}},
        LibraryCase{
            "QF1200",
            {"qf1200 (qf1200)", "builtin (builtin)", "vprims (vprims)"}},
        LibraryCase{
            "QF1700",
            {"qf1700 (qf1700)", "builtin (builtin)", "vprims (vprims)"}},
        LibraryCase{"QF1200A",
                    {"qf1200 (qf1200)", "kmods (kmods)", "builtin (builtin)",
                     "vprims (vprims)"}},
        LibraryCase{"QF1400",
                    {"qf1400 (qf1400)", "kmods (kmods)", "builtin (builtin)",
                     "vprims (vprims)"}},
        LibraryCase{"QF1520",
                    {"qf1520 (qf1520)", "kmods (kmods)", "builtin (builtin)",
                     "vprims (vprims)"}},
        LibraryCase{"QF1810", {"E:qf1810 (qf1810)", "E:builtin (builtin)"}}),
    [](const ::testing::TestParamInfo<LibraryCase>& testInfo) {
      return std::string(testInfo.param.family);
    });

// The folder exists as QF1400 while the family is asked for as qf1400: the path takes the spelling
// on disk, and the name in parentheses stays as given.
TEST_F(SketcherFileTest, LibraryFoldersKeepTheirSpellingOnDisk) {
  const std::string upper = dir.MakeDir("kdev/unified/QF1400");
  EXPECT_EQ(
      VendorLibraryLines("qf1400", Installation().kdevLibrary, "").front(),
      "DIR [rm] " + upper + " (qf1400)");
}

// Three lines look like the end of the head but are not: one is a comment, DIR[p] has no blank
// after DIR, and LIBDIR is another word. The line dir [rmP] does end it, since case is ignored and
// the p may stand among other flags. That line is itself kept and what follows is dropped. The 400
// characters in front show that long lines are not cut.
TEST_F(SketcherFileTest, HeadEndsAtTheFirstDirLineWithAPFlag) {
  const std::string longLine(400, 'x');
  dir.Write("project/SKETCHER.INI", longLine + "\r\n"
                                               "| dir [p] commented out\r\n"
                                               "DIR[p] /no/token\r\n"
                                               "LIBDIR [p] /not/dir\r\n"
                                               "dir [rmP] /work/lib (lib)\r\n"
                                               "dropped\r\n");
  ASSERT_TRUE(WriteFamilyLibraries(project, "QF1100"));
  const std::string text = dir.Read("project/SKETCHER.INI");
  // rfind with position 0 can match at the start alone, so this is a test for the beginning of the
  // text; the folder that follows is left open.
  EXPECT_EQ(
      text.rfind(
          longLine +
              "\r\n| dir [p] commented out\r\nDIR[p] /no/token\r\n"
              "LIBDIR [p] /not/dir\r\ndir [rmP] /work/lib (lib)\r\nDIR [rm] ",
          0),
      0U)
      << text;
  EXPECT_EQ(text.find("dropped"), std::string::npos);
}

// The flag [r] contains no p, so no line ends the head and the library lines go after the last
// one. LAST is given the line end it lacked.
TEST_F(SketcherFileTest, WithoutAPFlagLineEverythingIsKept) {
  dir.Write("project/SKETCHER.INI", "GRID 10\r\nDIR [r] /a (a)\r\nLAST");
  ASSERT_TRUE(WriteFamilyLibraries(project, "QF1700"));
  EXPECT_EQ(dir.Read("project/SKETCHER.INI")
                .rfind("GRID 10\r\nDIR [r] /a (a)\r\nLAST\r\n"
                       "DIR [rm] " +
                           Unified("qf1700"),
                       0),
            0U);
}

// An empty family, an unknown one, and QF1810 without its library directory are refused by the
// return value alone, with no box.
TEST_F(SketcherFileTest, RefusedRewritesLeaveTheFileAlone) {
  const std::string original = "DIR [p] /work/lib (lib)\r\n";
  dir.Write("project/SKETCHER.INI", original);
  EXPECT_FALSE(WriteFamilyLibraries(project, ""));
  EXPECT_FALSE(WriteFamilyLibraries(project, "QF9999"));
  InstallationDirectories dirs = Installation();
  dirs.kdevepldLibrary.clear();
  SetInstallation(dirs);
  EXPECT_FALSE(WriteFamilyLibraries(project, "QF1810"));
  EXPECT_EQ(dir.Read("project/SKETCHER.INI"), original);
  EXPECT_TRUE(user.boxes.empty());
}

// The old lines are read before the new file is created, so a failure at creation leaves the
// original complete instead of cut short.
TEST_F(SketcherFileTest, ReadOnlyProjectKeepsTheOldFileWhole) {
  const std::string original = "GRID 10\r\nDIR [p] /work/lib (lib)\r\n";
  dir.Write("project/SKETCHER.INI", original);
  const ReadOnlyDir readOnly(project);
  if (!readOnly.Available())
    GTEST_SKIP() << "no read-only mount here";
  EXPECT_FALSE(WriteFamilyLibraries(project, "QF1400"));
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_NE(user.boxes[0].text.find("Creating prior to writing array data: "),
            std::string::npos);
  EXPECT_EQ(dir.Read("project/SKETCHER.INI"), original);
}

} // namespace
} // namespace kelt::test
