// Design Entry in the real program under a private Xvfb on the demo
// installation: a design name that is not UTF-8 reaches KELT.INI and the
// schematic editor's keys as it lies on disk, and the project manager's
// switch to a project without a family never hands it the previous
// project's; once the dialog and the schematic editor are done, the keyboard
// is back on the Design Entry button.
#include "ProgramDriver.h"

#include "core/FileLayer.h"
#include "record/RunRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelt {
namespace {

using namespace test;

class DesignEntryProgramE2E : public ProgramTest {
protected:
  // Starts the program and opens Design Entry from its main window.
  void OpenDesignEntry() {
    program = &Start();
    main = MainWindow();
    ASSERT_FALSE(main.empty());
    Click(main, FlowButtonCentre(FlowButton::DesignEntry));
    ASSERT_TRUE(WaitUntil([] { return !Windows("Design Entry").empty(); }))
        << AllTitles();
    entry = Windows("Design Entry").front();
  }
  // File, Exit; the program ends cleanly.
  void Leave() {
    Keys(main, "alt+f");
    Keys(main, "x");
    ASSERT_TRUE(program->WaitEnded(20s)) << AllTitles();
    EXPECT_EQ(program->ExitCode(), 0);
  }

  ProgramRun* program = nullptr;
  std::string main;  // the main window
  std::string entry; // the Design Entry dialog
};

TEST_F(DesignEntryProgramE2E, LatinOneDesignNameKeepsItsBytes) {
  const std::string name = "CAF\xC9.1";
  dir.Write("demo/projects/demo/SCH/" + name, "sheet");
  std::string ini = dir.Read("demo/projects/demo/KELT.INI");
  const std::string before = "design_name=COUNTER.1\r\n";
  ASSERT_NE(ini.find(before), std::string::npos) << ini;
  ini.replace(ini.find(before), before.size(), "design_name=" + name + "\r\n");
  dir.Write("demo/projects/demo/KELT.INI", ini);
  const std::string typed = "{ENTER}SCH CAF\xC3\x89.1{ENTER}";
  standins.Set("scriba", "CLOSE_AFTER_KEYS", "12");

  ASSERT_NO_FATAL_FAILURE(OpenDesignEntry());
  Keys(entry, "alt+o");

  ASSERT_TRUE(standins.WaitFor(ToolEnded("scriba"))) << AllTitles();
  const auto scriba = RunsOf(standins.Runs(), "scriba");
  ASSERT_EQ(scriba.size(), 1u);
  EXPECT_EQ(scriba[0].KeyText(), typed);
  EXPECT_NE(dir.Read("demo/projects/demo/KELT.INI")
                .find("design_name=" + name + "\r\n"),
            std::string::npos)
      << dir.Read("demo/projects/demo/KELT.INI");
  Leave();
}

// The remembered design, a Latin-1 name in lower case, confirmed unchanged
// in a UTF-8 locale: KELT.INI keeps its bytes whether the editor is started
// or not, and the run record names it by those bytes.
class RememberedLatinOneName : public DesignEntryProgramE2E,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(RememberedLatinOneName, KeepsItsBytesOnOK) {
  const bool startEditor = GetParam();
  const std::string name = "caf\xE9.1";
  dir.Write("demo/projects/demo/SCH/" + name, "sheet");
  std::string ini = dir.Read("demo/projects/demo/KELT.INI");
  const std::string before = "design_name=COUNTER.1\r\n";
  ASSERT_NE(ini.find(before), std::string::npos) << ini;
  ini.replace(ini.find(before), before.size(), "design_name=" + name + "\r\n");
  dir.Write("demo/projects/demo/KELT.INI", ini);
  environment.emplace_back("LANG", "C.UTF-8");
  environment.emplace_back("LC_ALL", "C.UTF-8");
  // "{ENTER}SCH caf\xC3\xA9.1{ENTER}": closed once all keys are in.
  standins.Set("scriba", "CLOSE_AFTER_KEYS", "12");

  ASSERT_NO_FATAL_FAILURE(OpenDesignEntry());
  if (!startEditor)
    Keys(entry, "alt+r"); // Start Scriba, ticked by default
  Keys(entry, "alt+o");
  if (startEditor) {
    ASSERT_TRUE(standins.WaitFor(ToolEnded("scriba"))) << AllTitles();
  } else {
    ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }))
        << AllTitles();
  }
  Leave();
  // Start-up upper-cases the letters of a name (the file is found in any
  // case); its other bytes stay as they are, never re-encoded.
  const std::string after = dir.Read("demo/projects/demo/KELT.INI");
  EXPECT_NE(LowerCase(after).find("design_name=" + name + "\r\n"),
            std::string::npos)
      << after;
  EXPECT_EQ(RunsOf(standins.Runs(), "scriba").size(), startEditor ? 1u : 0u);
  if (startEditor) {
    flow::RunRecord record;
    ASSERT_TRUE(record.Open(Project() + "/" + flow::kRunRecordFileName))
        << record.Error();
    const std::vector<flow::RunRow> runs = record.Runs(std::nullopt, "", 10);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(LowerCase(runs.front().design), name);
  }
}

INSTANTIATE_TEST_SUITE_P(StartEditor, RememberedLatinOneName, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                           return row.param ? std::string("EditorStarted")
                                            : std::string("EditorNotStarted");
                         });

TEST_F(DesignEntryProgramE2E, ProgramInTheProjectDoesNotRunInPlaceOfTheEditor) {
  // A project someone sent with a program named like the schematic editor.
  const std::string file =
      dir.Write("demo/projects/demo/scriba",
                "#!/bin/sh\ntouch '" + (dir / "project-code-ran") + "'\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  // Closed once it has all its keys: "{ENTER}SCH COUNTER.1{ENTER}".
  standins.Set("scriba", "CLOSE_AFTER_KEYS", "15");

  ASSERT_NO_FATAL_FAILURE(OpenDesignEntry());
  Keys(entry, "alt+o");

  ASSERT_TRUE(standins.WaitFor(ToolEnded("scriba"))) << AllTitles();
  EXPECT_FALSE(std::filesystem::exists(dir / "project-code-ran"));
  Leave();
}

TEST_F(DesignEntryProgramE2E, ProjectSwitchDoesNotHandOverTheOldFamily) {
  // The demo's second project has no family; the stand-in project manager
  // is closed by a key once the test has made that project current.
  standins.Set("planix", "CLOSE_AFTER_KEYS", "1");
  const std::string sketcher = dir.Read("demo/projects/adder/SKETCHER.INI");

  ASSERT_NO_FATAL_FAILURE(OpenDesignEntry());
  Keys(entry, "alt+p");
  ASSERT_TRUE(standins.WaitFor(ToolReady("planix"))) << AllTitles();
  std::string list = dir.Read("demo/sdir/VF/PROJECT.LST");
  list.replace(0, list.find("\r\n"), "2");
  dir.Write("demo/sdir/VF/PROJECT.LST", list);
  ASSERT_FALSE(Windows("planix").empty()) << AllTitles();
  Keys(Windows("planix").front(), "Return");

  // The new project is asked for its family; the question goes unanswered.
  ASSERT_TRUE(WaitUntil([] { return !Windows("Select Family").empty(); }))
      << AllTitles();
  Keys(Windows("Select Family").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("Project Verification").empty();
  })) << AllTitles();
  Keys(Windows("Project Verification").front(), "Return");

  EXPECT_EQ(dir.Read("demo/projects/adder/SKETCHER.INI"), sketcher)
      << "no library lines of another project's family";
  EXPECT_EQ(dir.Read("demo/projects/adder/KELT.INI").find("family_type"),
            std::string::npos)
      << dir.Read("demo/projects/adder/KELT.INI");
  EXPECT_EQ(dir.Read("demo/projects/adder/ZPF.PRO"),
            dir.Read("demo/kdev/data/zpf.pro"))
      << "the copied template as it came";
  ASSERT_TRUE(WaitUntil([] { return !Windows("Design Entry").empty(); }));
  Keys(entry, "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }))
      << AllTitles();
  Leave();
}

// How the Design Entry dialog is left before the main window has the
// keyboard again.
struct LeaveRow {
  const char* name;
  bool ok; // OK with Start Scriba ticked, else Cancel
};
void PrintTo(const LeaveRow& row, std::ostream* os) {
  *os << row.name;
}

class DesignEntryFocusE2E : public DesignEntryProgramE2E,
                            public ::testing::WithParamInterface<LeaveRow> {};

TEST_P(DesignEntryFocusE2E, SpaceInTheMainWindowOpensDesignEntryAgain) {
  // The schematic editor closes once it has had the design's keys.
  standins.Set("scriba", "CLOSE_AFTER_KEYS", "15");
  ASSERT_NO_FATAL_FAILURE(OpenDesignEntry());
  Keys(entry, GetParam().ok ? "alt+o" : "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }))
      << AllTitles();
  if (GetParam().ok) {
    ASSERT_TRUE(standins.WaitFor(ToolEnded("scriba"))) << AllTitles();
  }
  // Space presses the focused button: the one that started the step, not
  // DownLoad (which would start the hardware debugger).
  Keys(main, "space");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Design Entry").empty(); }))
      << AllTitles();
  EXPECT_TRUE(RunsOf(standins.Runs(), "kdebug").empty());
  Keys(Windows("Design Entry").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }))
      << AllTitles();
  Leave();
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, DesignEntryFocusE2E,
    ::testing::Values(LeaveRow{"OkAndTheSchematicEditor", true},
                      LeaveRow{"Cancel", false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt
