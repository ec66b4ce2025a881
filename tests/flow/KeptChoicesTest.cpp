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
    SynthesisOptions() = {};
  }
  void TearDown() override { QSettings().clear(); }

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

} // namespace
} // namespace kelt::flow
