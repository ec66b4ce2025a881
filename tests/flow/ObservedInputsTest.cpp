// Judging a step by what its observed tools read: the designs of one
// project stay apart, a file outside the project that a tool read counts,
// a name a tool looked for and missed counts once it appears, and a run
// that could not be observed leaves the rule's sets in charge.
#include "FlowFixture.h"

#include "core/Environment.h"
#include "core/TracedRuns.h"
#include "flow/ContentJudge.h"
#include "record/ObservedInputs.h"
#include "record/StepFacts.h"

#include <fstream>
#include <functional>

namespace kelt::flow::test {
namespace {

using kelt::test::TempDir;

// The changes in AfterRun are lambdas outside the class that are handed the fixture, so whatever
// they use, File() included, has to be public.
class ObservedStep : public FlowProject {
public:
  using FlowProject::File;

protected:
  void SetUp() override {
    FlowProject::SetUp();
    // The list and the installation both point at a second temporary directory, outside the
    // project. That makes ADD4.1 a file of the vendor library, which the reasons name as
    // "kmods/ADD4.1 in the vendor library".
    SetKdevList(vendor.Path());
    InstallationDirectories found;
    found.kdevLibrary = vendor / "unified";
    SetInstallation(found);
    File("SCH/top.1", 10, "top sheet");
    File("SCH/top.2", 10, "second sheet");
    vendor.Write("unified/kmods/ADD4.1", "library sheet");
  }
  void TearDown() override {
    // These settings and the noted runs are not members of the fixture and would outlive it,
    // leaving the next test with a deleted directory and this test's accesses.
    SetKdevList("");
    SetInstallation({});
    ClearTracedRuns();
  }

  // One good netlist run whose snl did what `accesses` say.
  void RunNetlister(const std::vector<FileAccess>& accesses,
                    bool observed = true) {
    // The order follows a real run: facts are taken before the tool starts, then the log appears
    // at t+20, later than the sheets at t+10, then the accesses are noted, and only then is the
    // run recorded as good. AfterGoodRun needs the noted accesses to be there already.
    UpdateJudge judge({design, &record, false}, &TestTime);
    const UpdateNode& netlist = NodeOf(UpdateStage::Netlist);
    StepFacts facts = judge.BeforeRun(netlist);
    File("snl.log", 20, "0 error(s)");
    AccessList list;
    list.observed = observed;
    list.why = observed ? "" : "ptrace: Operation not permitted";
    list.accesses = accesses;
    NoteTracedRun({"snl top.1 > snl.log", list, {}});
    ASSERT_TRUE(judge.AfterGoodRun(netlist, std::move(facts)))
        << record.Error();
  }

public:
  std::string Reason() {
    // A new judge for each question, so the answer comes from the record and the files as they are
    // now and not from anything an earlier judge may have held.
    UpdateJudge judge({design, &record, false}, &TestTime);
    return judge.Judge(NodeOf(UpdateStage::Netlist)).reason;
  }
  std::string InProject(const std::string& name) { return dir / name; }

  TempDir vendor;
};

FileAccess Read(const std::string& path) {
  return {AccessKind::Read, "snl", path};
}

struct AfterRun {
  const char* name;
  std::function<void(ObservedStep&)> change;
  const char* reason;
};

class ObservedChange : public ObservedStep,
                       public ::testing::WithParamInterface<AfterRun> {};

TEST_P(ObservedChange, MakesTheStepOutOfDateOnlyWhereItsToolsRead) {
  // One access of each kind that matters: a project sheet, a library sheet, a name not found, and
  // the log, which is both written and read back. SCH/top.2 exists but is left out on purpose, for
  // the case that edits it.
  RunNetlister({Read(InProject("SCH/top.1")),
                Read(vendor / "unified/kmods/ADD4.1"),
                {AccessKind::Absent, "snl", InProject("SCH/extra.1")},
                {AccessKind::Write, "snl", InProject("snl.log")},
                Read(InProject("snl.log"))});
  // Without this check a step that was out of date from the start could pass for one made so by
  // the change.
  ASSERT_EQ(Reason(), "up to date");
  GetParam().change(*this);
  EXPECT_EQ(Reason(), GetParam().reason);
}

// Takes a full path, so it can also reach the vendor directory. The stream is a temporary that
// closes at the end of the statement, so the bytes are in the file before the step is judged
// again.
void Rewrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObservedChange,
    ::testing::Values(
        AfterRun{"the sheet it read",
                 [](ObservedStep& s) {
                   Rewrite(s.InProject("SCH/top.1"), "top sheet, edited");
                 },
                 "out of date: top.1 changed (content) after snl.log was "
                 "made"},
        AfterRun{"a library sheet in the installation",
                 [](ObservedStep& s) {
                   Rewrite(s.vendor / "unified/kmods/ADD4.1",
                           "library sheet, edited");
                 },
                 "out of date: kmods/ADD4.1 in the vendor library changed "
                 "(content), read by snl"},
        AfterRun{"the name it looked for appears",
                 [](ObservedStep& s) { s.File("SCH/extra.1", 30, "new"); },
                 "out of date: extra.1 is new since the last good run (snl "
                 "looked for it)"},
        AfterRun{"a sheet of another design appears",
                 [](ObservedStep& s) { s.File("SCH/other.1", 30, "other"); },
                 "up to date"},
        AfterRun{"a sheet it did not read changes",
                 [](ObservedStep& s) {
                   Rewrite(s.InProject("SCH/top.2"), "second sheet, edited");
                 },
                 "up to date"},
        AfterRun{"the log it wrote and read back changes",
                 [](ObservedStep& s) { s.File("snl.log", 40, "0 error(s) "); },
                 "out of date: snl.log changed since Functional Simulation "
                 "made it"}),
    [](const auto& p) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // "_". Two names that differ only in such characters would clash. The cast matters because
      // isalnum is undefined for negative values.
      std::string name = p.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
          c = '_';
      return name;
    });

TEST_F(ObservedStep, AnUnobservedRunLeavesTheRulesSetsInCharge) {
  // The read is handed over but marked as not observed, so it must not narrow the inputs. The same
  // new sheet, other.1, leaves an observed step up to date in the cases above.
  RunNetlister({Read(InProject("SCH/top.1"))}, false);
  File("SCH/other.1", 30, "other");
  EXPECT_EQ(Reason(), "out of date: other.1 is new since the last good run");
}

TEST_F(ObservedStep, TheRecordKeepsTheObservedSetWithItsTools) {
  RunNetlister({Read(InProject("SCH/top.1")),
                Read(vendor / "unified/kmods/ADD4.1"),
                {AccessKind::Execute, "sh", "/bin/sh"},
                {AccessKind::Read, "sh", "/usr/lib/locale/C.utf8/LC_CTYPE"},
                {AccessKind::Write, "snl", InProject("snl.log")}});
  const std::optional<StepFacts> facts =
      record.GoodFacts(design.designName, "funcsim");
  ASSERT_TRUE(facts && facts->observed);
  std::vector<std::string> inputs;
  // A missing hash adds a suffix that the expected texts do not have, so the comparison below also
  // proves that each input was hashed. Sorting makes it independent of the order in which they
  // were kept.
  for (const FileFacts& f : facts->inputs)
    inputs.push_back(ShownName(f.path, dir.Path()) + " by " + f.by +
                     (f.hash ? "" : " (no hash)"));
  std::sort(inputs.begin(), inputs.end());
  // The system's files are summed up by the program that read them.
  EXPECT_EQ(inputs, (std::vector<std::string>{
                        "/bin/sh by sh", "SCH/top.1 by snl",
                        "kmods/ADD4.1 in the vendor library by snl"}));
  ASSERT_EQ(facts->written.size(), 1u);
  EXPECT_EQ(ShownName(facts->written[0].path, dir.Path()), "snl.log");
  // The text form reads back the same.
  const std::optional<StepFacts> again = DecodeFacts(EncodeFacts(*facts));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->observed);
  EXPECT_EQ(again->inputs, facts->inputs);
  EXPECT_EQ(again->written, facts->written);
}

TEST(AccessListText, ReadsBackWhatWasWrittenAndRefusesTheCutShort) {
  AccessList list;
  // The tool's name has a space, and the path a space, a backslash and a line break. The text form
  // separates fields by spaces and entries by lines, so these come back whole only if they are
  // escaped.
  list.accesses = {{AccessKind::Read, "my tool", "/p/a b\\c\nd"},
                   {AccessKind::Absent, "snl", "/p/SCH/x.1"}};
  const std::string text = EncodeAccessList(list);
  const std::optional<AccessList> back = DecodeAccessList(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->observed);
  EXPECT_EQ(back->accesses, list.accesses);
  // Three texts that must be refused: one short of its last byte, one without the heading line,
  // and one whose path is not absolute.
  EXPECT_FALSE(DecodeAccessList(text.substr(0, text.size() - 1)));
  EXPECT_FALSE(DecodeAccessList("R snl /p/x\n"));
  EXPECT_FALSE(DecodeAccessList("kelt-observe 1\nR snl relative\n"));
  AccessList refused;
  refused.observed = false;
  refused.why = "ptrace: Operation not permitted";
  const std::optional<AccessList> why =
      DecodeAccessList(EncodeAccessList(refused));
  ASSERT_TRUE(why);
  EXPECT_FALSE(why->observed);
  EXPECT_EQ(why->why, refused.why);
}

} // namespace
} // namespace kelt::flow::test
