// The real program under a private Xvfb on the demo installation with the
// stand-in tools: a design taken from the Tools menu through the
// implementation dialog to the vendor tools (an FPGA design and an EPLD
// design with all three optional targets), a VHDL design whose synthesis
// fails, Run Synthesis Only, and a download to com2. The dialogs are driven
// with real keystrokes (xdotool); every wait has a timeout.
#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kelt {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

Lines Tools(const std::vector<StandinRun>& runs) {
  Lines tools;
  for (const StandinRun& run : runs)
    tools.push_back(run.tool);
  return tools;
}

class ImplementationProgramE2E : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    project = Project();
    standins.Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
  }

  void TearDown() override {
    // A test that failed half-way leaves the program and its tools open.
    if (HasFailure() && kelt != nullptr)
      kelt->Kill();
    if (HasFailure())
      standins.KillRunning();
    ProgramTest::TearDown();
  }

  // The project's settings for one design; QF1700 also in SKETCHER.INI,
  // where start-up reads the family.
  void Configure(const std::string& family, const std::string& type,
                 const std::string& design) {
    dir.Write("demo/projects/demo/KELT.INI",
              "[settings]\r\ndesign_type=" + type +
                  "\r\ndesign_name=" + design +
                  "\r\nepld_signature=\r\ndesign_part=\r\n"
                  "family_type=" +
                  family + "\r\n");
    if (family != "QF1400") {
      std::string sketcher = dir.Read("demo/projects/demo/SKETCHER.INI");
      const std::string lower = "qf" + family.substr(2);
      for (std::size_t at = sketcher.find("qf1400"); at != std::string::npos;
           at = sketcher.find("qf1400", at))
        sketcher.replace(at, 6, lower);
      dir.Write("demo/projects/demo/SKETCHER.INI", sketcher);
    }
  }

  // Starts the program; the main window's id once start-up is over.
  std::string StartKelt() {
    kelt = &Start();
    const std::string main = MainWindow();
    EXPECT_FALSE(main.empty()) << AllTitles();
    return main;
  }

  // Tools, Implementation...: the dialog's window.
  std::string OpenImplementation(const std::string& main,
                                 const std::string& stem) {
    Keys(main, "alt+t");
    Keys(main, "i");
    const std::string dialog =
        WaitForWindow("Corvat Implementation [" + stem + "]");
    EXPECT_FALSE(dialog.empty()) << AllTitles();
    return dialog;
  }

  void OkThenNoOnTheBox(const std::string& dialog);
  void StopLongQbuild(bool stubborn);

  // File, Exit: everything the program writes is on disk afterwards.
  void Exit(const std::string& main) {
    Keys(main, "alt+f");
    Keys(main, "x");
    EXPECT_TRUE(kelt->WaitEnded(20s)) << AllTitles();
  }

  std::string Ini() const { return dir.Read("demo/projects/demo/KELT.INI"); }
  // What ran, for failure messages.
  std::string Journal() const {
    std::string text;
    for (const StandinRun& run : standins.Runs()) {
      text += run.tool;
      for (const std::string& arg : run.args)
        text += " " + arg;
      text += run.ended ? " (ended)\n" : "\n";
    }
    return text;
  }
  bool Has(const std::string& name) const {
    return std::filesystem::exists(project + "/" + name);
  }

  std::string project;
  ProgramRun* kelt = nullptr;
};

TEST_F(ImplementationProgramE2E, FpgaDesignRunsQbuildAndShowsItsReport) {
  Configure("QF1400", "SCHEMATIC", "COUNTER.1");
  const std::string main = StartKelt();
  const std::string dialog = OpenImplementation(main, "COUNTER");
  ASSERT_FALSE(dialog.empty());
  WindowMapWatcher closing; // sees the dialog go before the exit
  Keys(dialog, "Down");     // the first part, its first package and speed
  Keys(dialog, "alt+o");
  ASSERT_TRUE(standins.WaitFor(ToolEnded("notepad"))) << AllTitles();
  ASSERT_TRUE(closing.WaitForGone(dialog)) << AllTitles();
  Exit(main);

  const std::vector<StandinRun> runs = standins.Runs();
  ASSERT_EQ(Tools(runs), (Lines{"qbuild", "notepad"}));
  EXPECT_EQ(runs[0].args,
            (Lines{"-p", "Q1403PC84-4", "COUNTER", "COUNTER.bit"}));
  EXPECT_EQ(runs[0].cwd, project);
  EXPECT_EQ(runs[1].args, (Lines{project + "/COUNTER.OUT"}));
  EXPECT_LT(runs[0].endNs, runs[1].startNs);
  const std::string zpf = dir.Read("demo/projects/demo/ZPF.PRO");
  EXPECT_NE(zpf.find("Part Q1403PC84\r\n"), std::string::npos) << zpf;
  EXPECT_NE(zpf.find("Speed -4\r\n"), std::string::npos) << zpf;
  EXPECT_TRUE(Has("HTR.PRO"));
  EXPECT_TRUE(Has("COUNTER.bit"));
  EXPECT_NE(Ini().find("design_part=Q1403PC84-4\r\n"), std::string::npos)
      << Ini();
}

// A long implementation started from the dialog: the dialog shows what
// runs in its strip, and Stop there ends it, a tool that ignores the
// terminate signal too (killed after the grace time). Nothing more starts
// (no report in Notepad) and the dialog goes.
void ImplementationProgramE2E::StopLongQbuild(bool stubborn) {
  // The make tool must run to be stopped: the result cache, which holds
  // the design from the tests before, is off.
  environment.emplace_back("KELT_CACHE", "off");
  standins.Set("qbuild", "CLOSE_AFTER_SECONDS", "30");
  if (stubborn)
    standins.Set("qbuild", "STUBBORN", "2");
  Configure("QF1400", "SCHEMATIC", "COUNTER.1");
  const std::string main = StartKelt();
  const std::string dialog = OpenImplementation(main, "COUNTER");
  ASSERT_FALSE(dialog.empty());
  WindowMapWatcher closing;
  Keys(dialog, "Down");
  Keys(dialog, "alt+o");
  const std::string strip = WaitForWindow("Running");
  ASSERT_FALSE(strip.empty()) << AllTitles();
  ASSERT_TRUE(standins.WaitFor([](const std::vector<StandinRun>& runs) {
    return !RunsOf(runs, "qbuild").empty();
  }));
  const auto pressed = std::chrono::steady_clock::now();
  Keys(strip, "Escape");
  ASSERT_TRUE(closing.WaitForGone(dialog, std::chrono::seconds(10)))
      << AllTitles();
  const auto took = std::chrono::steady_clock::now() - pressed;
  RecordProperty(
      "stop_ms",
      static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  for (const StandinRun& run : standins.Runs())
    EXPECT_FALSE(ProcessRuns(run.pid)) << run.tool << " left running";
  EXPECT_TRUE(RunsOf(standins.Runs(), "notepad").empty()) << Journal();
  Exit(main);
}

TEST_F(ImplementationProgramE2E, StopFromTheRunningDialogEndsALongQbuild) {
  StopLongQbuild(false);
}

TEST_F(ImplementationProgramE2E, StopFromTheRunningDialogEndsAStubbornQbuild) {
  StopLongQbuild(true);
}

TEST_F(ImplementationProgramE2E, EpldDesignWithAllTargets) {
  Configure("QF1700", "SCHEMATIC", "COUNTER.1");
  const std::string main = StartKelt();
  const std::string dialog = OpenImplementation(main, "COUNTER");
  ASSERT_FALSE(dialog.empty());
  WindowMapWatcher closing; // sees the dialog go before the exit
  Keys(dialog, "Down");
  Keys(dialog, "alt+i");
  const std::string options =
      WaitForWindow("Corvat EPLD Design Implementation");
  ASSERT_FALSE(options.empty()) << AllTitles();
  // Programming data (the signature proposed from the design), pin freeze
  // file and static timing report ticked, then OK.
  Keys(options, "space Tab Tab space Tab space");
  WindowMapWatcher watcher;
  Keys(options, "alt+o");
  ASSERT_TRUE(watcher.WaitForGone(options));
  Keys(dialog, "alt+o");
  ASSERT_TRUE(standins.WaitFor(ToolEnded("mkimage"))) << AllTitles();
  ASSERT_TRUE(closing.WaitForGone(dialog)) << AllTitles();
  Exit(main);

  const std::vector<StandinRun> runs = standins.Runs();
  ASSERT_EQ(Tools(runs), (Lines{"epfit", "tanlz", "pinkeep", "mkimage"}));
  EXPECT_EQ(runs[0].args, (Lines{"-p", "QFQ1732-7PC44", "-u", "epfit.opt", "-s",
                                 "COUNTER", "COUNTER", "COUNTER.prg"}));
  EXPECT_EQ(runs[1].args, Lines{"COUNTER"});
  EXPECT_EQ(runs[2].args, Lines{"COUNTER"});
  EXPECT_EQ(runs[3].args, (Lines{"COUNTER", "-s", "COUNTER"}));
  for (std::size_t i = 1; i < runs.size(); ++i)
    EXPECT_LT(runs[i - 1].endNs, runs[i].startNs) << runs[i].tool;
  EXPECT_TRUE(Has("EPFIT.OPT"));
  EXPECT_NE(Ini().find("design_part=QFQ1732-7PC44\r\n"), std::string::npos)
      << Ini();
  EXPECT_NE(Ini().find("epld_signature=COUNTER\r\n"), std::string::npos);
}

// OK on the dialog, then No on the untitled box the synthesis ends with
// ("... did not complete.  View errors?", "Synthesis complete.  View
// report?"). Waits until the box has gone.
void ImplementationProgramE2E::OkThenNoOnTheBox(const std::string& dialog) {
  WindowMapWatcher watcher;
  Keys(dialog, "alt+o");
  const std::string box = watcher.WaitForUntitled(kelt->Pid());
  ASSERT_FALSE(box.empty()) << AllTitles() << Journal();
  Keys(box, "Escape");
  ASSERT_TRUE(watcher.WaitForGone(box));
}

TEST_F(ImplementationProgramE2E, FailedSynthesisStartsNoVendorTool) {
  Configure("QF1400", "VHDL", "DECODER.VHD");
  standins.Set("snth", "FAIL", "1");
  const std::string main = StartKelt();
  const std::string dialog = OpenImplementation(main, "DECODER");
  ASSERT_FALSE(dialog.empty());
  WindowMapWatcher closing; // sees the dialog go before the exit
  Keys(dialog, "Down");
  OkThenNoOnTheBox(dialog);
  // The dialog stayed open: OK runs the synthesis once more.
  OkThenNoOnTheBox(dialog);
  EXPECT_EQ(Tools(standins.Runs()), (Lines{"snth", "snth"})) << Journal();
  Keys(dialog, "Escape");
  ASSERT_TRUE(closing.WaitForGone(dialog)) << AllTitles();
  Exit(main);
  EXPECT_NE(Ini().find("design_part=\r\n"), std::string::npos) << Ini();
}

TEST_F(ImplementationProgramE2E, RunSynthesisOnlyLeavesTheDialogOpen) {
  Configure("QF1400", "VHDL", "DECODER.VHD");
  const std::string main = StartKelt();
  const std::string dialog = OpenImplementation(main, "DECODER");
  ASSERT_FALSE(dialog.empty());
  WindowMapWatcher closing; // sees the dialog go before the exit
  // From the Part list past the other lists and check boxes to Run
  // Synthesis Only.
  Keys(dialog, "Tab Tab Tab Tab Tab Tab space");
  OkThenNoOnTheBox(dialog);
  OkThenNoOnTheBox(dialog);
  EXPECT_EQ(Tools(standins.Runs()),
            (Lines{"snth", "snth", "schgen", "snth", "snth", "schgen"}))
      << Journal();
  EXPECT_TRUE(Has("synth.ini"));
  Keys(dialog, "Escape");
  ASSERT_TRUE(closing.WaitForGone(dialog)) << AllTitles();
  Exit(main);
  EXPECT_NE(Ini().find("design_part=\r\n"), std::string::npos) << Ini();
}

TEST_F(ImplementationProgramE2E, DownloadToCom2WithThePictureShown) {
  Configure("QF1400", "SCHEMATIC", "COUNTER.1");
  dir.Write("demo/projects/demo/board.bit", "1");
  dir.Write("demo/projects/demo/COUNTER.bit", "1");
  standins.Set("kcable", "CLOSE_AFTER_SECONDS", "3");
  const std::string main = StartKelt();
  Keys(main, "alt+t");
  Keys(main, "d");
  const std::string dialog = WaitForWindow("KCable");
  ASSERT_FALSE(dialog.empty()) << AllTitles();
  WindowMapWatcher closing; // sees the dialog go before the exit
  Keys(dialog, "Down");     // com1 -> com2
  Keys(dialog, "alt+o");
  EXPECT_FALSE(WaitForWindow("Download").empty()) << AllTitles();
  ASSERT_TRUE(standins.WaitFor(ToolEnded("kcable")));
  ASSERT_TRUE(closing.WaitForGone(dialog)) << AllTitles();
  Exit(main);
  const std::vector<StandinRun> runs = standins.Runs();
  ASSERT_EQ(Tools(runs), Lines{"kcable"});
  EXPECT_EQ(runs[0].args, (Lines{"-port", "com2", "board.bit"}));
}

} // namespace
} // namespace kelt
