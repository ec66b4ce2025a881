// Choices kept in the project's KELT.INI: set after the start-up defaults,
// written when they differ, and not at all when the user keeps none.
#include "flow/KeptChoices.h"

#include "implement/CORK01M.h"
#include "implement/QRVW01M.h"
#include "project/ProjectStatus.h"
#include "synth/SynthesisOptions.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace kelt::flow {
namespace {

class KeptChoices : public ::testing::Test {
protected:
  void SetUp() override {
    // A test-only name: the user's own switch is not touched. The settings
    // live in this test's own directory, since CTest runs the cases of this
    // program side by side and one case turns the switch off.
    QCoreApplication::setOrganizationName("kelt-tests");
    QCoreApplication::setApplicationName("kelt-kept-choices-test");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir.Path() + "/settings"));
    QSettings().clear();
    ProjectStatus(STATUS_PROJECT, dir.Path());
    InitImplementationOptions();
    InitImplementationDialog();
    SynthesisOptions() = {};
  }
  void TearDown() override {
    EndWindowSession();
    QSettings().clear();
  }

  std::string Ini() const { return dir.Read("KELT.INI"); }

  kelt::test::TempDir dir;
};

TEST_F(KeptChoices, RestoresWhatWasKeptAndDefaultsTheRest) {
  struct Case {
    const char* name;
    const char* ini;
    bool keeping;
    int placement;
    int routing;
    int optimization;
  };
  const Case cases[] = {
      {"kept fields",
       "[settings]\r\nkept_Placement=3\r\nkept_optimization=2\r\n", true, 3, 2,
       OPTIMIZE_SPEED},
      {"nothing kept", "[settings]\r\ndesign_part=Q1408PQ160-5\r\n", true, 2, 2,
       OPTIMIZE_AREA},
      {"not a number", "[settings]\r\nkept_Placement=three\r\n", true, 2, 2,
       OPTIMIZE_AREA},
      {"the user keeps none", "[settings]\r\nkept_Placement=3\r\n", false, 2, 2,
       OPTIMIZE_AREA},
  };
  for (const Case& c : cases) {
    dir.Write("KELT.INI", c.ini);
    SetKeepingChoices(c.keeping);
    InitImplementationOptions();
    SynthesisOptions() = {};
    LoadProjectChoices();
    EXPECT_EQ(ImplementationOptions().Placement, c.placement) << c.name;
    EXPECT_EQ(ImplementationOptions().Routing, c.routing) << c.name;
    EXPECT_EQ(SynthesisOptions().optimization, c.optimization) << c.name;
  }
}

TEST_F(KeptChoices, TheImplementationDialogOpensWithTheKeptDevice) {
  InitImplementationDialog();
  ImplementationDialog().Part = "1408";
  ImplementationDialog().Package = "PQ160";
  ImplementationDialog().Speed = "-5";
  dir.Write("KELT.INI", "[settings]\r\n");
  KeepChoices();
  InitImplementationDialog(); // a new start
  LoadProjectChoices();
  EXPECT_EQ(ImplementationDialog().Part, "1408");
  EXPECT_EQ(ImplementationDialog().Package, "PQ160");
  EXPECT_EQ(ImplementationDialog().Speed, "-5");
  EXPECT_EQ(ImplementationDialog().ProduceConfig, 1);
}

TEST_F(KeptChoices, KeepsOnlyWhatDiffersAndNothingWhenSwitchedOff) {
  const std::string before = "[settings]\r\ndesign_part=Q1408PQ160-5\r\n";
  dir.Write("KELT.INI", before);
  KeepChoices();
  EXPECT_EQ(Ini(), before) << "defaults are not written";

  ImplementationOptions().Placement = 4;
  SetKeepingChoices(false);
  KeepChoices();
  EXPECT_EQ(Ini(), before);

  SetKeepingChoices(true);
  KeepChoices();
  EXPECT_EQ(Ini(), before + "kept_Placement=4\r\n");
  // Back to the default: kept as such, since the file says otherwise.
  ImplementationOptions().Placement = 2;
  KeepChoices();
  EXPECT_EQ(Ini(), before + "kept_Placement=2\r\n");
}

// With the switch off, the window's session holds its choices in [session]
// for the command line, over the defaults and under a variant's asked
// options; only the window writes there, and it empties the section when it
// starts and when it ends.
TEST_F(KeptChoices, TheWindowsSessionHoldsItsChoicesWhileKeepingIsOff) {
  const std::string before =
      "[settings]\r\nkept_Routing=3\r\n[session]\r\nkept_Routing=1\r\n";
  SetKeepingChoices(false);
  dir.Write("KELT.INI", before);
  ImplementationOptions().Placement = 4;
  KeepChoices();
  EXPECT_EQ(Ini(), before) << "a command line writes no session";

  BeginWindowSession();
  EXPECT_EQ(Ini(), "[settings]\r\nkept_Routing=3\r\n")
      << "an old session's choices are dropped";
  KeepChoices();
  EXPECT_EQ(
      Ini(),
      "[settings]\r\nkept_Routing=3\r\n[session]\r\nkept_Placement=4\r\n");

  // A command line meanwhile: the session's choices over the defaults, not
  // the kept ones, under what a variant asks for.
  InitImplementationOptions();
  LoadProjectChoices();
  EXPECT_EQ(ImplementationOptions().Placement, 4);
  EXPECT_EQ(ImplementationOptions().Routing, 2);
  dir.Write("KELT.INI", Ini() + "[variant]\r\nPlacement=1\r\n");
  LoadProjectChoices();
  EXPECT_EQ(ImplementationOptions().Placement, 1);

  EndWindowSession();
  InitImplementationOptions();
  LoadProjectChoices();
  EXPECT_EQ(ImplementationOptions().Placement, 1) << "asked for";
  EXPECT_EQ(Ini().find("[session]"), std::string::npos);
  SetKeepingChoices(true);
}

// One order wherever the choices come from: what a variant's copy asks for
// over what the project keeps over the defaults; an earlier Adopt's
// [implement] section is taken into the kept choices over older ones.
TEST_F(KeptChoices, PrecedenceOfAskedKeptAdoptedAndDefaults) {
  struct Case {
    const char* name;
    const char* ini;
    bool keeping;
    int placement;
    int routing;
    int merge;
    const char* iniAfter; // null: the file is left as it was
  };
  const Case cases[] = {
      {"fresh", "[settings]\r\n", true, 2, 2, 0, nullptr},
      {"asked over kept",
       "[settings]\r\nkept_Placement=3\r\nkept_Routing=4\r\n"
       "[variant]\r\nPlacement=1\r\nMergeFFIO=1\r\n",
       true, 1, 4, 1, nullptr},
      {"asked whatever the switch",
       "[settings]\r\nkept_Placement=3\r\n[variant]\r\nRouting=1\r\n", false, 2,
       1, 0, nullptr},
      {"asked out of range is not taken",
       "[settings]\r\nkept_Placement=3\r\n[variant]\r\nPlacement=9\r\n", true,
       3, 2, 0, nullptr},
      {"an earlier Adopt over older kept choices",
       "[settings]\r\nkept_Placement=3\r\n[implement]\r\nPlacement=4\r\n"
       "MergeFFIO=1\r\n",
       true, 4, 2, 1, "[settings]\r\nkept_Placement=4\r\nkept_MergeFFIO=1\r\n"},
      {"an earlier Adopt alone, before the settings",
       "[implement]\r\nRouting=3\r\n[settings]\r\ndesign_name=X.1\r\n", true, 2,
       3, 0, "[settings]\r\ndesign_name=X.1\r\nkept_Routing=3\r\n"},
      {"an earlier Adopt taken over but not used while keeping none",
       "[settings]\r\n[implement]\r\nPlacement=4\r\n", false, 2, 2, 0,
       "[settings]\r\nkept_Placement=4\r\n"},
  };
  for (const Case& c : cases) {
    dir.Write("KELT.INI", c.ini);
    SetKeepingChoices(c.keeping);
    InitImplementationOptions();
    LoadProjectChoices();
    EXPECT_EQ(ImplementationOptions().Placement, c.placement) << c.name;
    EXPECT_EQ(ImplementationOptions().Routing, c.routing) << c.name;
    EXPECT_EQ(ImplementationOptions().MergeFFIO, c.merge) << c.name;
    EXPECT_EQ(Ini(), c.iniAfter ? c.iniAfter : c.ini) << c.name;
  }
}

// KELT.INI matches keys in any case: the synthesis package of the operating
// points and the implementation dialog's device package are kept apart.
TEST_F(KeptChoices, SynthesisPackageAndDevicePackageAreKeptApart) {
  InitImplementationDialog();
  SynthesisAdvancedOptions() = {};
  ImplementationDialog().Package = "PQ160";
  dir.Write("KELT.INI", "[settings]\r\n");
  KeepChoices();
  ImplementationDialog() = {};
  LoadProjectChoices();
  EXPECT_EQ(ImplementationDialog().Package, "PQ160");
  EXPECT_EQ(SynthesisAdvancedOptions().package, "");

  SynthesisAdvancedOptions().package = "TQ100";
  KeepChoices();
  SynthesisAdvancedOptions() = {};
  ImplementationDialog() = {};
  LoadProjectChoices();
  EXPECT_EQ(SynthesisAdvancedOptions().package, "TQ100");
  EXPECT_EQ(ImplementationDialog().Package, "PQ160");
}

// Adopt makes the options the project's kept choices and this run's.
TEST_F(KeptChoices, AdoptedOptionsAreKeptAndSet) {
  dir.Write("KELT.INI", "[settings]\r\nkept_Placement=3\r\n");
  SetKeepingChoices(false);
  ASSERT_TRUE(KeepAdoptedOptions(dir.Path() + "/KELT.INI",
                                 {{"Placement", "4"}, {"MergeFFIO", "1"}}));
  EXPECT_EQ(ImplementationOptions().Placement, 4);
  EXPECT_EQ(ImplementationOptions().MergeFFIO, 1);
  EXPECT_EQ(Ini(), "[settings]\r\nkept_Placement=4\r\nkept_MergeFFIO=1\r\n");
}

} // namespace
} // namespace kelt::flow
