// The launcher end to end: the real port, real stand-in tools under a
// private Xvfb, real keystrokes. Every wait of the tests has a timeout, and
// stand-ins left running are killed (and fail the test).
#include "core/Launcher.h"

#include "core/UserPort.h"
#include "platform/KeyScript.h"
#include "platform/ProcessLauncher.h"
#include "tests/support/Environment.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kelt {
namespace {

using test::RunsOf;
using test::StandinRun;
using test::ToolEnded;
using test::ToolReady;

class LauncherE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    std::filesystem::current_path(dir.Path());
  }
  std::vector<StandinRun> Runs() const { return standins->Runs(); }
  bool WaitFor(const test::JournalCondition& what) {
    return standins->WaitFor(what);
  }
};

TEST_F(LauncherE2E, SimoraReceivesTheScriptKeysInOrder) {
  const std::string script = "{ENTER} simu cpu {ENTER}H GSR {ENTER} sim 100ns "
                             "{ENTER} L GSR{ENTER}RUN.CMD {ENTER}";
  standins->Set("simora", "CLOSE_AFTER_KEYS",
                std::to_string(ParseKeyScript(script).keystrokes));
  standins->Set("simora", "CLOSE_AFTER_SECONDS", "30"); // lost keys: no hang
  (void)WinLaunch2(APP_SIMORA, Command("simora "), WindowStyle::Normal, script,
                   false);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(user.busy);
  ASSERT_TRUE(WaitFor(ToolEnded("simora")));
  const auto runs = RunsOf(Runs(), "simora");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].KeyText(), script);
  EXPECT_EQ(runs[0].cwd, std::filesystem::current_path().string());
}

TEST_F(LauncherE2E, KeyNotationArrivesAsWritten) {
  // Modifiers, named keys, braced literals and groups, typed through
  // ToolLaunch, which then waits for the program to end.
  const std::string script =
      "+{TAB}^a%x{F5}|{+}{{}{}}(b)~|%fo/p q/d.mcm{ENTER}";
  const std::string typed =
      "+{TAB}^a%x{F5}{+}{{}{}}b{ENTER}%fo/p q/d.mcm{ENTER}";
  standins->Set("notepad", "CLOSE_AFTER_KEYS",
                std::to_string(ParseKeyScript(typed).keystrokes));
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "30"); // lost keys: no hang
  (void)ToolLaunch(Command("notepad.exe"), WindowStyle::Normal, script, true,
                   true);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(user.raises, 1);
  const auto runs = RunsOf(Runs(), "notepad");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].ended); // ToolLaunch waited for the end
  EXPECT_EQ(runs[0].KeyText(), typed);
}

// Whether the window reads its events at once or only after a while, as a
// busy program does: keys and keyboard map changes then wait in its queue.
struct ReceiverRow {
  const char* name;
  const char* stallSeconds; // empty: none
};
void PrintTo(const ReceiverRow& row, std::ostream* os) {
  *os << row.name;
}

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the one from LauncherE2E.
class LauncherKeysE2E : public LauncherE2E,
                        public ::testing::WithParamInterface<ReceiverRow> {};

TEST_P(LauncherKeysE2E, CharactersOutsideAsciiArriveAsThemselves) {
  // Windows-ANSI bytes and UTF-8 in one script, capitals, small letters,
  // signs and a character beyond Latin-1: each reaches the window as the
  // character it stands for.
  const std::string script = "\xC9t\xE9 \x80|\xC3\x9C\xC3\xA7 \xCE\xA9";
  const std::string typed =
      "\xC3\x89t\xC3\xA9 \xE2\x82\xAC\xC3\x9C\xC3\xA7 \xCE\xA9";
  standins->Set("notepad", "CLOSE_AFTER_KEYS",
                std::to_string(ParseKeyScript(typed).keystrokes));
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "30");
  if (*GetParam().stallSeconds != '\0')
    standins->Set("notepad", "STALL_AFTER_READY", GetParam().stallSeconds);
  (void)ToolLaunch(Command("notepad.exe"), WindowStyle::Normal, script, true,
                   false);
  EXPECT_TRUE(user.boxes.empty());
  const auto runs = RunsOf(Runs(), "notepad");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].KeyText(), typed);
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, LauncherKeysE2E,
    ::testing::Values(ReceiverRow{"ReadingAtOnce", ""},
                      ReceiverRow{"BusyWhileTheKeysAreTyped", "1"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LauncherE2E, SecondScribaStartsNothingAndTypesNothing) {
  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal, "",
                   false);
  ASSERT_TRUE(WaitFor(ToolReady("scriba")));
  EXPECT_TRUE(IsTaskRunning("scriba"));

  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal,
                   "{ENTER}|SCH cpu.1{ENTER}", false);
  EXPECT_TRUE(user.boxes.empty());
  const auto runs = RunsOf(Runs(), "scriba");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].keys.empty());
  EXPECT_EQ(standins->KillRunning(), 1);
}

TEST_F(LauncherE2E, PlanixWaitReturnsOnlyAfterItsWindowClosed) {
  standins->Set("planix", "CLOSE_AFTER_SECONDS", "1.5");
  (void)WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal, "",
                   true);
  const auto runs = RunsOf(Runs(), "planix");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].ready);
  EXPECT_TRUE(runs[0].closed);
  EXPECT_FALSE(IsTaskRunning("planix"));
  EXPECT_TRUE(user.boxes.empty());
  ASSERT_TRUE(WaitFor(ToolEnded("planix")));
}

TEST_F(LauncherE2E, MatchingTaskWithoutTitledWindowCountsAsNotRunning) {
  standins->Set("scriba", "NO_WINDOW", "1");
  standins->Set("scriba", "CLOSE_AFTER_SECONDS", "60");
  ASSERT_TRUE(launcher->Start(Command("scriba"), WindowStyle::Normal).started);
  ASSERT_TRUE(WaitFor([](const auto& runs) { return runs.size() == 1; }));
  // Other tests may run stand-ins at the same time (on displays of their
  // own): count only this test's tasks.
  auto ownScribaTasks = [this] {
    int count = 0;
    const auto runs = Runs();
    for (const TaskEntry& task : launcher->Tasks()) {
      count += task.moduleName == "scriba" &&
               std::any_of(runs.begin(), runs.end(), [&task](const auto& r) {
                 return r.pid == task.pid;
               });
    }
    return count;
  };
  EXPECT_EQ(ownScribaTasks(), 1);
  EXPECT_GE(CountTasks("scriba"), 1);
  EXPECT_FALSE(IsTaskRunning("scriba"));

  // So WinLaunch2 starts a second instance, which has a window.
  standins->Set("scriba", "NO_WINDOW", "0");
  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal, "",
                   false);
  ASSERT_TRUE(WaitFor(ToolReady("scriba", 2)));
  EXPECT_EQ(ownScribaTasks(), 2);
  EXPECT_TRUE(IsTaskRunning("scriba"));
  EXPECT_EQ(standins->KillRunning(), 2);
}

TEST_F(LauncherE2E, MaximisedStyleFillsTheScreen) {
  // Without a window manager the launcher sizes the window to the screen
  // itself; a window manager maximises it to the screen less its title bar.
  const bool managed = !test::TestDisplay()->WindowManager().empty();
  (void)ToolLaunch(Command("kdebug"), WindowStyle::Maximized, "", false, false);
  // The waits let the event loop run: window styles are served from it.
  EXPECT_TRUE(WaitFor([managed](const auto& runs) {
    if (runs.empty())
      return false;
    int width = 0;
    int height = 0;
    if (std::sscanf(runs[0].size.c_str(), "%dx%d", &width, &height) != 2)
      return false;
    return managed ? width == 1280 && height > 1024 - 64 && height <= 1024
                   : width == 1280 && height == 1024;
  })) << (Runs().empty() ? "not started" : Runs()[0].size);
  (void)ToolLaunch(Command("kdesk"), WindowStyle::Normal, "", false, false);
  ASSERT_TRUE(WaitFor(ToolReady("kdesk")));
  EXPECT_NE(RunsOf(Runs(), "kdesk")[0].size, "1280x1024");
  EXPECT_EQ(standins->KillRunning(), 2);
}

TEST_F(LauncherE2E, ToolLaunchOfMissingProgramShowsItsName) {
  (void)ToolLaunch(Command("nosuchtool -x a"), WindowStyle::Maximized, "", true,
                   true);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "NOSUCHTOOL.EXE was not found.");
  EXPECT_EQ(user.boxes[0].title, "Tool Launch");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_EQ(user.raises, 0);
  EXPECT_TRUE(Runs().empty());
}

TEST_F(LauncherE2E, UnusedApplicationNumberStartsNothing) {
  (void)WinLaunch2(4, Command("scriba "), WindowStyle::Normal, "{ENTER}", true);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "Module: FMMAINWinLaunch2 Invalid nWhichApp = 4");
  EXPECT_EQ(user.boxes[0].title, "Alcove Assert");
  EXPECT_FALSE(user.busy);
  EXPECT_TRUE(Runs().empty());
}

TEST_F(LauncherE2E, PathsAndNamesWithShellCharactersStayPlainText) {
  const std::string project = dir.MakeDir("my project");
  const std::string design =
      "x;touch PWNED1 $(touch PWNED2) 'q\"`touch PWNED3`.abl";
  const std::string file = project + "/" + design;
  standins->Set("abelix", "CLOSE_AFTER_SECONDS", "0.5");
  (void)WinLaunch2(APP_ABELIX, Command("abelix ").Arg(file),
                   WindowStyle::Maximized, "", true);
  // The vendor's batch in a directory with blanks, through ShellAndWait.
  const std::string batchDir = dir.MakeDir("T dir");
  std::filesystem::create_symlink(test::StandinBinDir() + "/runTsim.bat",
                                  batchDir + "/runTsim.bat");
  const ToolResult ran = ShellAndWait(
      Command().Arg(batchDir + "/runTsim.bat").Fixed("  ").Arg(design),
      WindowStyle::Maximized);
  EXPECT_EQ(ran.ending, ToolResult::Ending::Exited) << ran.FailureText();
  EXPECT_EQ(ran.exitStatus, 0);
  ASSERT_TRUE(WaitFor(ToolEnded("abelix")));
  const auto abelix = RunsOf(Runs(), "abelix");
  ASSERT_EQ(abelix.size(), 1u);
  EXPECT_EQ(abelix[0].args, std::vector<std::string>{file});
  const auto batch = RunsOf(Runs(), "runTsim.bat");
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_TRUE(batch[0].ended);
  EXPECT_EQ(batch[0].args, std::vector<std::string>{design});
  for (const char* marker : {"PWNED1", "PWNED2", "PWNED3"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / marker)) << marker;
    EXPECT_FALSE(std::filesystem::exists(project + "/" + marker)) << marker;
  }
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(LauncherE2E, WithoutDisplayProgramsStillRunAndKeysAreExplained) {
  const std::string display = std::getenv("DISPLAY");
  kelt::test::UnsetEnvironment("DISPLAY");
  {
    ProcessLauncher headless;
    SetLauncherPort(&headless);
    standins->Set("simora", "CLOSE_AFTER_SECONDS", "0.3");
    (void)WinLaunch2(APP_SIMORA, Command("simora "), WindowStyle::Normal,
                     "{ENTER}", false);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0].text,
              "There was a problem launching Simora. Exit KELT, Close all "
              "Orvane windows and start KELT again.");
    EXPECT_NE(user.boxes[0].details.find(
                  "there is no X display (DISPLAY is not set)"),
              std::string::npos);
    standins->Set("kdebug", "CLOSE_AFTER_SECONDS", "0.3");
    (void)ToolLaunch(Command("kdebug"), WindowStyle::Normal, "", true, false);
    EXPECT_EQ(RunsOf(Runs(), "kdebug").size(), 1u);
    EXPECT_TRUE(RunsOf(Runs(), "kdebug")[0].ended);
    ASSERT_TRUE(WaitFor(ToolEnded("simora")));
    SetLauncherPort(launcher.get());
  }
  kelt::test::SetEnvironment("DISPLAY", display.c_str());
}

} // namespace
} // namespace kelt
