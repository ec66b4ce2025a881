// The implementation run behind OK of the implementation dialog: command
// lines of both tool chains in order, the report in Notepad, the abort
// messages, synthesis first for designs that are not schematics, design_part
// in KELT.INI, and names that stay single arguments.
#include "CorvatFixture.h"

#include "implement/CORK01M.h"
#include "implement/ImplementationRun.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "project/ProjectStatus.h"
#include "synth/SynthesisOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace kelt {
namespace {

using test::CorvatProject;
using Lines = std::vector<std::string>;

// The dialog as loaded, with a device chosen in its lists.
CorvatDialog Chosen(const std::string& part, const std::string& package,
                    const std::string& speed) {
  // Needs a CorvatProject to exist already, since the dialog loads from the current project. Each
  // list is replaced by a single entry with index 0 selected, so parts that no real list contains
  // can be tried.
  CorvatDialog d = LoadCorvatDialog();
  d.cmbPart = {{part}, 0};
  d.cmbPackage = {{package}, 0};
  d.cmbSpeed = {{speed}, 0};
  // Assigning the lists directly triggers no event, so the rule for the OK button is applied by
  // hand.
  OkRule(d);
  return d;
}

// The tool leaves its report, as qbuild does.
void WriteReportOnQbuild(CorvatProject& p, const std::string& name) {
  // The project is captured by reference and must outlive the hook. The name is captured by copy,
  // because the argument is often a temporary that is gone when the tool starts.
  p.launcher.onStart = [&p, name](const test::LaunchRecord& start) {
    // The hook sees each start, Notepad's included; only qbuild may leave a report.
    if (start.program == "qbuild")
      p.Write(name, "report\r\n");
  };
}

// The switches that shape the qbuild line, and that complete line.
struct QbuildCase {
  const char* name;
  std::string family;
  int mergeFFIO;
  int useGlobalBuffers;
  int createRPMS;
  int produceConfig;
  std::string expected;
};

void PrintTo(const QbuildCase& c, std::ostream* os) {
  *os << c.name;
}

class FpgaRun : public ::testing::TestWithParam<QbuildCase> {};

TEST_P(FpgaRun, QbuildThenTheReportInNotepad) {
  const QbuildCase& c = GetParam();
  CorvatProject p(c.family, "top.1", "SCHEMATIC");
  // The record is set before Chosen() loads the dialog, so the dialog starts from these values.
  ImplementationOptions().MergeFFIO = c.mergeFFIO;
  ImplementationOptions().UseGlobalBuffers = c.useGlobalBuffers;
  ImplementationOptions().CreateRPMS = c.createRPMS;
  WriteReportOnQbuild(p, "top.OUT");
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  d.cbxProduceConfig.value = c.produceConfig;

  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  EXPECT_EQ(p.Started(),
            (Lines{c.expected, "notepad " + p.Project() + "/top.OUT"}));
  // Stops here if a start is missing, because both entries are indexed below.
  ASSERT_EQ(p.launcher.starts.size(), 2u);
  EXPECT_EQ(p.launcher.starts[0].style, WindowStyle::Maximized);
  EXPECT_EQ(p.launcher.starts[1].style, WindowStyle::Normal);
  EXPECT_EQ(p.launcher.exitWaits.size(), 2u) << "each tool is waited for";
  // For this tool chain the part is device, package and speed run together: Q1408, PQ160 and -5.
  EXPECT_EQ(p.IniDesignPart(), "Q1408PQ160-5");
  EXPECT_EQ(ProjectStatus(STATUS_DEVICE), "Q1408");
  EXPECT_EQ(ProjectStatus(STATUS_PACKAGE), "PQ160");
  EXPECT_EQ(ProjectStatus(STATUS_SPEED), "-5");
  // Searching with the line end makes sure the whole family name matches: QF1200 could not pass
  // for QF1200A.
  EXPECT_NE(p.Read("ZPF.PRO").find("Family " + c.family + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(p.Has("HTR.PRO"));
  EXPECT_EQ(ImplementationDialog().Part, "Q1408");
  EXPECT_EQ(ImplementationDialog().ProduceConfig, c.produceConfig);
  // The text after the check is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(p.user.boxes.empty()) << p.user.boxes.front().text;
}

// The -b switch needs Create RPMs together with Merge or Global Buffers; either side alone is not
// enough. QF1200A has all three set and still gets no -b, because the family turns the RPMs box
// off. The output ends in .bit when configuration data is wanted, otherwise in .qbt.
INSTANTIATE_TEST_SUITE_P(
    Switches, FpgaRun,
    ::testing::Values(QbuildCase{"MergeAndRpmsGiveB", "QF1400", 1, 0, 1, 1,
                                 "qbuild -b -p Q1408PQ160-5 top top.bit"},
                      QbuildCase{"GlobalBuffersAndRpmsGiveB", "QF1400", 0, 1, 1,
                                 0, "qbuild -b -p Q1408PQ160-5 top top.qbt"},
                      QbuildCase{"NoRpmsNoB", "QF1400", 1, 1, 0, 1,
                                 "qbuild -p Q1408PQ160-5 top top.bit"},
                      QbuildCase{"RpmsAloneNoB", "QF1520", 0, 0, 1, 0,
                                 "qbuild -p Q1408PQ160-5 top top.qbt"},
                      QbuildCase{"Qf1200aShowsRpmsOff", "QF1200A", 1, 1, 1, 1,
                                 "qbuild -p Q1408PQ160-5 top top.bit"},
                      QbuildCase{"Qf1810TakesTheFpgaPath", "QF1810", 0, 0, 0, 1,
                                 "qbuild -p Q1408PQ160-5 top top.bit"}),
    [](const ::testing::TestParamInfo<QbuildCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// No hook is set, so qbuild leaves nothing behind. A run without a report is not an error: Notepad
// is left out and the dialog closes.
TEST(FpgaRunEdges, NoReportNoNotepadAndTheDialogCloses) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  EXPECT_EQ(p.Started(), (Lines{"qbuild -p Q1408PQ160-5 top top.bit"}));
}

// The run looks for top.OUT, and Notepad must get the name as it stands on disk, or it would open
// nothing where case matters.
TEST(FpgaRunEdges, ReportFoundInAnyCaseUnderItsOwnName) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  WriteReportOnQbuild(p, "top.out");
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  ConfirmImplementation(d);
  EXPECT_EQ(p.Started().back(), "notepad " + p.Project() + "/top.out");
}

TEST(FpgaRunEdges, MissingZpfProAbortsKeepsTheDialogAndStillRecordsThePart) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  // Takes away the file the project was set up with, so the update before the first tool fails.
  std::filesystem::remove(p.Project() + "/ZPF.PRO");
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::StayOpen);
  EXPECT_TRUE(p.Started().empty());
  ASSERT_FALSE(p.user.boxes.empty());
  // The last box is the one that ends the run; the steps before it may add boxes of their own.
  const test::RecordedBox& last = p.user.boxes.back();
  EXPECT_EQ(last.text, "Problem updating ZPF.PRO file. Corvat tool chain "
                       "aborted");
  EXPECT_EQ(last.title, "Corvat Implementation");
  EXPECT_EQ(last.icon, Icon::Stop);
  // The part is recorded in KELT.INI even though the run was aborted, while the dialog's record
  // stays empty. The two are stored at different points.
  EXPECT_EQ(p.IniDesignPart(), "Q1408PQ160-5");
  EXPECT_EQ(ImplementationDialog().Part, "") << "nothing saved";
}

// Unlike the missing ZPF.PRO, a tool that cannot be found does not abort: one message, then the
// dialog closes and its choices are saved.
TEST(FpgaRunEdges, MissingToolIsReportedAndTheRunGoesOn) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  p.launcher.missingPrograms = {"qbuild"};
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  EXPECT_EQ(p.BoxTexts(), (Lines{"QBUILD.EXE was not found."}));
  EXPECT_EQ(ImplementationDialog().Part, "Q1408");
}

TEST(FpgaRunEdges, AFailureNoStepReportsIsShownNotSwallowed) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  // Throws from inside the start of the tool, a failure for which no step has a message of its
  // own.
  p.launcher.onStart = [](const test::LaunchRecord&) {
    throw std::runtime_error("out of process slots");
  };
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  // The exception must not get out of ConfirmImplementation. Its text ends up in the box, the busy
  // state is cleared and the part is still recorded.
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  ASSERT_EQ(p.user.boxes.size(), 1u);
  EXPECT_EQ(p.user.boxes[0].text,
            "Corvat tool chain aborted: out of process slots");
  EXPECT_EQ(p.user.boxes[0].icon, Icon::Stop);
  EXPECT_FALSE(p.user.busy);
  EXPECT_EQ(p.IniDesignPart(), "Q1408PQ160-5");
}

// Each of the three Produce options adds one target after epfit: tanlz, pinkeep, then mkimage. The
// signature goes to epfit and to mkimage.
TEST(EpldRun, EpfitThenTheThreeTargetsInOrder) {
  CorvatProject p("QF1700", "top.1", "SCHEMATIC");
  EpldOptions().Signature = "SIG1";
  EpldOptions().ProduceStaticTimRep = 1;
  EpldOptions().ProducePinFreezeFile = 1;
  EpldOptions().ProduceDeviceProgData = 1;
  EpldOptions().DriveUnusedIO = 1;
  CorvatDialog d = Chosen("Q1732", "PC44", "-7");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  // This chain builds the part differently: QF, device, speed, then package, so Q1732, -7 and PC44
  // give QFQ1732-7PC44.
  EXPECT_EQ(p.Started(),
            (Lines{"epfit -p QFQ1732-7PC44 -u epfit.opt -s SIG1 top top.prg",
                   "tanlz top", "pinkeep top", "mkimage top -s SIG1"}));
  EXPECT_EQ(p.launcher.exitWaits.size(), 4u);
  // The option file holds the one line for DriveUnusedIO; the Produce options have no line in it.
  EXPECT_EQ(p.Read("EPFIT.OPT"), "Options FITTER -u\r\n");
  EXPECT_EQ(p.IniDesignPart(), "QFQ1732-7PC44");
  EXPECT_NE(p.Read("KELT.INI").find("epld_signature=SIG1\r\n"),
            std::string::npos);
  EXPECT_TRUE(p.user.boxes.empty()) << p.user.boxes.front().text;
}

TEST(EpldRun, WithoutConfigurationDataNoSignatureAndNoTargets) {
  CorvatProject p("QF1700", "top.1", "SCHEMATIC");
  CorvatDialog d = Chosen("Q1732", "VQ44", "-10");
  // Without configuration data epfit gets neither -s nor the .prg output name.
  d.cbxProduceConfig.value = 0;
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  EXPECT_EQ(p.Started(), (Lines{"epfit -p QFQ1732-10VQ44 -u epfit.opt top"}));
  // The option file is still created, though empty, because the command line names it in any case.
  EXPECT_EQ(p.Read("EPFIT.OPT"), "");
  // The first confirmed run stores the design stem as the signature.
  EXPECT_NE(p.Read("KELT.INI").find("epld_signature=top\r\n"),
            std::string::npos);
}

TEST(EpldRun, OptionFileNotWrittenAbortsAndKeepsTheDialog) {
  CorvatProject p("QF1700", "top.1", "SCHEMATIC");
  // A directory under the file's name makes creating the file fail without depending on access
  // rights.
  std::filesystem::create_directory(p.Project() + "/EPFIT.OPT");
  CorvatDialog d = Chosen("Q1732", "PC44", "-7");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::StayOpen);
  EXPECT_TRUE(p.Started().empty());
  const Lines boxes = p.BoxTexts();
  // One box from each level: the file error, the generator, and the run that gives up.
  ASSERT_EQ(boxes.size(), 3u);
  // A prefix test: rfind with position 0 can match only at the start. The error number is left
  // open.
  EXPECT_EQ(boxes[0].rfind("DOS Error #", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1], "Problem writing EPFIT.OPT file");
  EXPECT_EQ(boxes[2],
            "Problem creating EPFIT.OPT file. Corvat tool chain aborted");
  EXPECT_EQ(p.IniDesignPart(), "QFQ1732-7PC44");
}

// Names reach each tool as one argument each: nothing is split or run.
TEST(RunArguments, HostileNamesStaySingleArguments) {
  // Begins with a dash and holds blanks, a semicolon, a command substitution and both kinds of
  // quote, each of which a shell would interpret.
  const std::string stem = "-rf my top;$(touch x)'\"";
  CorvatProject p("QF1700", stem + ".1", "SCHEMATIC");
  EpldOptions().Signature = "a b;`id`";
  EpldOptions().ProduceDeviceProgData = 1;
  CorvatDialog d = Chosen("Q 17;32", "-PC44", "$(x)");
  ConfirmImplementation(d);
  // Only epfit and mkimage run, since programming data is the one target switched on.
  ASSERT_EQ(p.launcher.starts.size(), 2u);
  // The part is joined from the odd pieces as they are: QF, "Q 17;32", "$(x)", "-PC44". The names
  // keep their blanks and quotes and still fill one place each.
  EXPECT_EQ(p.launcher.starts[0].arguments,
            (Lines{"-p", "QFQ 17;32$(x)-PC44", "-u", "epfit.opt", "-s",
                   "a b;`id`", stem, stem + ".prg"}));
  EXPECT_EQ(p.launcher.starts[1].arguments, (Lines{stem, "-s", "a b;`id`"}));
}

// A design that is not a schematic is synthesised first. The fake tools
// leave the outputs of every step when asked to.
class SynthesisFirst : public ::testing::Test {
protected:
  // Call this before the run: it names the entity and installs the hook that plays the synthesis
  // tools.
  void SynthesisSucceeds() {
    SynthesisAdvancedOptions().entityName = "top";
    p.launcher.onStart = [this](const test::LaunchRecord& start) {
      // Synthesis steps are recognised by their .bat program. Any of them leaves all three
      // outputs, so the hook need not know which step is running; qbuild writes nothing.
      if (start.program.find(".bat") == std::string::npos)
        return;
      p.Write("synth/top/top.gnl", "compiled\r\n");
      p.Write("wir/top.1", "netlist\r\n");
      p.Write("sch/top.1", "schematic\r\n");
    };
  }
  // A VHDL design with an upper-case name, so synthesis comes first and the stem can be told from
  // the entity "top".
  CorvatProject p{"QF1400", "TOP.VHD", "VHDL"};
};

TEST_F(SynthesisFirst, FailedSynthesisStartsNoVendorToolAndStaysOpen) {
  // Queued beforehand, since ConfirmImplementation runs to its end without returning to the test
  // in between.
  p.user.QueueAnswer(Answer::No);
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::StayOpen);
  for (const std::string& line : p.Started())
    EXPECT_EQ(line.find("qbuild"), std::string::npos) << line;
  EXPECT_FALSE(p.Started().empty()) << "synthesis ran";
  // Nothing is recorded when synthesis fails, in contrast to the later abort over ZPF.PRO, which
  // leaves the part in KELT.INI.
  EXPECT_EQ(p.IniDesignPart(), "");
}

TEST_F(SynthesisFirst, SynthesisThenQbuildWithTheLowerCaseStem) {
  SynthesisSucceeds();
  CorvatDialog d = Chosen("Q1408", "PQ160", "-5");
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);
  // The family chosen for the project must reach the synthesis settings before the tools run.
  EXPECT_NE(p.Read("synth.ini").find("technology QF1400"), std::string::npos);
  // The stem keeps the case of the design name TOP.VHD, and only the added extension is in lower
  // case.
  EXPECT_EQ(p.Started().back(), "qbuild -p Q1408PQ160-5 TOP TOP.bit");
  EXPECT_EQ(p.IniDesignPart(), "Q1408PQ160-5");
}

TEST_F(SynthesisFirst, RunSynthesisOnlyRunsNothingElseAndStaysOpen) {
  SynthesisSucceeds();
  // No device at all is chosen; synthesis alone does not need one.
  CorvatDialog d = Chosen("", "", "");
  RunSynthesisOnlyClicked(d, 1);
  // Ticking the box must enable OK by itself. ASSERT stops the test here, since confirming with OK
  // disabled would prove nothing.
  ASSERT_TRUE(d.cmdOK.enabled);
  // The dialog stays open although synthesis succeeded, and no part is recorded, so the
  // implementation can still follow from the same dialog.
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::StayOpen);
  EXPECT_FALSE(p.Started().empty());
  for (const std::string& line : p.Started())
    EXPECT_EQ(line.find("qbuild"), std::string::npos) << line;
  EXPECT_EQ(p.IniDesignPart(), "");
}

} // namespace
} // namespace kelt
