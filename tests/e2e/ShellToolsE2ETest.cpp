// The main window's own tool starts end to end: the Corvat Implementation
// button and the Download button through the real launcher, with the
// stand-in tools journaling what they were started with.
#include "core/FileLayer.h"
#include "core/LauncherPort.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAINLogic.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using test::RunsOf;
using test::StandinRun;

// Runs offscreen too where there is no display.
class ShellToolsE2E : public test::InProcessE2E {
protected:
  ShellToolsE2E() : InProcessE2E(false) {}
  void SetUp() override {
    InProcessE2E::SetUp();
    ProjectStatus(STATUS_PROJECT, project.Path());
    ProjectStatus(STATUS_DESIGN_NAME, "top.1");
    // The tools are handed the design by its bare name, top.1, which names a file of the project
    // only while the project is the current directory.
    std::filesystem::current_path(project.Path());
  }
  // Counts the journal's runs of the tool whether or not they have ended, so a tool that stays
  // open satisfies it. The count is a minimum; the tests check the exact number themselves.
  bool WaitFor(const char* tool, std::size_t count = 1) {
    return standins->WaitFor([tool, count](const std::vector<StandinRun>& r) {
      return RunsOf(r, tool).size() >= count;
    });
  }

  test::TempDir project;
};

TEST_F(ShellToolsE2E, QF1810WritesTheEdifNetlistThenOpensNotepad) {
  ProjectStatus(STATUS_FAMILY, "QF1810");
  CorvatImplementationButton();
  // notepad comes last in the sequence, so once it is in the journal the edifout run before it can
  // be read there too.
  ASSERT_TRUE(WaitFor("notepad"));
  const std::vector<StandinRun> runs = standins->Runs();
  const auto edif = RunsOf(runs, "edifout");
  ASSERT_EQ(edif.size(), 1u);
  EXPECT_EQ(edif[0].args, (std::vector<std::string>{"-l", "corvat", "top.1"}));
  EXPECT_TRUE(edif[0].ended) << "edifout was waited for";
  const auto notepad = RunsOf(runs, "notepad");
  ASSERT_EQ(notepad.size(), 1u);
  EXPECT_TRUE(notepad[0].args.empty());
  EXPECT_GE(notepad[0].startNs, edif[0].endNs) << "notepad only after edifout";
  EXPECT_TRUE(RunsOf(runs, "kdesk").empty());
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(user.messageLines.back(), "Use the mouse to click a command.");
  // edifout has ended by now, so the one run stopped here is notepad, still open after the button
  // returned.
  EXPECT_EQ(standins->KillRunning(), 1) << "notepad runs on by itself";
}

TEST_F(ShellToolsE2E, OtherFamiliesOpenTheVendorDesignManager) {
  ProjectStatus(STATUS_FAMILY, "QF1400");
  CorvatImplementationButton();
  ASSERT_TRUE(WaitFor("kdesk"));
  const std::vector<StandinRun> runs = standins->Runs();
  ASSERT_EQ(RunsOf(runs, "kdesk").size(), 1u);
  EXPECT_TRUE(RunsOf(runs, "kdesk")[0].args.empty());
  EXPECT_TRUE(RunsOf(runs, "edifout").empty());
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(standins->KillRunning(), 1) << "kdesk is not waited for";
}

TEST_F(ShellToolsE2E, DownloadStartsTheDebuggerWithTheBitFileAndWaits) {
  standins->Set("kdebug", "CLOSE_AFTER_SECONDS", "0.3");
  // The file shares the design's base name: top.1 gives top, and the debugger is expected to get
  // the full path of top.BIT.
  const std::string bit = project.Write("top.BIT", "bits");
  DownloadButton();
  // DownloadButton returns once kdebug has ended.
  const auto runs = RunsOf(standins->Runs(), "kdebug");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-d", bit}));
  EXPECT_TRUE(runs[0].ended);
  EXPECT_EQ(user.raises, 1);

  // With the bit file gone the same button takes its other path. The journal keeps the first run,
  // so this one is again[1].
  KillFile(bit);
  DownloadButton();
  const auto again = RunsOf(standins->Runs(), "kdebug");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[1].args.empty()) << "no bit file: kdebug alone";
}

} // namespace
} // namespace kelt
