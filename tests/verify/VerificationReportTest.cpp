// The whole start-up check sequence on a generated demo installation: the
// report of a complete installation line by line, and what each missing
// piece changes in it and in the two facts handed to start-up.
#include "VerificationFixture.h"

#include "project/ProjectStatus.h"
#include "tools/demo/DemoInstallation.h"
#include "verify/Verification.h"
#include "verify/VerificationLines.h"

#include <filesystem>
#include <functional>
#include <ostream>

namespace kelt::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string B = "      ";
const char* const kPrograms[] = {"planix", "scriba",  "simora", "wavel",
                                 "qbuild", "wir2qdl", "kdesk"};

class ReportTest : public VerificationTest {
protected:
  ReportTest() {
    for (const char* program : kPrograms) {
      WriteProgram(std::string("bin/") + program);
    }
    layout = demo::LayoutFor(dir / "demo", dir / "bin");
    std::string error;
    // EXPECT is used because the ASSERT macros return from the function and so cannot be used in a
    // constructor.
    EXPECT_TRUE(demo::WriteDemoInstallation(layout, error)) << error;
    for (const auto& [name, value] : demo::DemoEnvironment(layout, {})) {
      SetEnv(name, value);
    }
  }

  static std::string Upper(std::string text) {
    for (char& c : text) {
      // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
      // behaviour is undefined.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
  }

  // Built from the layout on each call, so a case can edit its own copy. The report shows paths in
  // upper case although the files on disk keep their own spelling.
  Lines CompleteReport() const {
    // The comparison is exact, so trailing blanks count: most result lines end in one, but those
    // that end in a path do not. PATH is expected on a single line, which holds only while it is
    // at most 70 characters long.
    return {"  ORVANE ENVIRONMENT:",
            "   " + std::string(26, '\xAF'),
            B + "SDIR = " + Upper(layout.sdir),
            B + "PATH = " + Upper(layout.standinBin),
            B + "QMDEVS.PTL IN SDIR PATH WAS FOUND : " + Upper(layout.sdir),
            B + "KDEV = " + Upper(layout.kdev),
            B + "KDEVEPLD = " + Upper(layout.kdevepld),
            B + "ZPF.PRO IN KDEV PATH FOUND : " + Upper(layout.kdev) + "/DATA",
            B + "SKETCHER.INI FILE FOUND ",
            B + "QMDEVS.PTL WAS SUCCESSFULLY READ: " + Upper(layout.sdir) +
                "/QMDEVS.PTL",
            B + "PROJECT VERIFICATION OK ",
            B + "PLANIX.EXE WAS FOUND ",
            B + "SCRIBA.EXE WAS FOUND ",
            B + "SIMORA.EXE WAS FOUND ",
            B + "WAVEL.EXE WAS FOUND ",
            "",
            "  FPGA DESIGN ENVIRONMENT:",
            "  " + std::string(27, '\xAF'),
            B + "QBUILD.EXE WAS FOUND ",
            B + "WIR2QDL.EXE WAS FOUND ",
            B + "KDESK.EXE WAS FOUND "};
  }

  demo::DemoLayout layout;
};

TEST_F(ReportTest, CompleteInstallationGivesACleanReport) {
  const StartupFacts facts = RunVerificationChecks();
  EXPECT_EQ(ReportLinesNow(), CompleteReport());
  EXPECT_FALSE(facts.suiteHasError);
  EXPECT_TRUE(facts.vendorToolFound);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
  EXPECT_TRUE(launcher.starts.empty());
  // What the checks prepared: device list, profile, current design.
  EXPECT_TRUE(fs::exists(layout.sdir + "/devfam.dat"));
  // The installer deletes the project's ZPF.PRO, so finding the template's bytes here shows that
  // the checks copied it.
  EXPECT_EQ(ReadBytes(layout.project + "/ZPF.PRO"), demo::ZpfProTemplateText());
  EXPECT_EQ(ProjectStatus(STATUS_PROJECT), layout.project);
  // This value and the two below match the family, design name and part in the generated KELT.INI.
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1400");
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "COUNTER.1");
  EXPECT_EQ(ProjectStatus(STATUS_PART), "Q1408PQ160-5");
  // The pointer is back to busy for the rest of start-up.
  ASSERT_FALSE(user.busyChanges.empty());
  EXPECT_TRUE(user.busyChanges.back());
}

// Declared early because the two types need each other: a case takes the fixture by reference, and
// the fixture derives from an interface templated on the case.
class MissingPieceTest;

struct MissingCase {
  // Also becomes the test name, so names must still differ once punctuation and blanks have turned
  // into underscores.
  std::string name;
  // Runs after the complete installation is in place and before the checks.
  std::function<void(MissingPieceTest&, const demo::DemoLayout&)> breakIt;
  std::function<void(Lines&)> expect; // edits the complete report
  bool suiteHasError;
  bool vendorToolFound;
};
// GoogleTest finds this by argument-dependent lookup; otherwise it would print a failing case as
// raw bytes.
void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.name;
}

// Gives access to the fixture's protected helpers from the case table.
class MissingPieceTest : public ReportTest,
                         public ::testing::WithParamInterface<MissingCase> {
public:
  void Unset(const std::string& name) { SetEnv(name, std::nullopt); }
};

// The whole report is compared, so a line that changes without being listed in the case fails the
// test too.
TEST_P(MissingPieceTest, ChangesOnlyItsLines) {
  const MissingCase& c = GetParam();
  c.breakIt(*this, layout);
  const StartupFacts facts = RunVerificationChecks();
  Lines expected = CompleteReport();
  c.expect(expected);
  EXPECT_EQ(ReportLinesNow(), expected);
  EXPECT_EQ(facts.suiteHasError, c.suiteHasError);
  EXPECT_EQ(facts.vendorToolFound, c.vendorToolFound);
}

void Remove(const std::string& path) {
  // Handles single files and whole trees alike. A path that does not exist is no error, so a
  // misspelt one shows up only as a report mismatch.
  fs::remove_all(path);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, MissingPieceTest,
    ::testing::Values(
        MissingCase{"SDIR unset",
                    [](MissingPieceTest& fixture, const demo::DemoLayout&) {
                      fixture.Unset("SDIR");
                    },
                    [](Lines& l) {
                      l[2] =
                          B + "ERROR: SDIR ENVIRONMENT VARIABLE WAS NOT FOUND ";
                      l[4] =
                          B + "ERROR: QMDEVS.PTL IN SDIR PATH WAS NOT FOUND ";
                      l[8] = B + "ERROR: SKETCHER.INI FILE NOT FOUND ";
                      l[9] = B + "ERROR: QMDEVS.PTL WAS NOT SUCCESSFULLY READ";
                      l[10] = B + "ERROR: PROJECT VERIFICATION FAILED ";
                    },
                    true, true},
        MissingCase{"qmdevs.ptl missing",
                    [](MissingPieceTest&, const demo::DemoLayout& d) {
                      Remove(d.sdir + "/qmdevs.ptl");
                    },
                    [](Lines& l) {
                      l[4] =
                          B + "ERROR: QMDEVS.PTL IN SDIR PATH WAS NOT FOUND ";
                      l[9] = B + "ERROR: QMDEVS.PTL WAS NOT SUCCESSFULLY READ";
                    },
                    true, true},
        // Without the vendor libraries no vendor profile can be copied.
        MissingCase{"KDEV without unified",
                    [](MissingPieceTest&, const demo::DemoLayout& d) {
                      Remove(d.kdev + "/unified");
                    },
                    [](Lines& l) {
                      l[5] = B + "ERROR: KDEV ENVIRONMENT VARIABLE OR "
                                 "\\UNIFIED WAS NOT FOUND ";
                      // The case leaves data/zpf.pro on disk, yet the profile line is expected to
                      // fail along with the KDEV line.
                      l[7] = B + "ERROR: ZPF.PRO IN KDEV PATH NOT FOUND ";
                      l[10] = B + "ERROR: PROJECT VERIFICATION FAILED ";
                    },
                    true, true},
        MissingCase{"KDEVEPLD unset is no error",
                    [](MissingPieceTest& fixture, const demo::DemoLayout&) {
                      fixture.Unset("KDEVEPLD");
                    },
                    [](Lines& l) {
                      l[6] =
                          B + "KDEVEPLD ENVIRONMENT VARIABLE  WAS NOT FOUND ";
                    },
                    false, true},
        MissingCase{"vendor zpf.pro missing fails the project",
                    [](MissingPieceTest&, const demo::DemoLayout& d) {
                      Remove(d.kdev + "/data/zpf.pro");
                    },
                    [](Lines& l) {
                      l[7] = B + "ERROR: ZPF.PRO IN KDEV PATH NOT FOUND ";
                      // The project starts without its own profile, so a missing vendor copy fails
                      // the project as well.
                      l[10] = B + "ERROR: PROJECT VERIFICATION FAILED ";
                    },
                    true, true},
        MissingCase{
            "suite SKETCHER.INI missing",
            [](MissingPieceTest&, const demo::DemoLayout& d) {
              Remove(d.sdir + "/SKETCHER.INI");
            },
            [](Lines& l) { l[8] = B + "ERROR: SKETCHER.INI FILE NOT FOUND "; },
            true, true},
        MissingCase{
            "simulator missing from PATH",
            [](MissingPieceTest&, const demo::DemoLayout& d) {
              Remove(d.standinBin + "/simora");
            },
            [](Lines& l) { l[13] = B + "ERROR: SIMORA.EXE WAS NOT FOUND "; },
            true, true},
        MissingCase{"two vendor tools missing are warnings",
                    [](MissingPieceTest&, const demo::DemoLayout& d) {
                      Remove(d.standinBin + "/qbuild");
                      Remove(d.standinBin + "/kdesk");
                    },
                    [](Lines& l) {
                      // wir2qdl is still there, and one vendor tool is enough to keep
                      // vendorToolFound true.
                      l[18] = B + "WARNING: QBUILD.EXE WAS NOT FOUND ";
                      l[20] = B + "WARNING: KDESK.EXE WAS NOT FOUND ";
                    },
                    false, true},
        MissingCase{"no vendor tool at all",
                    [](MissingPieceTest&, const demo::DemoLayout& d) {
                      Remove(d.standinBin + "/qbuild");
                      Remove(d.standinBin + "/wir2qdl");
                      Remove(d.standinBin + "/kdesk");
                    },
                    [](Lines& l) {
                      l[18] = B + "WARNING: QBUILD.EXE WAS NOT FOUND ";
                      l[19] = B + "WARNING: WIR2QDL.EXE WAS NOT FOUND ";
                      l[20] = B + "WARNING: KDESK.EXE WAS NOT FOUND ";
                    },
                    false, false}),
    [](const ::testing::TestParamInfo<MissingCase>& testInfo) {
      std::string name;
      for (char c : testInfo.param.name) {
        // GoogleTest accepts only letters, digits and underscores here: "qmdevs.ptl missing"
        // becomes "qmdevs_ptl_missing".
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

class UnsetVariableTest : public ReportTest {};

TEST_F(UnsetVariableTest, WithoutSdirTheProjectManagerIsOfferedOnce) {
  SetEnv("SDIR", std::nullopt);
  RunVerificationChecks();
  // Comparing with a one-element list also proves that nothing was started a second time.
  EXPECT_EQ(StartedTexts(), std::vector<std::string>{"planix"});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Unable to find file qmdevs.ptl in SDIR path.",
                            "PROJECT.LST file was not found."}));
}

TEST_F(UnsetVariableTest, LongPathIsWrappedAfterSeventyCharacters) {
  // The 80 extra characters push the value past the limit however short the test directory is.
  const std::string path = layout.standinBin + ":" + std::string(80, 'x');
  SetEnv("PATH", path);
  RunVerificationChecks();
  const Lines lines = ReportLinesNow();
  const std::string upper = Upper(path);
  ASSERT_GT(lines.size(), 5U);
  EXPECT_EQ(lines[3], B + "PATH = " + upper.substr(0, 70));
  // The 70 characters count the value without its label. The rest goes on one indented line, which
  // moves the QMDEVS.PTL line from index 4 to 5.
  EXPECT_EQ(lines[4], std::string(11, ' ') + upper.substr(70));
  EXPECT_EQ(lines[5],
            B + "QMDEVS.PTL IN SDIR PATH WAS FOUND : " + Upper(layout.sdir));
}

TEST_F(UnsetVariableTest, EmptyPathFindsNoTool) {
  // The variable is set, but a lone separator names no directory, and the report is expected to
  // treat it as missing.
  SetEnv("PATH", ";");
  const StartupFacts facts = RunVerificationChecks();
  const Lines lines = ReportLinesNow();
  ASSERT_EQ(lines.size(), 21U);
  EXPECT_EQ(lines[3], B + "ERROR: PATH ENVIRONMENT VARIABLE WAS NOT FOUND ");
  EXPECT_EQ(lines[11], B + "ERROR: PLANIX.EXE WAS NOT FOUND ");
  EXPECT_TRUE(facts.suiteHasError);
  EXPECT_FALSE(facts.vendorToolFound);
}

} // namespace
} // namespace kelt::test
