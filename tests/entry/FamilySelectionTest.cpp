// The vendor library check, the Select Family rules, the design-entry family
// change and the Family line of ZPF.PRO.
#include "EntryFixture.h"
#include "tests/support/JournalingLauncher.h"

#include "core/FileLayer.h"
#include "entry/FamilySelection.h"
#include "entry/VendorLibraryCheck.h"
#include "project/ProjectIni.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt::test {
namespace {

// --- VendorLibraryCheck
// --------------------------------------------------------

struct CheckCase {
  const char* name;
  // nullopt leaves the variable unset, which is distinct from set but empty; the rows expect the
  // same message for both.
  std::optional<std::string> kdev;
  bool libraryFound;
  std::string box; // "" when the check passes
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class VendorLibraryCheckTest : public EntryTest,
                               public ::testing::WithParamInterface<CheckCase> {
};

TEST_P(VendorLibraryCheckTest, ShowsItsMessageOrPasses) {
  const CheckCase& c = GetParam();
  const ScopedEnv kdev("KDEV", c.kdev);
  // Edits a copy and installs it whole, so a row without a library differs from the fixture's
  // installation in that one directory.
  InstallationDirectories dirs = Installation();
  if (!c.libraryFound)
    dirs.kdevLibrary.clear();
  SetInstallation(dirs);
  // An empty box text also stands for the expected return value: the check returns true exactly
  // when it shows nothing.
  EXPECT_EQ(VendorLibraryCheck(), c.box.empty());
  if (c.box.empty()) {
    EXPECT_TRUE(user.boxes.empty());
    return;
  }
  // ASSERT ends the test here on a wrong count, before boxes[0] could be read from an empty
  // vector.
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_EQ(user.boxes[0].text, c.box);
  EXPECT_EQ(user.boxes[0].icon, Icon::Information);
  EXPECT_EQ(user.boxes[0].buttons, Buttons::Ok);
  EXPECT_EQ(user.boxes[0].title, kDefaultTitle);
}

const std::string kNotSet = "Corvat Environment variable, $KDEV is not set.";
// The text is compared whole, so the \n\r between the sentences must stay in that order, unlike
// the \r\n used in the project files.
const std::string kNoLibraries =
    "Unable to locate Corvat Libraries using $KDEV\\unified\n\r"
    "Please use Librix Library Manager to add Corvat libraries.";

// The rows fix the order of the two steps. With KDEV unset or empty the first message appears even
// though a library was found. A value of three blanks is not trimmed to empty, so it gets past
// that step and fails on the missing library instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, VendorLibraryCheckTest,
    ::testing::Values(CheckCase{"kdev_unset", std::nullopt, true, kNotSet},
                      CheckCase{"kdev_empty", "", true, kNotSet},
                      // Set after start-up found nothing: still no libraries.
                      CheckCase{"kdev_set_but_no_library_found", "/opt/kdev",
                                false, kNoLibraries},
                      CheckCase{"kdev_of_blanks_passes_step_one", "   ", false,
                                kNoLibraries},
                      CheckCase{"kdev_and_library", "/opt/kdev", true, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& testInfo) {
      return testInfo.param.name;
    });

// --- the dialog's opening rule
// ---------------------------------------------------

struct OpenCase {
  const char* name;
  std::string status;
  std::string familyType;
  std::optional<std::string> kdevepld;
  // Zero-based position in the dialog's family list: QF1100 is 0, QF1200A 2, QF1400 3, QF1520 4,
  // QF1700 5 and QF1810 6.
  int selected;
  bool epldEnabled;
};
void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenFamilyDialogTest : public EntryTest,
                             public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFamilyDialogTest, SelectsByTheOpeningRule) {
  const OpenCase& c = GetParam();
  const ScopedEnv epld("KDEVEPLD", c.kdevepld);
  WriteKeltIni(c.familyType);
  // An empty status is not written at all, which gives the case of a project that has no family
  // yet.
  if (!c.status.empty())
    ProjectStatus(STATUS_FAMILY, c.status);
  const FamilyDialogState state = OpenFamilyDialog();
  EXPECT_EQ(state.selected, c.selected);
  EXPECT_EQ(state.epldEnabled, c.epldEnabled);
  EXPECT_EQ(user.beeps, 1);
}

// A status of QF1200, in either case, hands the choice to the family type in KELT.INI: QF1200A
// there selects 2 and QF1700 selects 5. Another status is looked up by exact spelling and beats
// KELT.INI, so QF1520 gives 4 while qf1520 is not found. When nothing matches, the selection stays
// at 3, QF1400. An unset or empty KDEVEPLD turns off the QF1810 option but does not move a
// selection already on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFamilyDialogTest,
    ::testing::Values(
        OpenCase{"QF1200_status_opens_with_KELT_INI_QF1200A", "QF1200",
                 "QF1200A", "/e", 2, true},
        OpenCase{"lower_qf1200_status_also_reads_KELT_INI", "qf1200", "QF1700",
                 "/e", 5, true},
        OpenCase{"QF1200_status_with_no_family_type_keeps_QF1400", "QF1200", "",
                 "/e", 3, true},
        OpenCase{"other_status_wins_over_KELT_INI", "QF1520", "QF1100", "/e", 4,
                 true},
        OpenCase{"names_match_in_the_same_case_only", "qf1520", "", "/e", 3,
                 true},
        OpenCase{"no_family_yet_selects_QF1400", "", "", "/e", 3, true},
        OpenCase{"KDEVEPLD_unset_disables_QF1810", "QF1810", "", std::nullopt,
                 6, false},
        OpenCase{"KDEVEPLD_empty_disables_QF1810", "QF1100", "", "", 0, false}),
    [](const ::testing::TestParamInfo<OpenCase>& testInfo) {
      return testInfo.param.name;
    });

// --- SelectFamily and the family change
// ------------------------------------------

class FamilyTest : public EntryTest {
protected:
  void SetUp() override {
    EntryTest::SetUp();
    // Stands in for the user at the dialog. The state is recorded before the choice is applied, so
    // shown holds what the dialog opened with and not what was picked.
    SetFamilyDialogRunner([this](FamilyDialogState& state) {
      ++dialogs;
      shown.push_back(state);
      if (choice.empty())
        return false; // Cancel
      SelectFamilyOption(state, choice);
      return true;
    });
  }
  void TearDown() override {
    // The runner captures this, so it has to be removed before the fixture is destroyed, or a
    // later dialog would call into a dead object.
    SetFamilyDialogRunner({});
    EntryTest::TearDown();
  }
  std::string FamilyType() const {
    return ReadIni(kSettingsSection, "family_type", "", 100, ProjectIniPath());
  }

  // Set by member initialisers, so both variables are in place before SetUp runs. KDEV lets the
  // library check pass; a test that needs it to fail declares its own ScopedEnv.
  ScopedEnv kdev{"KDEV", std::string("/opt/kdev")};
  ScopedEnv epld{"KDEVEPLD", std::string("/opt/epld")};
  JournalingLauncher launcher;

  std::vector<std::string> Started() const {
    std::vector<std::string> texts;
    for (const LaunchRecord& start : launcher.starts)
      texts.push_back(start.text);
    return texts;
  }
  std::string choice; // what the user picks; "" cancels
  int dialogs = 0;
  std::vector<FamilyDialogState> shown;
};

TEST_F(FamilyTest, SelectFamilyReturnsTheChosenOrTheUnchangedFamily) {
  ProjectStatus(STATUS_FAMILY, "QF1100");
  choice = "QF1700";
  EXPECT_EQ(SelectFamily(), "QF1700");
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1700");
  // With no choice the runner cancels, and SelectFamily then returns the stored family. The second
  // dialog opens at 5 because the first one stored QF1700.
  choice.clear();
  EXPECT_EQ(SelectFamily(), "QF1700");
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(shown[1].selected, 5);
}

TEST_F(FamilyTest, FailedLibraryCheckShowsNoDialog) {
  const ScopedEnv noKdev("KDEV", std::nullopt);
  ProjectStatus(STATUS_FAMILY, "QF1100");
  choice = "QF1400";
  // A failed check returns an empty string, which tells it apart from a cancel, where the current
  // family comes back.
  EXPECT_EQ(SelectFamily(), "");
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1100");
}

class FamilyChangeTest : public FamilyTest {
protected:
  void SetUp() override {
    FamilyTest::SetUp();
    WriteKeltIni("QF1400");
    ProjectStatus(STATUS_FAMILY, "QF1400");
    // Part and device start non-empty so that a test can see whether the family change cleared
    // them.
    ProjectStatus(STATUS_PART, "X40");
    ProjectStatus(STATUS_DEVICE, "X40PQ208");
    // Written in lower case although the product's messages say ZPF.PRO; the tests rely on the
    // file being found whatever the case of its name.
    dir.Write("project/zpf.pro", kZpf);
  }
  bool Change() {
    return ChangeFamily(
        [this](const std::string& family) { labels.push_back(family); });
  }
  // Valid only while the test has kept the values from SetUp. An empty labels vector proves that
  // the callback was not run either.
  void ExpectNothingChanged() const {
    EXPECT_EQ(FamilyType(), "QF1400");
    EXPECT_EQ(ProjectStatus(STATUS_PART), "X40");
    EXPECT_EQ(ProjectStatus(STATUS_DEVICE), "X40PQ208");
    EXPECT_EQ(dir.Read("project/zpf.pro"), kZpf);
    EXPECT_TRUE(labels.empty());
  }

  // Made to show two effects of a rewrite: the word Family occurs in a comment ahead of the real
  // Family line, and the Speed line ends in blanks, which are gone after the file is written.
  const std::string kZpf = "; Family of the project below\r\nPart X40PQ208\r\n"
                           "Family QF1400\r\nSpeed -3   \r\nOptions HTR\r\n";
  std::vector<std::string> labels;
};

TEST_F(FamilyChangeTest, NewFamilyGoesEverywhere) {
  choice = "QF1520";
  EXPECT_TRUE(Change());
  EXPECT_EQ(Started(), (std::vector<std::string>{"quvex.exe"}));
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  EXPECT_EQ(launcher.exitWaits.size(), 1U);
  EXPECT_EQ(FamilyType(), "QF1520");
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1520");
  // The old part and device belong to the previous family, so a successful change leaves both
  // empty.
  EXPECT_EQ(ProjectStatus(STATUS_PART), "");
  EXPECT_EQ(ProjectStatus(STATUS_DEVICE), "");
  // The first line mentioning "Family" is the one replaced, comment or not.
  EXPECT_EQ(dir.Read("project/zpf.pro"),
            "Family QF1520\r\nPart X40PQ208\r\nFamily QF1400\r\nSpeed "
            "-3\r\nOptions HTR\r\n");
  EXPECT_EQ(labels, (std::vector<std::string>{"QF1520"}));
  EXPECT_FALSE(user.busy);
  EXPECT_TRUE(user.boxes.empty());
}

// Both ways end with SelectFamily returning QF1400, the family already set, so the translator is
// not started and the callback is not called.
TEST_F(FamilyChangeTest, CancelOrTheSameFamilyChangesNothing) {
  EXPECT_FALSE(Change()); // cancelled
  choice = "QF1400";
  EXPECT_FALSE(Change());
  EXPECT_EQ(dialogs, 2);
  EXPECT_TRUE(launcher.starts.empty());
  ExpectNothingChanged();
}

// The status says QF1200 while KELT.INI says QF1200A, and the dialog opens on the latter (2).
// After a cancel the shorter name must not count as a new family, or it would overwrite QF1200A in
// KELT.INI.
TEST_F(FamilyChangeTest, CancelOfAQF1200AProjectReadAsQF1200KeepsIt) {
  WriteKeltIni("QF1200A");
  ProjectStatus(STATUS_FAMILY, "QF1200");
  EXPECT_FALSE(Change());
  EXPECT_EQ(shown.at(0).selected, 2);
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_EQ(FamilyType(), "QF1200A");
}

// Unlike a cancel, this path does start the translator, yet Change returns false and the stored
// values stay as they were.
TEST_F(FamilyChangeTest, FailedLibraryCheckRunsTheTranslatorOnly) {
  const ScopedEnv noKdev("KDEV", std::nullopt);
  choice = "QF1520";
  EXPECT_FALSE(Change());
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(Started(), (std::vector<std::string>{"quvex.exe"}));
  ExpectNothingChanged();
}

// The family is already stored when the file step fails, and that is not rolled back: Change still
// returns true. Two boxes follow, first the file error from ModifyZPFPROFILE, then the general one
// with the Stop icon.
TEST_F(FamilyChangeTest, MissingZpfProKeepsTheNewFamilyAndReports) {
  std::filesystem::remove(dir / "project/zpf.pro");
  choice = "QF1100";
  EXPECT_TRUE(Change());
  EXPECT_EQ(FamilyType(), "QF1100");
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1100");
  ASSERT_EQ(user.boxes.size(), 2U);
  EXPECT_NE(user.boxes[0].text.find("ModifyZPFPROFILE: Opening: "),
            std::string::npos);
  EXPECT_EQ(user.boxes[1].text, "ZPF.PRO file could not be generated. ");
  EXPECT_EQ(user.boxes[1].icon, Icon::Stop);
  EXPECT_EQ(user.boxes[1].title, "KELT.INI MODIFICATION");
  EXPECT_FALSE(user.busy);
  EXPECT_FALSE(Exist(dir / "project/ZPF.PRO"));
}

// --- ModifyZPFPROFILE
// --------------------------------------------------------------

TEST_F(FamilyTest, ModifyZpfProAppendsAMissingFamilyLine) {
  // No family type in KELT.INI here, so the QF1700 that gets written comes from the status table.
  WriteKeltIni("");
  ProjectStatus(STATUS_FAMILY, "QF1700");
  // The last line has no line end on purpose; it must be given one before the Family line is
  // added, or the two would run together.
  dir.Write("project/ZPF.PRO", "Part X70PL44\r\nSpeed -10");
  EXPECT_TRUE(ModifyZPFPROFILE());
  EXPECT_EQ(dir.Read("project/ZPF.PRO"),
            "Part X70PL44\r\nSpeed -10\r\nFamily QF1700\r\n");
  EXPECT_EQ(user.busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(FamilyTest, ModifyZpfProOnAReadOnlyProjectKeepsTheOldFile) {
  WriteKeltIni("QF1810");
  const std::string original = "Family QF1100\r\n";
  dir.Write("project/ZPF.PRO", original);
  // Comes after the files are written, since nothing in the project can be created once the
  // directory is read-only.
  const ReadOnlyDir readOnly(project);
  if (!readOnly.Available())
    GTEST_SKIP() << "no read-only mount here";
  EXPECT_FALSE(ModifyZPFPROFILE());
  EXPECT_EQ(dir.Read("project/ZPF.PRO"), original);
  ASSERT_EQ(user.boxes.size(), 2U);
  // Reading worked and creating failed, so the error names the creating step and the old content
  // is still there.
  EXPECT_NE(
      user.boxes[0].text.find("ModifyZPFPROFILE: Creating prior to writing: "),
      std::string::npos);
  EXPECT_EQ(user.boxes[1].title, "KELT.INI MODIFICATION");
  EXPECT_EQ(user.beeps, 1);
}

} // namespace
} // namespace kelt::test
