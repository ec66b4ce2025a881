// Preparing the current project: the project manager while it is unusable,
// ZPF.PRO and KELT.INI, the device family, and the design in the status
// table, in both modes.
#include "VerificationFixture.h"

#include "core/Environment.h"
#include "entry/FamilySelection.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "tests/support/Mounts.h"
#include "verify/Verification.h"

#include <filesystem>
#include <ostream>

namespace kelt::test {
namespace {

const char* const kTemplate =
    "; template\r\nFamily QF1400\r\nPart Q1408PQ160\r\nSpeed -5\r\n";

class ProjectTest : public VerificationTest {
protected:
  ProjectTest() {
    dir.Write("kdev/unified/qf1400/library.lst", "x");
    dir.Write("kdev/data/zpf.pro", kTemplate);
    SetEnv("KDEV", dir / "kdev");
    SetEnv("KDEVEPLD", std::nullopt);
    SetSdirList(dir / "sdir");
    SetKdevList(dir / "kdev");
    FindInstallationDirectories();
  }

  // A project directory with SKETCHER.INI (naming QF1400 unless told not
  // to), listed as the current project.
  std::string MakeProject(const std::string& name, bool withFamily = true) {
    const std::string project = dir / name;
    std::string sketcher =
        "| project\r\nDIR [p] " + project + " (" + name + ")\r\n";
    if (withFamily) {
      sketcher += "DIR [rm] " + dir / "kdev/unified/qf1400" + " (qf1400)\r\n";
    }
    dir.Write(name + "/SKETCHER.INI", sketcher);
    return project;
  }
  void ListProjects(int current, const std::vector<std::string>& projects) {
    std::string bytes = std::to_string(current) + "\r\n";
    for (const std::string& p : projects) {
      bytes += p + "\r\n";
    }
    dir.Write("sdir/VF/PROJECT.LST", bytes);
  }
  std::string Ini(const std::string& project, const std::string& key) {
    return ReadIni(kSettingsSection, key, "<none>", 100, project + "/KELT.INI");
  }
};

TEST_F(ProjectTest, FreshProjectGetsZpfProAndKeltIniAndItsFamily) {
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});

  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_EQ(ReadBytes(project + "/ZPF.PRO"), kTemplate);
  EXPECT_EQ(Ini(project, "design_type"), "SCHEMATIC");
  EXPECT_EQ(Ini(project, "design_name"), "");
  EXPECT_EQ(ProjectStatus(STATUS_PROJECT), project);
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1400");
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), "SCHEMATIC");
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "");
}

TEST_F(ProjectTest, ExistingZpfProAndKeltIniAreLeftAlone) {
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});
  dir.Write("p1/zpf.pro", "Family QF1100\r\n");
  const std::string ini =
      "[settings]\r\ndesign_type=VHDL\r\ndesign_name=top.vhd\r\n";
  dir.Write("p1/Kelt.ini", ini);

  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(ReadBytes(project + "/zpf.pro"), "Family QF1100\r\n");
  EXPECT_FALSE(std::filesystem::exists(project + "/ZPF.PRO"));
  EXPECT_EQ(ReadBytes(project + "/Kelt.ini"), ini);
}

struct DesignCase {
  std::string name;
  std::string ini;    // KELT.INI settings lines
  std::string file;   // design file created in the project ("" none)
  std::string type;   // expected STATUS_DESIGN_TYPE
  std::string design; // expected STATUS_DESIGN_NAME
  std::string part;   // expected STATUS_PART
};
void PrintTo(const DesignCase& c, std::ostream* os) {
  *os << c.name;
}

class DesignLoadTest : public ProjectTest,
                       public ::testing::WithParamInterface<DesignCase> {};

TEST_P(DesignLoadTest, StartupModeLoadsTheDesignOfKeltIni) {
  const DesignCase& c = GetParam();
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  dir.Write("p1/KELT.INI", "[settings]\r\n" + c.ini);
  if (!c.file.empty()) {
    dir.Write("p1/" + c.file, "design");
  }
  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), c.type);
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), c.design);
  EXPECT_EQ(ProjectStatus(STATUS_PART), c.part);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, DesignLoadTest,
    ::testing::Values(
        DesignCase{"schematic in SCH upper-cased",
                   "design_type=schematic  \r\ndesign_name=counter.1  "
                   "\r\ndesign_part=q1408pq160-5 \r\n",
                   "sch/Counter.1", "SCHEMATIC", "COUNTER.1", "Q1408PQ160-5"},
        DesignCase{"missing design file clears the name",
                   "design_type=SCHEMATIC\r\ndesign_name=GONE.1\r\n", "",
                   "SCHEMATIC", "", ""},
        DesignCase{"schematic name looked for in SCH only",
                   "design_type=SCHEMATIC\r\ndesign_name=TOP.1\r\n", "TOP.1",
                   "SCHEMATIC", "", ""},
        DesignCase{"VHDL in the project directory",
                   "design_type=VHDL\r\ndesign_name=decoder.vhd\r\n",
                   "DECODER.VHD", "VHDL", "DECODER.VHD", ""},
        DesignCase{"no design type means SCHEMATIC", "design_name=\r\n", "",
                   "SCHEMATIC", "", ""}),
    [](const ::testing::TestParamInfo<DesignCase>& testInfo) {
      std::string name;
      for (char c : testInfo.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST_F(ProjectTest, MissingDesignFileLeavesKeltIniAsItWas) {
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  dir.Write("p1/KELT.INI", "[settings]\r\ndesign_name=GONE.1\r\n");
  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "");
  EXPECT_EQ(Ini(project, "design_name"), "GONE.1");
}

TEST_F(ProjectTest, AfterPlanixModeKeepsOnlyAnExistingSchematic) {
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  dir.Write("p1/KELT.INI",
            "[settings]\r\ndesign_type=VHDL\r\ndesign_name=X.VHD\r\n");
  dir.Write("p1/SCH/COUNTER.1", "s");

  ProjectStatus(STATUS_DESIGN_TYPE, "VHDL");
  ProjectStatus(STATUS_DESIGN_NAME, "COUNTER.1");
  EXPECT_TRUE(ProjectVerification(VERIFY_AFTER_PLANIX));
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), "SCHEMATIC");
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "COUNTER.1");

  ProjectStatus(STATUS_DESIGN_NAME, "DECODER.VHD");
  EXPECT_TRUE(ProjectVerification(VERIFY_AFTER_PLANIX));
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "");
}

TEST_F(ProjectTest, UnusableProjectStartsPlanixUntilItIsUsable) {
  const std::string bad = dir.MakeDir("bare"); // no sketcher.ini
  const std::string good = MakeProject("good");
  ListProjects(1, {bad, good});
  OnStartOf("planix", [&] { ListProjects(2, {bad, good}); });

  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(StartedTexts(), std::vector<std::string>{"planix"});
  EXPECT_EQ(user.beeps, 1);
  EXPECT_EQ(ProjectStatus(STATUS_PROJECT), good);
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(ProjectTest, NoProjectDefinedShowsOneBoxThenPlanixThenStopsSilently) {
  ListProjects(1, {});
  EXPECT_FALSE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "No project defined in PROJECT.LST.\r\nInvoking "
                            "Project Manager ..."});
  EXPECT_EQ(StartedTexts(), std::vector<std::string>{"planix"});
}

TEST_F(ProjectTest, PlanixThatChangesNothingEndsTheRetries) {
  const std::string bad = dir.MakeDir("bare");
  ListProjects(1, {bad});
  EXPECT_FALSE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(launcher.starts.size(), 1U);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Project Verification Error: SKETCHER.INI "
                                     "was not found for project: " +
                                     bad});
}

TEST_F(ProjectTest, PlanixIsStartedAgainWhileTheDesignerKeepsChangingTheList) {
  const std::string bad1 = dir.MakeDir("bare1");
  const std::string bad2 = dir.MakeDir("bare2");
  const std::string good = MakeProject("good");
  ListProjects(1, {bad1, bad2, good});
  int round = 0;
  OnStartOf("planix", [&] { ListProjects(++round + 1, {bad1, bad2, good}); });
  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  EXPECT_EQ(launcher.starts.size(), 2U);
  EXPECT_EQ(ProjectStatus(STATUS_PROJECT), good);
}

TEST_F(ProjectTest, ZpfProCannotBeCopiedWithoutTheVendorTemplate) {
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});
  std::filesystem::remove(dir / "kdev/data/zpf.pro");
  FindInstallationDirectories();
  EXPECT_FALSE(ProjectVerification(VERIFY_STARTUP));
  ASSERT_FALSE(user.boxes.empty());
  EXPECT_EQ(user.boxes.back().text, "Project Verification Error: Problem "
                                    "copying ZPF.PRO into project directory");
  EXPECT_EQ(user.boxes.back().title, "Project Verification");
  EXPECT_FALSE(std::filesystem::exists(project + "/KELT.INI"));
}

TEST_F(ProjectTest, KeltIniThatCannotBeCreatedIsReported) {
  const std::string project = MakeProject("p1");
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  ReadOnlyDir readOnly(project);
  if (!readOnly.Available()) {
    GTEST_SKIP() << "no read-only directory on this machine";
  }
  EXPECT_FALSE(ProjectVerification(VERIFY_STARTUP));
  ASSERT_FALSE(user.boxes.empty());
  EXPECT_EQ(user.boxes.back().text, "Project Verification Error: Problem "
                                    "creating KELT.INI file in for project: " +
                                        project);
}

TEST_F(ProjectTest, ProjectWithoutFamilyGetsTheChosenOne) {
  const std::string project = MakeProject("p1", false);
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  dir.Write("p1/KELT.INI", "[settings]\r\ndesign_part=Q1408PQ160-5\r\n");
  dir.Write("kdev/unified/qf1520/library.lst", "x");
  SetFamilyDialogRunner([](FamilyDialogState& state) {
    state.selected = 4; // QF1520
    return true;
  });
  ProjectStatus(STATUS_PROJECT, project);
  ProjectStatus(STATUS_DEVICE, "Q1408");

  EXPECT_TRUE(EnsureProjectFamily(project));
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1520");
  EXPECT_EQ(Ini(project, "family_type"), "QF1520");
  EXPECT_EQ(Ini(project, "design_part"), "");
  EXPECT_EQ(ProjectStatus(STATUS_PART), "");
  EXPECT_EQ(ProjectStatus(STATUS_DEVICE), "");
  EXPECT_NE(ReadBytes(project + "/ZPF.PRO").find("Family QF1520\r\n"),
            std::string::npos);
  EXPECT_NE(ReadBytes(project + "/SKETCHER.INI").find("(qf1520)"),
            std::string::npos);
}

// The project manager switched from a QF1400 project to one whose
// SKETCHER.INI names no family: the old family must not reach the new
// project's files, shown question or not.
struct SwitchCase {
  const char* name;
  const char* ownFamily;   // family_type of the new project's KELT.INI
  bool dialogShown;        // the question could be shown and was answered OK
  int opensOn;             // the option selected when it opens
  const char* familyAfter; // STATUS_FAMILY and what the files name
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class ProjectSwitch : public ProjectTest,
                      public testing::WithParamInterface<SwitchCase> {};

TEST_P(ProjectSwitch, NewProjectGetsItsOwnFamilyNeverTheOldOne) {
  const SwitchCase& c = GetParam();
  const std::string old = MakeProject("old");
  const std::string fresh = MakeProject("new", false);
  dir.Write("new/ZPF.PRO", kTemplate);
  dir.Write("new/KELT.INI",
            std::string("[settings]\r\nfamily_type=") + c.ownFamily + "\r\n");
  dir.Write("kdev/unified/qf1520/library.lst", "x");
  ListProjects(1, {old, fresh});
  ASSERT_TRUE(ProjectVerification(VERIFY_STARTUP));
  ASSERT_EQ(ProjectStatus(STATUS_FAMILY), "QF1400");
  const std::string sketcher = ReadBytes(fresh + "/SKETCHER.INI");

  int opensOn = -1;
  SetFamilyDialogRunner([&](FamilyDialogState& state) {
    opensOn = state.selected;
    return c.dialogShown;
  });
  ListProjects(2, {old, fresh});
  const bool verified = ProjectVerification(VERIFY_AFTER_PLANIX);

  EXPECT_EQ(opensOn, c.opensOn);
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), c.familyAfter);
  EXPECT_EQ(ReadBytes(fresh + "/ZPF.PRO").find("QF1400\r\nPart") !=
                std::string::npos,
            std::string(c.familyAfter).empty())
      << "the template's Family line stays only when no family was set";
  if (std::string(c.familyAfter).empty()) {
    EXPECT_FALSE(verified);
    EXPECT_EQ(ReadBytes(fresh + "/SKETCHER.INI"), sketcher);
    EXPECT_EQ(Ini(fresh, "family_type"), c.ownFamily);
  } else {
    EXPECT_TRUE(verified);
    EXPECT_EQ(Ini(fresh, "family_type"), c.familyAfter);
    EXPECT_NE(ReadBytes(fresh + "/ZPF.PRO")
                  .find(std::string("Family ") + c.familyAfter + "\r\n"),
              std::string::npos);
    EXPECT_NE(ReadBytes(fresh + "/SKETCHER.INI").find("(qf1520)"),
              std::string::npos);
  }
  EXPECT_EQ(ReadBytes(fresh + "/SKETCHER.INI").find("qf1400"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ProjectSwitch,
    testing::Values(
        // No question could be shown (or it was cancelled) and the project
        // names no family: none is set, the verification says so.
        SwitchCase{"NoFamilyNoAnswer", "", false, 3, ""},
        // The question opens on the project's own family.
        SwitchCase{"OwnFamilyAnswered", "QF1520", true, 4, "QF1520"},
        // Unanswered, the project keeps the family its own files name.
        SwitchCase{"OwnFamilyUnanswered", "QF1520", false, 4, "QF1520"}),
    [](const testing::TestParamInfo<SwitchCase>& row) {
      return std::string(row.param.name);
    });

TEST_F(ProjectTest, CancelledFamilyFailsTheVerificationWhenLibrariesExist) {
  const std::string project = MakeProject("p1", false);
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  SetFamilyDialogRunner([](FamilyDialogState&) { return false; });
  EXPECT_FALSE(ProjectVerification(VERIFY_STARTUP));
  ASSERT_FALSE(user.boxes.empty());
  EXPECT_EQ(user.boxes.back().text, "Project Verification Error: Problem "
                                    "setting the family in project KELT.INI: " +
                                        project);
}

TEST_F(ProjectTest, WithoutVendorLibrariesAProjectWithoutFamilyIsAccepted) {
  const std::string project = MakeProject("p1", false);
  ListProjects(1, {project});
  dir.Write("p1/ZPF.PRO", kTemplate);
  SetEnv("KDEV", std::nullopt);
  SetKdevList("");
  FindInstallationDirectories();
  EXPECT_TRUE(ProjectVerification(VERIFY_STARTUP));
  // Only the vendor library check told why no family could be chosen.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Corvat Environment variable, $KDEV is not set."});
}

TEST_F(ProjectTest, EnsureFamilyNeedsTheProjectSketcherIni) {
  const std::string project = dir.MakeDir("p1");
  EXPECT_FALSE(EnsureProjectFamily(project));
  ASSERT_EQ(user.boxes.size(), 1U);
  EXPECT_EQ(user.boxes[0].text,
            "ERROR: SKETCHER.INI was not found for project: " + project);
  EXPECT_EQ(user.boxes[0].icon, Icon::Stop);
  EXPECT_EQ(user.beeps, 1);
}

} // namespace
} // namespace kelt::test
