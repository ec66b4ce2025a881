// The implementation options record and the rules of its dialog: the family
// table, loading and saving, the effort range check and the Create RPMs box
// the make command asks about.
#include "ImplementationFixture.h"

#include "implement/QRVW01M.h"
#include "project/ProjectStatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelt::test {
namespace {

using Changes = std::vector<std::string>;

// Every control of the state, named, in a fixed order.
std::vector<std::pair<std::string, const OptionControl*>>
Controls(const ImplementationOptionsState& s) {
  // The pointers refer into the state passed in, so it must outlive the result; a temporary must
  // not be passed. A control left out of this table is invisible to Diff, and the tests would not
  // notice a change to it.
  return {{"Mh3dFrame2", &s.Mh3dFrame2},
          {"lblLeft", &s.lblLeft},
          {"lblRight", &s.lblRight},
          {"intPlacement", &s.intPlacement},
          {"sldPlacement", &s.sldPlacement},
          {"intRouting", &s.intRouting},
          {"sldRouting", &s.sldRouting},
          {"cbxKDEVPerformance", &s.cbxKDEVPerformance},
          {"cbxPackDesign", &s.cbxPackDesign},
          {"cbxTrimUnconnected", &s.cbxTrimUnconnected},
          {"cbxMergeFFIO", &s.cbxMergeFFIO},
          {"cbxUseGlobalBuffers", &s.cbxUseGlobalBuffers},
          {"cbxCreateRPMS", &s.cbxCreateRPMS},
          {"cbxUnusedGlobalBuffers", &s.cbxUnusedGlobalBuffers},
          {"optCLBS0", &s.optCLBS[0]},
          {"optCLBS1", &s.optCLBS[1]},
          {"optCLBS2", &s.optCLBS[2]}};
}

// What changed between two states: "name value" for a new value, "name off"
// or "name on" for a new enabled state.
Changes Diff(const ImplementationOptionsState& before,
             const ImplementationOptionsState& after) {
  // Compares only value and enabled, not text or visibility. A control with both changed gives two
  // entries, value first, such as "cbxMergeFFIO 0" and then "cbxMergeFFIO off"; the expected lists
  // below depend on that order.
  Changes changes;
  const auto a = Controls(before);
  const auto b = Controls(after);
  // Both lists come from the same table, so equal indexes mean the same control.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].second->value != b[i].second->value)
      changes.push_back(a[i].first + " " + std::to_string(b[i].second->value));
    if (a[i].second->enabled != b[i].second->enabled)
      changes.push_back(a[i].first + (b[i].second->enabled ? " on" : " off"));
  }
  return changes;
}

// A loaded dialog whose every box is ticked, CLBS "Partially Used", and
// whose CLBS elements are all disabled, so both forcing and enabling show.
ImplementationOptionsState EverythingOn() {
  ImplementationOptionsState state;
  // Efforts of 3 and every switch at 1, so any value forced to 0 stands out.
  const ImplementationOptionsRecord record{3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  // QF1520 is a family for which AdaptToFamily changes nothing, so the ticks survive loading.
  LoadOptions(state, record, "QF1520", "");
  // Disabled by hand because an element that is already enabled could not show that a family
  // enables it. The other side of this is that a family disabling these elements leaves no entry
  // in the difference.
  for (OptionControl& element : state.optCLBS)
    element.enabled = false;
  return state;
}

// What QF1100 and QF1200 do. The frame, labels and effort controls are disabled but keep their
// values, hence no value entries for them. The five boxes are cleared as well as disabled, and the
// middle CLBS element loses its selection. cbxPackDesign and cbxTrimUnconnected are absent because
// they stay as they were.
const Changes kGroupB = {"Mh3dFrame2 off",
                         "lblLeft off",
                         "lblRight off",
                         "intPlacement off",
                         "sldPlacement off",
                         "intRouting off",
                         "sldRouting off",
                         "cbxKDEVPerformance 0",
                         "cbxKDEVPerformance off",
                         "cbxMergeFFIO 0",
                         "cbxMergeFFIO off",
                         "cbxUseGlobalBuffers 0",
                         "cbxUseGlobalBuffers off",
                         "cbxCreateRPMS 0",
                         "cbxCreateRPMS off",
                         "cbxUnusedGlobalBuffers 0",
                         "cbxUnusedGlobalBuffers off",
                         "optCLBS1 0"};
// QF1200A only enables the three elements and forces no value.
const Changes kQf1200A = {"optCLBS0 on", "optCLBS1 on", "optCLBS2 on"};
// QF1400 clears and disables a single box.
const Changes kQf1400 = {"cbxPackDesign 0", "cbxPackDesign off"};

// The family from the status table and the one from KELT.INI are separate inputs, because which of
// them counts depends on the first.
struct FamilyCase {
  const char* name;
  std::string statusFamily;
  std::string iniFamily;
  Changes expected;
};
void PrintTo(const FamilyCase& c, std::ostream* os) {
  *os << c.name;
}

class AdaptToFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(AdaptToFamilyTest, ForcesDisablesAndEnablesByFamily) {
  const ImplementationOptionsState before = EverythingOn();
  // A copy is adapted, so the untouched state remains for the comparison.
  ImplementationOptionsState after = before;
  AdaptToFamily(after, GetParam().statusFamily, GetParam().iniFamily);
  EXPECT_EQ(Diff(before, after), GetParam().expected);
}

// The rows fix how the two names combine. KELT.INI counts only when the status family is QF1200 in
// either case: QF1200 with QF1200A acts as QF1200A, while QF1400 with QF1100 stays QF1400. An
// empty entry leaves QF1200 itself in force, but lower-case qf1200 then matches nothing. The name
// finally chosen is compared with regard to case, so qf1100 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Families, AdaptToFamilyTest,
    ::testing::Values(
        FamilyCase{"qf1100", "QF1100", "", kGroupB},
        FamilyCase{"qf1200", "QF1200", "", kGroupB},
        FamilyCase{"qf1200a_enables_every_clbs_element", "QF1200A", "",
                   kQf1200A},
        // optCLBS(0) is already off in EverythingOn; its value stays 0.
        FamilyCase{"qf1400", "QF1400", "", kQf1400},
        FamilyCase{"qf1520_changes_nothing", "QF1520", "", {}},
        FamilyCase{"qf1700_changes_nothing", "QF1700", "", {}},
        FamilyCase{
            "lower_case_status_family_alone_changes_nothing", "qf1100", "", {}},
        FamilyCase{"status_qf1200_with_ini_family_takes_the_ini", "QF1200",
                   "QF1200A", kQf1200A},
        FamilyCase{"status_qf1200_ini_lower_case_matches_nothing",
                   "QF1200",
                   "qf1200",
                   {}},
        FamilyCase{"status_lower_qf1200_takes_the_ini", "qf1200", "QF1400",
                   kQf1400},
        FamilyCase{
            "status_lower_qf1200_empty_ini_matches_nothing", "qf1200", "", {}},
        FamilyCase{"other_status_family_ignores_the_ini", "QF1400", "QF1100",
                   kQf1400}),
    [](const ::testing::TestParamInfo<FamilyCase>& row) {
      // Used in the test name, hence the underscores in place of blanks.
      return row.param.name;
    });

TEST(ImplementationOptionsLoad, Qf1400WithoutClbsNoneSelectsNothingAndKeepsIt) {
  ImplementationProject project({"QF1400", "4010", "PQ160", "-4"});
  // Asks for the first CLBS element, which QF1400 does not allow to be selected.
  ImplementationOptions().CLBS = 0;
  const ImplementationOptionsState state = OpenImplementationOptions();
  for (const OptionControl& element : state.optCLBS)
    EXPECT_EQ(element.value, 0);
  // With no element selected, saving must still give 0 and not some other choice, so opening the
  // dialog and pressing OK does not alter the record.
  SaveOptions(state, ImplementationOptions());
  EXPECT_EQ(ImplementationOptions().CLBS, 0);
}

TEST(ImplementationOptionsLoad, RecordIntoControls) {
  ImplementationProject project({"QF1520", "4010", "PQ160", "-4"});
  // The efforts differ, 3 and 4, so mixing up placement and routing would be caught.
  ImplementationOptions() = {3, 4, 0, 1, 0, 1, 1, 1, 0, 1};
  const ImplementationOptionsState state = OpenImplementationOptions();
  EXPECT_EQ(state.sldPlacement.value, 3);
  EXPECT_EQ(state.intPlacement.text, "3");
  EXPECT_EQ(state.sldRouting.value, 4);
  EXPECT_EQ(state.intRouting.text, "4");
  EXPECT_EQ(state.optCLBS[1].value, 1);
  // Both values are expected to be 0, so a zero sum says that neither of the other elements is
  // selected.
  EXPECT_EQ(state.optCLBS[0].value + state.optCLBS[2].value, 0);
  // Saved unchanged: the dialog shows exactly the record.
  ImplementationOptionsRecord saved;
  // Saved into a fresh record, not the global one, so that equality shows every field made the
  // trip.
  SaveOptions(state, saved);
  EXPECT_EQ(saved, ImplementationOptions());
}

struct RpmsCase {
  const char* name;
  std::string statusFamily;
  std::string iniFamily;
  bool boxOn;
};
void PrintTo(const RpmsCase& c, std::ostream* os) {
  *os << c.name;
}

class CreateRPMsBoxTest : public ::testing::TestWithParam<RpmsCase> {};

// The family is tried with the option on and then off. It can only veto: a record with the option
// at 0 gives false whatever the family.
TEST_P(CreateRPMsBoxTest, OnAsTheDialogShowsItForTheFamily) {
  ImplementationOptionsRecord record;
  record.CreateRPMS = 1;
  EXPECT_EQ(
      CreateRPMsBoxOn(record, GetParam().statusFamily, GetParam().iniFamily),
      GetParam().boxOn);
  record.CreateRPMS = 0;
  EXPECT_FALSE(
      CreateRPMsBoxOn(record, GetParam().statusFamily, GetParam().iniFamily));
}

// Here the KELT.INI family wins whenever it is not empty, and case does not matter: QF1400 with
// qf1200a is off, QF1200 with QF1400 is on. With an empty entry the status family decides.
// AdaptToFamily combines the same two names by a different rule, so its table cannot be carried
// over.
INSTANTIATE_TEST_SUITE_P(
    Families, CreateRPMsBoxTest,
    ::testing::Values(
        RpmsCase{"qf1100", "QF1100", "", false},
        RpmsCase{"qf1200", "QF1200", "", false},
        RpmsCase{"qf1200a", "QF1200A", "", false},
        RpmsCase{"qf1400", "QF1400", "", true},
        RpmsCase{"qf1520", "QF1520", "", true},
        RpmsCase{"qf1810", "QF1810", "", true},
        RpmsCase{"ini_lower_qf1200a_forces_off", "QF1400", "qf1200a", false},
        RpmsCase{"ini_qf1400_over_status_qf1200", "QF1200", "QF1400", true}),
    [](const ::testing::TestParamInfo<RpmsCase>& row) {
      return row.param.name;
    });

// The overload without arguments takes the record, the status family and KELT.INI by itself. The
// first expectation fails if the status family QF1400 is used in place of the QF1200A in the file.
TEST(CreateRPMsBox, CurrentProjectReadsKeltIni) {
  ImplementationProject project({"QF1400", "4010", "PQ160", "-4"}, "top.1",
                                "[settings]\r\nfamily_type=QF1200A\r\n");
  ImplementationOptions().CreateRPMS = 1;
  EXPECT_FALSE(CreateRPMsBoxOn());
  // An emptied entry falls back to the status family QF1400. The answer changes within one test,
  // so the file must be read on each call.
  project.Write("KELT.INI", "[settings]\r\nfamily_type=\r\n");
  EXPECT_TRUE(CreateRPMsBoxOn());
}

TEST(ImplementationOptionsDialog, Qf1200OkStoresTheForcedZerosUntilDefaults) {
  ImplementationProject project({"QF1200", "4010", "PQ160", "-4"});
  // Differs from the start value, so that keeping it can be told from resetting it.
  ImplementationOptions().Placement = 3;
  ImplementationOptionsState state = OpenImplementationOptions();
  // Stands for OK: the zeros forced for the family are written to the global record, not just
  // displayed.
  SaveOptions(state, ImplementationOptions());
  // Starts from the defaults, so the fields not named below are expected to be unchanged.
  ImplementationOptionsRecord expected;
  expected.Placement = 3; // disabled, yet kept: it still picks -Y
  expected.KDEVPerformance = 0;
  expected.UnusedGlobalBuffers = 0;
  expected.MergeFFIO = 0;
  expected.UseGlobalBuffers = 0;
  expected.CreateRPMS = 0;
  EXPECT_EQ(ImplementationOptions(), expected);

  // Another family later: the zeros stay.
  ProjectStatus(STATUS_FAMILY, "QF1400");
  // Loading for QF1400 no longer forces these boxes to 0, but the record now holds the zeros
  // itself, and saving writes them again.
  state = OpenImplementationOptions();
  SaveOptions(state, ImplementationOptions());
  EXPECT_EQ(ImplementationOptions(), expected);

  // Defaults, then Cancel: the record is at the defaults already.
  ImplementationOptionsDefaults(state);
  // Checked without a call to SaveOptions: the defaults routine changes the global record as well
  // as the state.
  EXPECT_EQ(ImplementationOptions(), ImplementationOptionsRecord{});
  EXPECT_EQ(state.cbxKDEVPerformance.value, 1);
  // The default CLBS choice is the last element.
  EXPECT_EQ(state.optCLBS[2].value, 1);
  EXPECT_FALSE(state.cbxPackDesign.enabled); // QF1400 again
}

// The text as typed, whether it is accepted, and where the scroll bar must stand afterwards.
struct EffortCase {
  const char* name;
  Effort effort;
  std::string typed;
  bool taken;
  int barAfter; // the scroll bar starts at 2
};
void PrintTo(const EffortCase& c, std::ostream* os) {
  *os << c.name;
}

class EffortEntryTest : public ::testing::TestWithParam<EffortCase> {};

TEST_P(EffortEntryTest, TakesOneToFourAndRefusesEverythingElse) {
  const EffortCase& c = GetParam();
  // Must exist before the entry is checked, since it records the message box that a refusal shows.
  const RecordingUserPort user;
  ImplementationOptionsState state;
  // The default record puts both bars at 2, which is why every refused row expects 2.
  LoadOptions(state, {}, "QF1400", "");
  EXPECT_EQ(EffortEntered(state, c.effort, c.typed), c.taken);
  // Picks the pair of controls the row is about, so one body serves both efforts and checks the
  // matching message.
  const bool placement = c.effort == Effort::Placement;
  const OptionControl& bar = placement ? state.sldPlacement : state.sldRouting;
  const OptionControl& entry =
      placement ? state.intPlacement : state.intRouting;
  // For "003" the bar moves to 3 and the entry is rewritten as "3". For "5" the bar stays at 2
  // while the entry goes back to "1".
  EXPECT_EQ(bar.value, c.barAfter);
  // A refused value sets the entry back to its minimum; the bar keeps its.
  EXPECT_EQ(entry.text, c.taken ? std::to_string(c.barAfter) : "1");
  // An accepted value must be silent. The return keeps these rows away from the box checks below.
  if (c.taken) {
    EXPECT_TRUE(user.boxes.empty());
    return;
  }
  ASSERT_EQ(user.boxes.size(), 1u);
  const std::string what = placement ? "Placement" : "Routing";
  EXPECT_EQ(user.boxes[0].text, what + " must be in the range 1 to 4");
  EXPECT_EQ(user.boxes[0].title, what);
  EXPECT_EQ(user.boxes[0].icon, Icon::Information);
  EXPECT_EQ(user.boxes[0].buttons, Buttons::Ok);
}

// Blanks around the number are ignored, but otherwise only digits are allowed, so "+3", "2.5" and
// "3x" are refused. The long rows guard against overflow: the string of nines is refused rather
// than wrapped into range, while 24 zeros and a 3 count as 3, so length alone is no reason to
// refuse.
INSTANTIATE_TEST_SUITE_P(
    Entries, EffortEntryTest,
    ::testing::Values(
        EffortCase{"one", Effort::Placement, "1", true, 1},
        EffortCase{"four_with_blanks", Effort::Routing, " 4 ", true, 4},
        EffortCase{"leading_zeros", Effort::Placement, "003", true, 3},
        EffortCase{"zero", Effort::Placement, "0", false, 2},
        EffortCase{"five", Effort::Routing, "5", false, 2},
        EffortCase{"empty", Effort::Placement, "", false, 2},
        EffortCase{"blanks_only", Effort::Routing, "   ", false, 2},
        EffortCase{"letters", Effort::Placement, "abc", false, 2},
        EffortCase{"negative", Effort::Placement, "-1", false, 2},
        EffortCase{"plus_sign", Effort::Routing, "+3", false, 2},
        EffortCase{"decimal", Effort::Placement, "2.5", false, 2},
        EffortCase{"digits_then_letters", Effort::Routing, "3x", false, 2},
        EffortCase{"huge", Effort::Placement, "99999999999999999999999", false,
                   2},
        EffortCase{"huge_with_leading_zeros", Effort::Routing,
                   "0000000000000000000000003", true, 3}),
    [](const ::testing::TestParamInfo<EffortCase>& row) {
      return row.param.name;
    });

TEST(EffortScrollBar, EntryFollowsTheBar) {
  // Not loaded from a record: scrolling sets both the bar and the entry, so it does not depend on
  // earlier values. The two efforts go to opposite ends of the range to show that they do not
  // disturb each other.
  ImplementationOptionsState state;
  EffortScrolled(state, Effort::Placement, 4);
  EffortScrolled(state, Effort::Routing, 1);
  EXPECT_EQ(state.intPlacement.text, "4");
  EXPECT_EQ(state.sldPlacement.value, 4);
  EXPECT_EQ(state.intRouting.text, "1");
  EXPECT_EQ(state.sldRouting.value, 1);
}

} // namespace
} // namespace kelt::test
