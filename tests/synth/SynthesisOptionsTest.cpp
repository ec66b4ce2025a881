// The option records: start-up defaults, the entity name following the
// design name, and the two dialogs' logic (ranges, the controls kept in
// step, the hierarchy rule, OK and Cancel).
#include "core/StartupHooks.h"
#include "project/ProjectStatus.h"
#include "synth/SYNA01M.h"
#include "synth/SYNO01M.h"
#include "synth/Synthesis.h"
#include "tests/support/RecordingUserPort.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

// The option records, hooks and status table outlive a single test, so the fixture resets the
// records before each test and takes the hooks out after it. Without that, the outcome would
// depend on the order in which the tests run.
class SynthesisOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fresh program: no design received yet.
    DesignNameChanged("");
    // The defaults keep an entity already derived from a design, so the name is cleared before
    // these two calls. Otherwise the design of an earlier test could survive into this one.
    InitSynthesisOptions();
    InitSynthesisAdvancedOptions();
  }
  void TearDown() override {
    // The hook goes before the status table is reset below, so that writing the empty design name
    // no longer reaches the synthesis module.
    SetDesignNameHook({});
    SetModuleDefaultsHook(ModuleDefaults::SynthesisOptions, {});
    SetModuleDefaultsHook(ModuleDefaults::AdvancedSynthesisOptions, {});
    ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
    // One test switches debug messages on, and the box counts of the others rely on them being
    // off.
    SetDebugMessages(false);
  }
  // A new fixture object is built for each test, so its list of boxes starts empty and the tests
  // can check exact counts.
  test::RecordingUserPort user;
};

TEST_F(SynthesisOptionsTest, DefaultsAfterStartup) {
  // These three values differ from the defaults 50, 1 and empty, so the checks below pass only if
  // the installed hooks really write the records again.
  SynthesisOptions().delay = 7;
  SynthesisAdvancedOptions().iterations = 4;
  SynthesisAdvancedOptions().voltage = "5";
  InstallSynthesis();
  RunModuleDefaults();

  const SynthesisOptionsRecord& o = SynthesisOptions();
  EXPECT_EQ(o.optimization, OPTIMIZE_AREA);
  EXPECT_EQ(o.cpuEffort, CPU_EFFORT_HIGH);
  EXPECT_EQ(o.collapsing, COLLAPSE_OFF);
  EXPECT_EQ(o.delayOn, 0);
  // The delay has a value even while delayOn is 0; switching the target on without typing anything
  // therefore gives 50.
  EXPECT_EQ(o.delay, 50);
  EXPECT_EQ(o.generateSchematic, 1);
  EXPECT_EQ(o.addIoPads, 1);
  EXPECT_EQ(o.packClbs, 1);
  const SynthesisAdvancedOptionsRecord& a = SynthesisAdvancedOptions();
  EXPECT_EQ(a.onlyCompileVhdl, 0);
  EXPECT_EQ(a.removeRedundancy, 1);
  EXPECT_EQ(a.ignoreTimestamps, 0);
  EXPECT_EQ(a.entityName, "");
  // The joined text is empty only when each of the four parts is empty.
  EXPECT_EQ(a.package + a.process + a.temperature + a.voltage, "");
  EXPECT_EQ(a.hierarchy, HIER_MAINTAIN);
  EXPECT_EQ(a.iterations, 1);
}

TEST_F(SynthesisOptionsTest, DesignLoadedBeforeTheDefaultsKeepsItsEntity) {
  // The hook must be in place before the status write, or the module would not hear of the design
  // and the entity would stay empty.
  InstallSynthesis();
  // Start-up loads the design before the modules set their defaults.
  ProjectStatus(STATUS_DESIGN_NAME, "TOP.VHD");
  RunModuleDefaults();
  EXPECT_EQ(SynthesisAdvancedOptions().entityName, "TOP");
}

// A step may write a design, edit the entity, or both, in that order. The expected entity is
// compared as a string after the step, so it must not be nullptr; an empty entity is written as
// "".
struct EntityStep {
  const char* write; // design name written to the status table, or nullptr
  const char* edit;  // entity typed in SYNA01F and confirmed, or nullptr
  const char* entity;
};

struct EntityCase {
  const char* name;
  // The steps run in sequence, and each starts from the design and entity the one before it left.
  std::vector<EntityStep> steps;
};

// GoogleTest finds this function by argument lookup, so it has to live in the namespace of the
// type; without it a failure would print raw bytes.
void PrintTo(const EntityCase& c, std::ostream* os) {
  *os << c.name;
}

class EntityNameRule : public SynthesisOptionsTest,
                       public ::testing::WithParamInterface<EntityCase> {};

TEST_P(EntityNameRule, FollowsTheDesignStem) {
  InstallSynthesis();
  for (const EntityStep& step : GetParam().steps) {
    if (step.write != nullptr) {
      ProjectStatus(STATUS_DESIGN_NAME, step.write);
    }
    if (step.edit != nullptr) {
      // The edit takes the same path as the user's: load a copy, change it, store it with OK.
      // Writing the record directly would not show that a confirmed entity is kept.
      SynthesisAdvancedDialog dialog = LoadSynthesisAdvancedDialog();
      dialog.values.entityName = step.edit;
      StoreSynthesisAdvancedOptions(dialog);
    }
    // Checking after each step, with its inputs in the message, shows which step of a sequence
    // went wrong.
    EXPECT_EQ(SynthesisAdvancedOptions().entityName, step.entity)
        << (step.write ? step.write : "") << " / "
        << (step.edit ? step.edit : "");
  }
}

// The stem is compared with the last one received, case included. CPU.VHD and then CPU.ABL both
// give CPU, so a typed CORE stays, while ALU.VHD gives a new stem and replaces it. From cpu to CPU
// counts as a change too. Clearing the design forgets the stem, so the same design sets the entity
// again afterwards.
INSTANTIATE_TEST_SUITE_P(
    Steps, EntityNameRule,
    ::testing::Values(EntityCase{"StemUpToFirstDot",
                                 {{"cpu.core.vhd", nullptr, "cpu"},
                                  {"ALU", nullptr, "ALU"}}},
                      EntityCase{"CaseChangeResets",
                                 {{"cpu.vhd", nullptr, "cpu"},
                                  {nullptr, "MINE", "MINE"},
                                  {"CPU.VHD", nullptr, "CPU"}}},
                      EntityCase{"EditSurvivesTheSameDesign",
                                 {{"CPU.VHD", nullptr, "CPU"},
                                  {nullptr, "CORE", "CORE"},
                                  {"CPU.VHD", nullptr, "CORE"},
                                  {"CPU.ABL", nullptr, "CORE"},
                                  {"ALU.VHD", nullptr, "ALU"}}},
                      EntityCase{"ClearedDesignEmpties",
                                 {{"CPU.VHD", nullptr, "CPU"},
                                  {STATUS_RESET, nullptr, ""},
                                  {"CPU.VHD", nullptr, "CPU"}}}),
    [](const ::testing::TestParamInfo<EntityCase>& param) {
      // The case name becomes part of the test name, so it must be unique and made of letters,
      // digits and underscores.
      return std::string(param.param.name);
    });

TEST_F(SynthesisOptionsTest, DebugBoxesTellWhatWasReceivedAndSet) {
  SetDebugMessages(true);
  DesignNameChanged("CPU.VHD");
  DesignNameChanged("CPU.VHD");
  // The first call raises two boxes, received and set. The second brings the same stem, sets
  // nothing and raises only the received box, which makes three.
  ASSERT_EQ(user.boxes.size(), 3u);
  EXPECT_EQ(user.boxes[0].text, "DBG: receive entname CPU.VHD\nlast was ");
  EXPECT_EQ(user.boxes[1].text, "DBG: entname set to CPU");
  // What is remembered is the stem CPU, not the file name CPU.VHD.
  EXPECT_EQ(user.boxes[2].text, "DBG: receive entname CPU.VHD\nlast was CPU");
  EXPECT_EQ(user.boxes[0].title, "");
}

TEST_F(SynthesisOptionsTest, NoDebugBoxesWithoutDebugMode) {
  DesignNameChanged("CPU.VHD");
  EXPECT_TRUE(user.boxes.empty());
}

// --- SYNO01F ---------------------------------------------------------------

TEST_F(SynthesisOptionsTest, DelayControlsFollowTheCheckBox) {
  SynthesisOptionsDialog dialog = LoadSynthesisOptionsDialog();
  EXPECT_FALSE(dialog.delayEnabled);
  EXPECT_EQ(dialog.delValue, 50);

  DelayCheckClicked(dialog, true);
  DelayScrollChanged(dialog, 70);
  EXPECT_TRUE(dialog.delayEnabled);
  EXPECT_EQ(dialog.delValue, 70);
  DelayCheckClicked(dialog, false);
  EXPECT_FALSE(dialog.delayEnabled);
  // Ticking again copies the scroll bar's value into the box.
  dialog.delValue = 3;
  // The 3 was put into the field directly, past the handlers, so the scroll bar still holds 70.
  DelayCheckClicked(dialog, true);
  EXPECT_EQ(dialog.delValue, 70);
}

TEST_F(SynthesisOptionsTest, DelayOutOfRangeKeepsTheLastValidValue) {
  SynthesisOptionsDialog dialog = LoadSynthesisOptionsDialog();
  DelayCheckClicked(dialog, true);
  // Typing 150 key by key.
  for (int value : {1, 15, 150}) {
    // The handler runs for each key, so 1 and 15 are accepted as delays of their own before 150 is
    // refused.
    DelayValueChanged(dialog, value);
  }
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Delay must be in the range 0 to 100");
  EXPECT_EQ(user.boxes[0].title, "Delay Target");
  EXPECT_EQ(user.boxes[0].icon, Icon::Information);
  // After the refusal the box shows the minimum, while the dialog's values keep the 15 accepted
  // last.
  EXPECT_EQ(dialog.delValue, DELAY_MINIMUM);
  EXPECT_EQ(dialog.values.delay, 15);

  // Both range ends are valid.
  DelayValueChanged(dialog, 100);
  DelayValueChanged(dialog, 0);
  EXPECT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(dialog.values.delay, 0);

  StoreSynthesisOptions(dialog);
  EXPECT_EQ(SynthesisOptions().delay, 0);
  // A delay of 0 is a real target and does not switch the option off; delayOn comes from the check
  // box ticked above.
  EXPECT_EQ(SynthesisOptions().delayOn, 1);
}

TEST_F(SynthesisOptionsTest, LeavingWithoutStoreKeepsTheRecord) {
  SynthesisOptionsDialog dialog = LoadSynthesisOptionsDialog();
  DelayScrollChanged(dialog, 20);
  dialog.values.cpuEffort = CPU_EFFORT_LOW;
  // Cancel: nothing stored.
  EXPECT_EQ(SynthesisOptions().delay, 50);
  // A dialog opened afterwards starts from the record, not from what the abandoned one held.
  EXPECT_EQ(LoadSynthesisOptionsDialog().values, SynthesisOptions());
}

// --- SYNA01F ---------------------------------------------------------------

TEST_F(SynthesisOptionsTest, HierarchyChoiceSetsOnlyCompile) {
  SynthesisAdvancedDialog dialog = LoadSynthesisAdvancedDialog();
  for (int choice : {HIER_FLATTEN_PRE, HIER_FLATTEN_POST, HIER_DISSOLVE_PRE,
                     HIER_DISSOLVE_POST}) {
    // Going back to Maintain clears the flag, so a 1 left by the previous choice cannot satisfy
    // the check below.
    HierarchyClicked(dialog, HIER_MAINTAIN);
    EXPECT_EQ(dialog.values.onlyCompileVhdl, 0);
    HierarchyClicked(dialog, choice);
    EXPECT_EQ(dialog.values.onlyCompileVhdl, 1) << choice;
    EXPECT_EQ(dialog.values.hierarchy, choice);
  }
}

TEST_F(SynthesisOptionsTest, IterationsOutOfRangeKeepTheSlider) {
  SynthesisAdvancedDialog dialog = LoadSynthesisAdvancedDialog();
  IterationsSliderChanged(dialog, 4);
  EXPECT_EQ(dialog.iterCount, 4);
  IterationsValueChanged(dialog, 9);
  EXPECT_EQ(dialog.values.iterations, 9);
  // These are the nearest values outside the range on either side; 9, accepted just before, is its
  // upper end.
  for (int bad : {0, 10}) {
    IterationsValueChanged(dialog, bad);
    EXPECT_EQ(dialog.iterCount, ITERATIONS_MINIMUM);
    EXPECT_EQ(dialog.values.iterations, 9);
  }
  // Each bad value raises one box, so the second belongs to 10.
  ASSERT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[1].text, "Iterations must be in the range 1 to 9");
  EXPECT_EQ(user.boxes[1].title, "Iterations");
  EXPECT_EQ(user.boxes[1].icon, Icon::Information);
  StoreSynthesisAdvancedOptions(dialog);
  EXPECT_EQ(SynthesisAdvancedOptions().iterations, 9);
}

} // namespace
} // namespace kelt
