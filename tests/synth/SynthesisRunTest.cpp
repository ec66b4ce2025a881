// Synthesize end to end with the real launcher and the stand-in tools:
// synth.ini as bytes on disk, the steps' command lines in order (as the
// debug boxes show them and as the tools received them), the closing box.
#include "SynthesisFixture.h"

#include "synth/Synthesis.h"
#include "synth/SynthesisLines.h"
#include "tests/support/TempDir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <functional>

namespace kelt {
namespace {

using Options = SynthesisOptionsRecord;
using Advanced = SynthesisAdvancedOptionsRecord;

// One row of the run table: a change made to the default options and all that it should lead to. A
// row names only what differs from the defaults, so its expectations show the effect of that
// change alone.
struct RunCase {
  const char* name;
  // Called with the live records, not with copies, just before the run.
  std::function<void(Options&, Advanced&)> change;
  std::string ini; // the lines before the closing CR LF
  // The spelling is that of the debug boxes, blanks included. SplitWords turns it into what the
  // tools receive.
  std::vector<std::string> commands;
  std::string lastBox;
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

// Objects at namespace scope are built in the order they are written within one source file. The
// table below copies these strings, so they must stay above it.
const std::string kCompile = "snth -vhdl top";
// The two blanks after -synth are part of the expected text. Both -iopad and -xtech disappear in
// the row that sets addIoPads and packClbs to 0.
const std::string kSynth = "snth -synth  -iopad -xtech top";
const std::string kSchematic = "schgen top -sheet bl";
const std::string kDefaultIni =
    "technology QF1400\ncpu_effort high\nredundancy_removal on\n";
const std::string kReportQuestion = "Synthesis complete.  View report?";

// The four choices other than Maintain add one command between compilation and synthesis and leave
// synth.ini as it is. With the word fla_preopt the added command is "snth -fla_preopt top".
RunCase Hierarchy(const char* name, int choice, const std::string& word) {
  // The choice is captured by value because the function object is called long after this function
  // has returned.
  return {name,
          [choice](Options&, Advanced& a) { a.hierarchy = choice; },
          kDefaultIni,
          {kCompile, "snth -" + word + " top", kSynth, kSchematic},
          kReportQuestion};
}

// Defaults that need no line are left out of synth.ini: no flatten for COLLAPSE_OFF, no opt for
// OPTIMIZE_AREA, no max_delay while delayOn is 0. The lines that do appear keep a fixed order:
// technology, cpu_effort, flatten, opt, max_delay, redundancy_removal, then the operating points.
const RunCase kRunCases[] = {
    {"Defaults",
     [](Options&, Advanced&) {},
     kDefaultIni,
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
    {"DelayFiftyHasTwoBlanks",
     [](Options& o, Advanced&) { o.delayOn = 1; },
     "technology QF1400\ncpu_effort high\nmax_delay  50\n"
     "redundancy_removal on\n",
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
    {"DelayZero",
     [](Options& o, Advanced&) {
       // A target of 0 still gets its max_delay line, so it is delayOn and not the value that
       // decides whether the line is written.
       o.delayOn = 1;
       o.delay = 0;
     },
     "technology QF1400\ncpu_effort high\nmax_delay  0\n"
     "redundancy_removal on\n",
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
    {"IterationsThree",
     [](Options&, Advanced& a) { a.iterations = 3; },
     kDefaultIni,
     {kCompile, "snth -synth  -iopad -xtech -iterate  3 top", kSchematic},
     kReportQuestion},
    Hierarchy("FlattenPre", HIER_FLATTEN_PRE, "fla_preopt"),
    Hierarchy("FlattenPost", HIER_FLATTEN_POST, "fla_premap"),
    Hierarchy("DissolvePre", HIER_DISSOLVE_PRE, "dis_preopt"),
    Hierarchy("DissolvePost", HIER_DISSOLVE_POST, "dis_premap"),
    {"OnlyCompileWithFlatten",
     [](Options&, Advanced& a) {
       // The hierarchy step belongs to the compilation part and still runs. Synthesis and
       // schematic are left out, and the closing box has no report to offer.
       a.hierarchy = HIER_FLATTEN_PRE;
       a.onlyCompileVhdl = 1;
     },
     kDefaultIni,
     {kCompile, "snth -fla_preopt top"},
     "VHDL compilation complete"},
    {"OperatingPointsAsTyped",
     [](Options&, Advanced& a) {
       // Texts go out unaltered: the leading blank of " 3.3 V" gives two blanks after the word
       // voltage. The lines follow the file's own order, voltage, temperature, package, process,
       // whatever the order of assignment.
       a.package = "PQ 208";
       a.process = "TYPICAL";
       a.temperature = "25";
       a.voltage = " 3.3 V";
     },
     kDefaultIni + "voltage  3.3 V\ntemperature 25\npackage PQ 208\n"
                   "process TYPICAL\n",
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
    {"OneOperatingPoint",
     [](Options&, Advanced& a) { a.temperature = "85"; },
     kDefaultIni + "temperature 85\n",
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
    {"EveryOtherChoice",
     [](Options& o, Advanced& a) {
       // Each option here leaves its default. Options set to 0 make their line or switch vanish
       // instead of writing an "off", and without the schematic the run ends after synthesis but
       // still asks about the report.
       o.cpuEffort = CPU_EFFORT_MEDIUM;
       o.collapsing = COLLAPSE_HIGH;
       o.optimization = OPTIMIZE_SPEED;
       o.addIoPads = 0;
       o.packClbs = 0;
       o.generateSchematic = 0;
       a.removeRedundancy = 0;
       a.ignoreTimestamps = 1;
     },
     "technology QF1400\ncpu_effort medium\nflatten high\nopt speed\n",
     {kCompile, "snth -synth  -f top"},
     kReportQuestion},
    {"LowEffortNoOptimization",
     [](Options& o, Advanced&) {
       // Low effort writes no cpu_effort line at all, and OPTIMIZE_NONE is written as "opt off",
       // unlike the default area setting, which writes nothing.
       o.cpuEffort = CPU_EFFORT_LOW;
       o.collapsing = COLLAPSE_LOW;
       o.optimization = OPTIMIZE_NONE;
     },
     "technology QF1400\nflatten low\nopt off\nredundancy_removal on\n",
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
    {"MediumCollapsing",
     [](Options& o, Advanced&) { o.collapsing = COLLAPSE_MEDIUM; },
     "technology QF1400\ncpu_effort high\nflatten medium\n"
     "redundancy_removal on\n",
     {kCompile, kSynth, kSchematic},
     kReportQuestion},
};

class SynthesizeRun : public test::SynthesisFixture,
                      public ::testing::WithParamInterface<RunCase> {};

// The tool runs as the tools received them: words split as the interpreter
// split the quoted batch line.
std::vector<std::string> SplitWords(const std::vector<std::string>& commands) {
  std::vector<std::string> runs;
  for (const std::string& command : commands) {
    std::string words;
    for (std::size_t i = 0; i < command.size(); ++i) {
      // A blank is kept only after a character that is not a blank, so "snth -synth  -iopad"
      // becomes "snth -synth -iopad" and a leading blank is dropped.
      if (command[i] != ' ' || (i > 0 && command[i - 1] != ' ')) {
        words += command[i];
      }
    }
    runs.push_back(words);
  }
  return runs;
}

TEST_P(SynthesizeRun, WritesSynthIniAndRunsTheStepsInOrder) {
  const RunCase& c = GetParam();
  c.change(SynthesisOptions(), SynthesisAdvancedOptions());
  // The copy is taken after the row's change, so the comparison at the end sees only what the run
  // itself altered.
  const Options before = SynthesisOptions();
  user.yesNoAnswer = Answer::No; // the report question

  // The result is 1 when the steps succeeded and 0 when one failed.
  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 1);

  // Inside the file the lines end in a bare LF; the CR LF comes once, after the last of them. The
  // comparison is on bytes, so either kind in the wrong place fails.
  EXPECT_EQ(ProjectFile("synth.ini"), c.ini + "\r\n");
  EXPECT_EQ(StepCommands(), c.commands);
  EXPECT_EQ(ToolRuns(), SplitWords(c.commands));
  for (const test::StandinRun& run : standins->Runs()) {
    EXPECT_EQ(run.cwd, project) << run.tool;
  }
  // Boxes() leaves out the debug boxes that user.boxes also holds, which is why one box is
  // expected here although the debug box of synth.ini is found at the front of user.boxes.
  const std::vector<test::RecordedBox> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, c.lastBox);
  EXPECT_EQ(boxes[0].title, "");
  EXPECT_EQ(boxes[0].icon, Icon::Exclamation);
  // The debug box of synth.ini shows the text without the closing CR LF.
  EXPECT_EQ(user.boxes[0].text, "(DBG: synth.ini)\n" + c.ini);
  // The run reads the records and never changes them.
  EXPECT_EQ(SynthesisOptions(), before);
  EXPECT_TRUE(RunsOf(standins->Runs(), "notepad").empty());
}

INSTANTIATE_TEST_SUITE_P(Options, SynthesizeRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                           return std::string(param.param.name);
                         });

using SynthesizeFiles = test::SynthesisFixture;

TEST_F(SynthesizeFiles, StepBatchAndLogStayWithTheHostErrorsAppended) {
  standins->Set("schgen", "HOSTENV", "host: license checked");
  // With debug off, user.boxes holds only the closing question, which the last check relies on.
  SetDebugMessages(false);
  user.yesNoAnswer = Answer::No;

  ASSERT_EQ(Synthesize(project, "top.vhd", "QF1400"), 1);

  // The last step's batch file and log remain; the log holds the tool's
  // output and the host error file it left behind.
  const std::string batch = ProjectFile("quillon1.bat");
  // The batch file names the program the launcher found on PATH.
  EXPECT_NE(batch.find("'" KELT_STANDIN_BIN
                       "/schgen' 'top' '-sheet' 'bl' > 'quillon1.log'"),
            std::string::npos)
      << batch;
  const std::string log = ProjectFile("quillon1.log");
  EXPECT_NE(log.find("schgen: top done"), std::string::npos) << log;
  EXPECT_NE(log.find("host: license checked"), std::string::npos) << log;
  EXPECT_FALSE(ProjectFile("sch/top.1").empty());
  EXPECT_FALSE(ProjectFile("wir/top.1").empty());
  EXPECT_TRUE(user.boxes.size() == 1 && user.boxes[0].text == kReportQuestion);
}

TEST_F(SynthesizeFiles, YesToTheReportOpensItInNotepad) {
  // No answer is set here; the fixture's own answer is Yes, as the notepad run shows.
  ASSERT_EQ(Synthesize(project, "top", "QF1400"), 1);

  const auto notepad = RunsOf(standins->Runs(), "notepad");
  ASSERT_EQ(notepad.size(), 1u);
  // The path contains a blank and must still arrive as one argument.
  EXPECT_EQ(notepad[0].args,
            std::vector<std::string>{dir / "project dir/top.rpt"});
}

// An ABEL design goes through the same synthesis steps, from its .ABL file.
TEST_F(SynthesizeFiles, AbelDesignIsSynthesisedFromItsSource) {
  user.yesNoAnswer = Answer::No;
  // The stream is a temporary and closes at the end of this statement, so the source is complete
  // on disk before the run reads it.
  std::ofstream(dir / "project dir/BLINK.ABL")
      << "MODULE blink\r\n  led := !led;\r\nEND blink\r\n";
  DesignNameChanged("BLINK.ABL"); // the entity follows the design
  ASSERT_EQ(Synthesize(project, "blink", "QF1400"), 1)
      << (Boxes().empty() ? "" : Boxes()[0].text);
  EXPECT_NE(ProjectFile("blink.lis").find("0 error(s)"), std::string::npos);
  // The compile step is named after the design passed in, blink, while the later steps use the
  // entity, BLINK, taken from the design name received above.
  EXPECT_EQ(ToolRuns(),
            (std::vector<std::string>{"snth -vhdl blink",
                                      "snth -synth -iopad -xtech BLINK",
                                      "schgen BLINK -sheet bl"}));
}

TEST_F(SynthesizeFiles, WithoutReportSaysCompleteOnly) {
  standins->Set("snth", "NO_REPORT", "1");

  ASSERT_EQ(Synthesize(project, "top", "QF1400"), 1);

  const std::vector<test::RecordedBox> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Synthesis complete");
  // With no report to view there is nothing to ask, so the box has only an OK button.
  EXPECT_EQ(boxes[0].buttons, Buttons::Ok);
  EXPECT_TRUE(RunsOf(standins->Runs(), "notepad").empty());
}

TEST_F(SynthesizeFiles, OldOutputsAreDeletedBeforeTheirSteps) {
  // Left from an earlier run: a netlist and a report that this run's
  // failing synthesis must not pass off as its own.
  dir.Write("project dir/wir/top.1", "old netlist");
  dir.Write("project dir/top.rpt", "old report");
  dir.Write("project dir/hac.lck", "");
  // The synthesis step fails and writes no new files, so an output still present below could only
  // be the old one.
  standins->Set("snth", "FAIL_ON", "synth");
  user.yesNoAnswer = Answer::No;

  EXPECT_EQ(Synthesize(project, "top", "QF1400"), 0);

  EXPECT_FALSE(std::filesystem::exists(dir / "project dir/wir/top.1"));
  EXPECT_FALSE(std::filesystem::exists(dir / "project dir/top.rpt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "project dir/hac.lck"));
}

// The step's batch file ends with the tool's exit status whether or not a
// host error file was there to append.
TEST(StepBatch, EndsWithTheToolsStatusAndAppendsHostErrors) {
  for (const bool hostErrors : {false, true}) {
    for (const char* tool : {"true", "false"}) {
      // Each combination gets its own directory; otherwise the error file of one round would be
      // found by another.
      test::TempDir dir;
      if (hostErrors)
        std::ofstream(dir / "HOSTENV.ERR") << "host: license checked\n";
      std::ofstream(dir / "step.bat")
          << StepBatchText(Command(tool), "step.log");
      // The log and the host error file are named relative to the working directory, so the shell
      // has to change into it before it runs the batch.
      const int status =
          std::system(("cd '" + dir.Path() + "' && sh step.bat").c_str());
      // The value from system() is a wait status; the exit code may be taken out of it only after
      // a normal exit.
      ASSERT_TRUE(WIFEXITED(status));
      // A shell script ends with the status of its last command. Appending the host errors comes
      // after the tool, so the batch has to carry the tool's status past it: 0 for true and 1 for
      // false, in both rounds.
      EXPECT_EQ(WEXITSTATUS(status), std::string(tool) == "true" ? 0 : 1)
          << tool << (hostErrors ? " with" : " without") << " host errors";
      std::ifstream log(dir / "step.log");
      std::stringstream text;
      text << log.rdbuf();
      EXPECT_EQ(text.str().find("license checked") != std::string::npos,
                hostErrors);
    }
  }
}

} // namespace
} // namespace kelt
