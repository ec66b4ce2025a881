// Failed synthesis steps with the real stand-ins: which box, which file is
// offered in Notepad, which steps ran and what the implementation is told;
// names that would be shell syntax; a project directory that cannot be
// written.
#include "SynthesisFixture.h"

#include "synth/Synthesis.h"
#include "tests/support/Mounts.h"

#include <fstream>

namespace kelt {
namespace {

struct FailureCase {
  const char* name;
  const char* tool;    // the stand-in told to fail
  const char* failOn;  // its FAIL_ON setting
  int hierarchy;       // hierarchy choice of the run
  int result;          // what Synthesize returns
  std::string message; // the failure box
  std::string offered; // the file Notepad opens on Yes
  std::size_t steps;   // tool runs, the failed one included
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure output
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// The step count shows where a run stops: a failed compilation leaves 1 run, a failed second step
// 2, and the schematic row 3 because compilation and synthesis came before it. Only that last row
// expects result 1.
const FailureCase kFailureCases[] = {
    {"Compile", "snth", "vhdl", HIER_MAINTAIN, 0,
     "VHDL compilation did not complete.  View errors?", "top.lis", 1},
    {"Hierarchy", "snth", "fla_premap", HIER_FLATTEN_POST, 0,
     "Synthesis did not complete.  View errors?", "synth.log", 2},
    {"Synthesis", "snth", "synth", HIER_MAINTAIN, 0,
     "Synthesis did not complete.  View errors?", "synth.err", 2},
    // The schematic is not needed by the implementation: it may go on.
    {"Schematic", "schgen", "schgen", HIER_MAINTAIN, 1,
     "Schematic creation did not complete.  View errors?", "quillon1.log", 3},
};

// The fixture already derives from testing::Test, so WithParamInterface is enough to add GetParam.
class SynthesizeFailure : public test::SynthesisFixture,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SynthesizeFailure, ReportsTheStepAndOffersItsErrors) {
  const FailureCase& c = GetParam();
  standins->Set(c.tool, "FAIL_ON", c.failOn);
  SynthesisAdvancedOptions().hierarchy = c.hierarchy;
  SetDebugMessages(false);

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), c.result);

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, c.message);
  EXPECT_EQ(user.boxes[0].title, "");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.boxes[0].buttons, Buttons::YesNo);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_EQ(ToolRuns().size(), c.steps);
  const auto notepad = RunsOf(standins->Runs(), "notepad");
  ASSERT_EQ(notepad.size(), 1u);
  // The path holds a space ("project dir"), yet it must reach Notepad as one argument.
  EXPECT_EQ(notepad[0].args,
            std::vector<std::string>{dir / ("project dir/" + c.offered)});
}

TEST_P(SynthesizeFailure, NoOpensNothing) {
  standins->Set(GetParam().tool, "FAIL_ON", GetParam().failOn);
  SynthesisAdvancedOptions().hierarchy = GetParam().hierarchy;
  SetDebugMessages(false);
  // Set before the run, since the box is answered while Synthesize is still working. The result is
  // the same as with Yes: the answer decides about Notepad alone.
  user.yesNoAnswer = Answer::No;

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), GetParam().result);

  EXPECT_TRUE(RunsOf(standins->Runs(), "notepad").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SynthesizeFailure, ::testing::ValuesIn(kFailureCases),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      // Becomes the last part of the test name, as in
      // Steps/SynthesizeFailure.NoOpensNothing/Compile, so names in the table must be unique and
      // made of letters, digits or underscores.
      return std::string(param.param.name);
    });

using SynthesizeNames = test::SynthesisFixture;

TEST_F(SynthesizeNames, ShellCharactersInNamesRunNothingElse) {
  // Each touch sits in a different shell construct: after a semicolon, in $( ) and in backquotes.
  // The blank and the stray quotes would split the name or unbalance a command line that was
  // quoted carelessly.
  const std::string name = "my top;touch x$(touch y)`touch z`'q\"";
  WriteDesign(name, name);
  standins->Set("snth", "ENTITY", name);
  SynthesisAdvancedOptions().entityName = name;
  SynthesisAdvancedOptions().voltage = "$(touch v)";
  SetDebugMessages(false);
  user.yesNoAnswer = Answer::No;

  EXPECT_EQ(Synthesize(project, name, "QF1400"), 1);

  const auto runs = standins->Runs();
  const auto snth = RunsOf(runs, "snth");
  ASSERT_EQ(snth.size(), 2u);
  // The whole name must arrive as a single argument, unchanged. The arguments are compared as a
  // list because a joined line would hide a split at the blank.
  EXPECT_EQ(snth[0].args, (std::vector<std::string>{"-vhdl", name}));
  EXPECT_EQ(snth[1].args,
            (std::vector<std::string>{"-synth", "-iopad", "-xtech", name}));
  const auto schgen = RunsOf(runs, "schgen");
  ASSERT_EQ(schgen.size(), 1u);
  EXPECT_EQ(schgen[0].args, (std::vector<std::string>{name, "-sheet", "bl"}));
  // A file with one of these names would mean that a shell ran the matching touch; x, y and z come
  // from the entity name, v from the voltage.
  for (const char* planted : {"x", "y", "z", "v"}) {
    EXPECT_FALSE(
        std::filesystem::exists(dir / ("project dir/" + std::string(planted))))
        << planted;
  }
  // The voltage is kept in synth.ini as plain text, neither expanded nor quoted.
  EXPECT_NE(ProjectFile("synth.ini").find("voltage $(touch v)\n"),
            std::string::npos);
  EXPECT_FALSE(ProjectFile("wir/" + name + ".1").empty());
}

using SynthesizeUnwritable = test::SynthesisFixture;

// The lines end in a bare newline, but the blank line that closes the file is a carriage return
// and newline.
const std::string kDefaultIniBytes =
    "technology QF1400\ncpu_effort high\nredundancy_removal on\n\r\n";

TEST_F(SynthesizeUnwritable, ReadOnlyProjectKeepsSynthIniAndRunsNothing) {
  // The old file names another technology than the run asks for, so a rewritten synth.ini could
  // not pass for the old one.
  dir.Write("project dir/synth.ini", "technology QF1200\n\r\n");
  test::ReadOnlyDir readOnly(project);
  if (!readOnly.Available()) {
    GTEST_SKIP() << "no read-only directory can be made here";
  }
  SetDebugMessages(false);

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 0);

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "DOS Error #  70 occurred: Permission denied, Synthesize: "
            "Writing " +
                dir / "project dir/synth.ini");
  EXPECT_EQ(ProjectFile("synth.ini"), "technology QF1200\n\r\n");
  EXPECT_TRUE(ToolRuns().empty());
}

TEST_F(SynthesizeUnwritable, FullDiskKeepsSynthIniWhole) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.Available()) {
    GTEST_SKIP() << "no small file system can be mounted here";
  }
  const std::string full = disk.Path() + "/project";
  std::filesystem::create_directory(full);
  { std::ofstream(full + "/synth.ini", std::ios::binary) << "old\n\r\n"; }
  // Filled only after the old synth.ini is written; the temporary stream above is closed at the
  // end of its statement, so its bytes are in the file by then.
  disk.Fill();
  SetDebugMessages(false);

  EXPECT_EQ(Synthesize(full, "top", "QF1400"), 0);

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_NE(user.boxes[0].text.find("Disk is full, Synthesize: Writing"),
            std::string::npos)
      << user.boxes[0].text;
  // The old bytes must survive complete: a write that emptied the file before it ran out of room
  // would fail here.
  EXPECT_EQ(test::ReadBytes(full + "/synth.ini"), "old\n\r\n");
  EXPECT_TRUE(ToolRuns().empty());
}

TEST_F(SynthesizeUnwritable, BatchFileThatCannotBeWrittenIsNamedNotJudged) {
  // A directory in the way of the step batch file.
  dir.MakeDir("project dir/quillon1.bat");
  SetDebugMessages(false);

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 0);

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "DOS Error #  75 occurred: Access denied, RunSynthStep: Creating " +
                dir / "project dir/quillon1.bat");
  EXPECT_TRUE(ToolRuns().empty());
  // synth.ini is written before the batch file, so it already holds the new settings when the run
  // stops.
  EXPECT_EQ(ProjectFile("synth.ini"), kDefaultIniBytes);
}

TEST_F(SynthesizeUnwritable, StaleNetlistThatCannotBeDeletedStopsTheRun) {
  dir.Write("project dir/wir/top.1", "old netlist");
  // Deleting a file needs write permission on its directory, so a read-only wir is enough to keep
  // the old netlist there.
  test::ReadOnlyDir readOnly(dir / "project dir/wir");
  if (!readOnly.Available()) {
    GTEST_SKIP() << "no read-only directory can be made here";
  }
  SetDebugMessages(false);

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 0);

  // Compiled, then stopped before a synthesis that would be judged by the
  // old netlist.
  EXPECT_EQ(ToolRuns(), std::vector<std::string>{"snth -vhdl top"});
  ASSERT_EQ(user.boxes.size(), 1u);
  // rfind from position 0 tests how the text begins, which leaves the wording after the error
  // number open.
  EXPECT_EQ(user.boxes[0].text.rfind("DOS Error #  70 occurred: ", 0), 0u)
      << user.boxes[0].text;
  EXPECT_NE(user.boxes[0].text.find("Synthesize: Deleting"), std::string::npos);
}

} // namespace
} // namespace kelt
