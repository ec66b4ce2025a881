// The launcher's rules over a journaling port: application table,
// single-instance check, keystroke groups, waits and messages.
#include "core/Launcher.h"

#include "core/WaitState.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelt {
namespace {

using test::JournalingLauncher;
using test::RecordingUserPort;

class LauncherTest : public ::testing::Test {
protected:
  // The ending mark lives outside the fixture. If a test left it set, the launches of the tests
  // after it would start nothing.
  void TearDown() override { ResetProgramEndingForTest(); }
  RecordingUserPort user;
  JournalingLauncher launcher;
};

struct AppCase {
  const char* name;
  int nWhichApp;
  const char* command;
  const char* moduleName; // a running task of this module blocks the start
  const char* title;      // in the failure message
};
void PrintTo(const AppCase& c, std::ostream* os) {
  *os << c.name;
}

// LauncherTest already derives from Test, so the parameter comes in through the interface class;
// TestWithParam would bring in a second Test base.
class WinLaunch2Apps : public LauncherTest,
                       public ::testing::WithParamInterface<AppCase> {};

TEST_P(WinLaunch2Apps, StartsWhenNotRunningAndNotWhenRunning) {
  const AppCase& c = GetParam();
  (void)WinLaunch2(c.nWhichApp, Command(c.command), WindowStyle::Normal, "",
                   false);
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, c.command);

  // The started program now runs with a titled window: a second call
  // starts nothing.
  launcher.tasks = {{77, std::string("  ") + c.moduleName + "  "}};
  launcher.windows = {{77, "some title"}};
  (void)WinLaunch2(c.nWhichApp, Command(c.command), WindowStyle::Normal, "x",
                   false);
  EXPECT_EQ(launcher.starts.size(), 1u);
  EXPECT_TRUE(launcher.keyGroups.empty());
  EXPECT_TRUE(user.boxes.empty());
}

TEST_P(WinLaunch2Apps, StartFailureNamesTheTitle) {
  const AppCase& c = GetParam();
  launcher.startError = "no such program";
  (void)WinLaunch2(c.nWhichApp, Command(c.command), WindowStyle::Normal, "",
                   true);
  ASSERT_EQ(user.boxes.size(), 1u);
  // The message is the fixed text; the reason is in the details.
  EXPECT_EQ(user.boxes[0].text,
            std::string("There was a problem launching ") + c.title +
                ". Exit KELT, Close all Orvane windows and start KELT "
                "again.");
  EXPECT_EQ(user.boxes[0].details, "no such program");
  EXPECT_EQ(user.boxes[0].title, "KELT Launch Windows Application");
  EXPECT_EQ(user.boxes[0].icon, Icon::Information);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_FALSE(user.busy);
  EXPECT_EQ(launcher.changeWaits, 0); // the failure skips the wait
}

// The module name is given apart from the command because the two can differ: Wavel starts as
// "wavel" but runs as "sktch450", so a check on the command word would miss it.
INSTANTIATE_TEST_SUITE_P(
    Table, WinLaunch2Apps,
    ::testing::Values(
        AppCase{"Scriba", APP_SCRIBA, "scriba ", "scriba", "Scriba"},
        AppCase{"Simora", APP_SIMORA, "simora ", "SIMORA", "Simora"},
        AppCase{"Wavel", APP_WAVEL, "wavel ", "sktch450", "Wavel"},
        AppCase{"NotePad", APP_NOTEPAD, "notepad a.txt", "notepad", "NotePad"},
        AppCase{"Planix", APP_PLANIX, "planix", "planix", "Planix"},
        AppCase{"Synthar", APP_SYNTHAR, "synthar", "synthar", "Synthar"},
        AppCase{"Abelix", APP_ABELIX, "abelix x.abl", "abelix", "Abelix"},
        AppCase{"Librix", APP_LIBRIX, "librix", "librix", "LIBRIX"}),
    [](const ::testing::TestParamInfo<AppCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST_F(LauncherTest, InvalidApplicationShowsTheAssertionAndStartsNothing) {
  for (int n : {0, 4, 5, 11, -1}) {
    user.boxes.clear();
    (void)WinLaunch2(n, Command("scriba "), WindowStyle::Normal, "{ENTER}",
                     true);
    ASSERT_EQ(user.boxes.size(), 1u) << n;
    EXPECT_EQ(user.boxes[0].text,
              "Module: FMMAINWinLaunch2 Invalid nWhichApp = " +
                  std::to_string(n));
    EXPECT_EQ(user.boxes[0].title, "Alcove Assert");
    EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
    EXPECT_FALSE(user.busy);
  }
  EXPECT_TRUE(launcher.events.empty());
}

TEST_F(LauncherTest, KeysGoInGroupsAfterTheStartAndTwoSeconds) {
  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal,
                   "{ENTER}|SCH cpu.1{ENTER}||x", false);
  const std::vector<std::string> expected = {"start scriba ", "wait-startup 0",
                                             "keys {ENTER}",
                                             "keys SCH cpu.1{ENTER}", "keys x"};
  EXPECT_EQ(launcher.events, expected);
  EXPECT_EQ(user.waited, std::chrono::seconds(2));
  EXPECT_EQ(user.busyChanges.front(), true);
  EXPECT_FALSE(user.busy);
}

TEST(KeyGroups, SplitAtBarsOutsideBraces) {
  using Groups = std::vector<std::string>;
  EXPECT_EQ(KeyGroups("{ENTER}|SCH a{|}b.1{ENTER}"),
            (Groups{"{ENTER}", "SCH a{|}b.1{ENTER}"}));
  // Directly after an opening brace, a brace is the character meant and does not close the group:
  // "{}}" is one unit, and the bar behind it splits.
  EXPECT_EQ(KeyGroups("{}}|{{}|x"), (Groups{"{}}", "{{}", "x"}));
  // Empty groups are kept here, even the one after a final bar; it is WinLaunch2 that leaves them
  // unsent.
  EXPECT_EQ(KeyGroups("a||b|"), (Groups{"a", "", "b", ""}));
  // An unclosed brace is the key sender's to refuse, with all after it.
  EXPECT_EQ(KeyGroups("a|{b|c"), (Groups{"a", "{b|c"}));
}

// The characters + ^ % ~ ( ) { } and the bar are each wrapped in braces, so a file name is typed
// as it stands and not read as a command. Letters, digits, dots and bytes such as 0xE9 pass as
// they are.
TEST(LiteralKeys, BracesEveryCharacterTheNotationReads) {
  EXPECT_EQ(LiteralKeys("a+b^c%d~e(f)g{h}i|j.1"),
            "a{+}b{^}c{%}d{~}e{(}f{)}g{{}h{}}i{|}j.1");
  EXPECT_EQ(LiteralKeys("lat\xe9.1"), "lat\xe9.1");
}

TEST_F(LauncherTest, ABarInANameStaysInItsGroup) {
  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal,
                   "{ENTER}|SCH " + LiteralKeys("a|b.1") + "{ENTER}", false);
  const std::vector<std::string> expected = {"start scriba ", "wait-startup 0",
                                             "keys {ENTER}",
                                             "keys SCH a{|}b.1{ENTER}"};
  EXPECT_EQ(launcher.events, expected);
}

TEST_F(LauncherTest, KeyFailureReportsWhy) {
  launcher.keysError = "there is no X display (DISPLAY is not set)";
  (void)WinLaunch2(APP_SIMORA, Command("simora "), WindowStyle::Normal, "a|b",
                   false);
  EXPECT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.keyGroups.size(), 0u); // the first failure stops the rest
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "There was a problem launching Simora. Exit KELT, Close all "
            "Orvane windows and start KELT again.");
  EXPECT_NE(user.boxes[0].details.find("DISPLAY is not set"),
            std::string::npos);
}

TEST_F(LauncherTest, MatchingTaskWithoutTitledWindowDoesNotCount) {
  const auto windowless = launcher.AddRunning("scriba", "");
  launcher.windows.push_back({windowless, ""}); // an untitled window
  const auto other = launcher.AddRunning("notepad", "notes");
  (void)other;
  EXPECT_FALSE(IsTaskRunning("scriba"));
  EXPECT_EQ(CountTasks("scriba"), 1);
  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal, "",
                   false);
  EXPECT_EQ(launcher.starts.size(), 1u);
}

TEST_F(LauncherTest,
       ModuleNamesMatchBySubstringUpperCasedWithoutTrailingBlanks) {
  launcher.AddRunning("kelt", "Corvat Quillon");
  launcher.AddRunning("KELT", "");
  launcher.AddRunning("mykelt2", "x");
  launcher.AddRunning("kel", "x");
  // "kelt", "KELT" and "mykelt2" contain the name; "kel" is too short. Trailing blanks in the name
  // asked for are ignored.
  EXPECT_EQ(CountTasks("kelt"), 3);
  EXPECT_EQ(CountTasks("Kelt   "), 3);
  EXPECT_TRUE(IsTaskRunning("KELT"));
  EXPECT_FALSE(IsTaskRunning("quillon")); // titles do not count
  EXPECT_EQ(CountTasks("nothing"), 0);
  // The whole name: only the two programs called kelt.
  EXPECT_EQ(CountTasks("kelt", ModuleMatch::Whole), 2);
  EXPECT_EQ(CountTasks("KELT ", ModuleMatch::Whole), 2);
  EXPECT_EQ(CountTasks("kel", ModuleMatch::Whole), 1);
}

TEST_F(LauncherTest, WaitFlagWaitsWhileAnyInstanceRuns) {
  // Two Planix instances; each wait ends one of them.
  launcher.AddRunning("planix", "Planix");
  launcher.AddRunning("planix", "Planix 2");
  int waits = 0;
  launcher.onWaitForChange = [&](const std::vector<std::int64_t>& pids) {
    ++waits;
    ASSERT_FALSE(pids.empty());
    launcher.End(pids.front());
  };
  (void)WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal, "",
                   true);
  EXPECT_TRUE(launcher.starts.empty()); // it already ran
  EXPECT_EQ(waits, 2);
  EXPECT_FALSE(IsTaskRunning("planix"));
  EXPECT_FALSE(user.busy);
}

TEST_F(LauncherTest, ToolLaunchShowsTheMissingProgramAndStartsNothing) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"nosuch -x a", "NOSUCH.EXE was not found."},
      {"NoSuch", "NOSUCH.EXE was not found."},
      {"nosuch.exe a", "NOSUCH.EXE was not found."},
  };
  launcher.missingPrograms = {"nosuch"};
  for (const Case& c : cases) {
    user.boxes.clear();
    (void)ToolLaunch(Command(c.command), WindowStyle::Maximized, "", true,
                     true);
    ASSERT_EQ(user.boxes.size(), 1u) << c.command;
    EXPECT_EQ(user.boxes[0].text, c.message);
    EXPECT_EQ(user.boxes[0].title, "Tool Launch");
    EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  }
  EXPECT_EQ(user.beeps, 3);
  EXPECT_EQ(user.raises, 0);
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(LauncherTest, ToolLaunchStartsTypesWaitsAndRaises) {
  (void)ToolLaunch(Command("kdebug -d ").Arg("/p q/cpu.BIT"),
                   WindowStyle::Normal, "%fo|x", true, true);
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, "kdebug");
  EXPECT_EQ(launcher.starts[0].arguments,
            (std::vector<std::string>{"-d", "/p q/cpu.BIT"}));
  const std::vector<std::string> expected = {"start kdebug -d /p q/cpu.BIT",
                                             "wait-startup 0", "keys %fo",
                                             "keys x", "wait-exit 0"};
  EXPECT_EQ(launcher.events, expected);
  EXPECT_GE(user.eventPasses, 101);
  EXPECT_EQ(user.raises, 1);
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(LauncherTest, ToolLaunchWithoutWaitOrRaise) {
  (void)ToolLaunch(Command("notepad r.txt"), WindowStyle::Normal, "", false,
                   false);
  EXPECT_EQ(launcher.events, (std::vector<std::string>{"start notepad r.txt"}));
  EXPECT_EQ(user.eventPasses, 1);
  EXPECT_EQ(user.raises, 0);
}

TEST_F(LauncherTest, ToolLaunchStartFailureIsReported) {
  launcher.startError = "Permission denied";
  (void)ToolLaunch(Command("qbuild -p x"), WindowStyle::Maximized, "", true,
                   true);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "QBUILD.EXE could not be started: Permission denied");
  EXPECT_EQ(user.raises, 0);
  EXPECT_TRUE(launcher.exitWaits.empty());
}

TEST_F(LauncherTest, ShellAndWaitWaitsAndReturnsWhatBecameOfTheProgram) {
  launcher.exit = ToolResult::ExitedWith(3);
  const ToolResult ended =
      ShellAndWait(Command("quvex.exe"), WindowStyle::Normal);
  EXPECT_EQ(launcher.events,
            (std::vector<std::string>{"start quvex.exe", "wait-exit 0"}));
  EXPECT_EQ(ended.ending, ToolResult::Ending::Exited);
  EXPECT_EQ(ended.exitStatus, 3);
  EXPECT_EQ(ended.command, "quvex.exe");
  EXPECT_LE(ended.started, ended.ended);
  launcher.startError = "not found";
  const ToolResult failed =
      ShellAndWait(Command("quvex.exe"), WindowStyle::Normal);
  EXPECT_EQ(failed.ending, ToolResult::Ending::NotStarted);
  EXPECT_EQ(failed.FailureText(), "quvex.exe could not be started: not found");
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(launcher.exitWaits.size(), 1u);
}

// Every way of starting a program gives back what became of it, whatever
// boxes it showed on the way.
TEST_F(LauncherTest, EveryStartReturnsItsResult) {
  struct Case {
    const char* name;
    std::function<ToolResult()> run;
    std::function<void(JournalingLauncher&)> world;
    ToolResult::Ending ending;
    const char* failure; // FailureText; empty when it did not fail
  };
  auto tool = [] {
    return ToolLaunch(Command("qbuild -p x"), WindowStyle::Maximized, "", true,
                      true);
  };
  auto shell = [] {
    return ShellAndWait(Command("snth -x"), WindowStyle::Minimized);
  };
  auto planix = [] {
    return WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal, "",
                      true);
  };
  auto none = [](JournalingLauncher&) {};
  const Case cases[] = {
      {"tool exits 0", tool, none, ToolResult::Ending::Exited, ""},
      {"tool exits 2", tool,
       [](JournalingLauncher& l) { l.exit = ToolResult::ExitedWith(2); },
       ToolResult::Ending::Exited, "qbuild ended with exit status 2"},
      {"tool killed by signal 9", tool,
       [](JournalingLauncher& l) { l.exit = ToolResult::SignalledBy(9); },
       ToolResult::Ending::Signalled, "qbuild ended on signal 9"},
      {"tool stopped", tool,
       [](JournalingLauncher& l) {
         l.exit = ToolResult::SignalledBy(15);
         l.exit.ending = ToolResult::Ending::Stopped;
       },
       ToolResult::Ending::Stopped, "qbuild was stopped"},
      {"wait given up as KELT ended", tool,
       [](JournalingLauncher& l) { l.exit = ToolResult::GivenUp(); },
       ToolResult::Ending::Abandoned,
       "qbuild was still running when KELT ended"},
      {"tool not on PATH", tool,
       [](JournalingLauncher& l) { l.missingPrograms = {"qbuild"}; },
       ToolResult::Ending::NotStarted,
       "qbuild could not be started: QBUILD.EXE was not found in the PATH "
       "directories"},
      {"tool start refused", tool,
       [](JournalingLauncher& l) { l.startError = "Permission denied"; },
       ToolResult::Ending::NotStarted,
       "qbuild could not be started: Permission denied"},
      {"tool not waited for",
       [] {
         return ToolLaunch(Command("kdebug"), WindowStyle::Normal, "", false,
                           false);
       },
       none, ToolResult::Ending::LeftRunning, ""},
      {"shell exits 1", shell,
       [](JournalingLauncher& l) { l.exit = ToolResult::ExitedWith(1); },
       ToolResult::Ending::Exited, "snth ended with exit status 1"},
      {"shell killed", shell,
       [](JournalingLauncher& l) { l.exit = ToolResult::SignalledBy(11); },
       ToolResult::Ending::Signalled, "snth ended on signal 11"},
      {"application waited for", planix, none, ToolResult::Ending::Ended, ""},
      {"application already running", planix,
       [](JournalingLauncher& l) {
         l.tasks = {{5, "PLANIX"}};
         l.windows = {{5, "Planix"}};
         l.onWaitForChange = [&l](const std::vector<std::int64_t>&) {
           l.tasks.clear();
         };
       },
       ToolResult::Ending::AlreadyRunning, ""},
      {"application start refused", planix,
       [](JournalingLauncher& l) { l.startError = "no such program"; },
       ToolResult::Ending::NotStarted,
       "planix could not be started: no such program"},
  };
  for (const Case& c : cases) {
    JournalingLauncher fresh;
    c.world(fresh);
    const ToolResult result = c.run();
    EXPECT_EQ(result.ending, c.ending) << c.name;
    EXPECT_EQ(result.Failed(), *c.failure != '\0') << c.name;
    EXPECT_EQ(result.FailureText(), c.failure) << c.name;
  }
}

// Waiting for the window costs time when the program shows none: only keys
// and the wait flag need it.
TEST_F(LauncherTest, StartupWaitOnlyWhenKeysOrTheWaitNeedTheWindow) {
  struct Case {
    const char* name;
    bool toolLaunch;
    const char* keys;
    bool wait;
    bool waitsForWindow;
  };
  const Case cases[] = {
      {"WinLaunch2 plain", false, "", false, false},
      {"WinLaunch2 keys", false, "{ENTER}", false, true},
      {"WinLaunch2 wait", false, "", true, true},
      {"ToolLaunch plain", true, "", false, false},
      {"ToolLaunch wait", true, "", true, false},
      {"ToolLaunch keys", true, "x", true, true},
  };
  for (const Case& c : cases) {
    launcher.events.clear();
    launcher.tasks.clear();
    launcher.windows.clear();
    if (c.toolLaunch)
      (void)ToolLaunch(Command("kdebug"), WindowStyle::Normal, c.keys, c.wait,
                       false);
    else
      (void)WinLaunch2(APP_NOTEPAD, Command("notepad a.txt"),
                       WindowStyle::Normal, c.keys, c.wait);
    bool waited = false;
    for (const std::string& event : launcher.events)
      waited = waited || event.rfind("wait-startup", 0) == 0;
    EXPECT_EQ(waited, c.waitsForWindow) << c.name;
    EXPECT_EQ(launcher.starts.size(), 1u) << c.name;
    launcher.starts.clear();
  }
}

// While a routine waits, the step counts as waiting and the user port holds
// the windows' input; both end with the routine.
TEST_F(LauncherTest, EveryWaitHoldsInputAndMarksTheStepWaiting) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"WinLaunch2",
       [] {
         (void)WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal,
                          "k", true);
       }},
      {"ToolLaunch",
       [] {
         (void)ToolLaunch(Command("kdebug"), WindowStyle::Normal, "", true,
                          true);
       }},
      {"ShellAndWait",
       [] { (void)ShellAndWait(Command("quvex.exe"), WindowStyle::Normal); }},
  };
  for (const Case& c : cases) {
    user.inputHolds.clear();
    bool waitingAtStart = false;
    bool heldAtStart = false;
    launcher.onStart = [&](const test::LaunchRecord&) {
      waitingAtStart = StepWaiting() && !StepMayStart();
      heldAtStart = user.inputHeld;
    };
    c.run();
    EXPECT_TRUE(waitingAtStart) << c.name;
    EXPECT_TRUE(heldAtStart) << c.name;
    EXPECT_EQ(user.inputHolds, (std::vector<bool>{true, false})) << c.name;
    EXPECT_FALSE(StepWaiting()) << c.name;
  }
}

// Leaving the program while a routine waits ends the wait at once: no keys,
// no further waiting, no raise; afterwards nothing starts at all.
TEST_F(LauncherTest, LeavingEndsTheWaitAndStartsNothingMore) {
  launcher.onStart = [](const test::LaunchRecord&) { SetProgramEnding(); };
  (void)WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal, "a|b",
                   true);
  EXPECT_TRUE(launcher.keyGroups.empty());
  EXPECT_EQ(launcher.changeWaits, 0);
  EXPECT_EQ(user.waited, std::chrono::milliseconds(0));

  ResetProgramEndingForTest();
  (void)ToolLaunch(Command("kdebug"), WindowStyle::Normal, "x", true, true);
  EXPECT_TRUE(launcher.keyGroups.empty());
  EXPECT_EQ(user.raises, 0);
  ASSERT_EQ(launcher.starts.size(), 2u);

  launcher.onStart = nullptr;
  launcher.starts.clear();
  (void)WinLaunch2(APP_SCRIBA, Command("scriba "), WindowStyle::Normal, "",
                   false);
  (void)ToolLaunch(Command("kdebug"), WindowStyle::Normal, "", true, true);
  const ToolResult skipped =
      ShellAndWait(Command("quvex.exe"), WindowStyle::Normal);
  EXPECT_EQ(skipped.ending, ToolResult::Ending::NotStarted);
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(LauncherTest, NullPortStartsNothing) {
  // Without a port the routines must still answer: starts are refused and no tasks are seen, even
  // for an empty name.
  SetLauncherPort(nullptr);
  EXPECT_FALSE(Launcher().Start(Command("x"), WindowStyle::Normal).started);
  EXPECT_FALSE(IsTaskRunning("x"));
  EXPECT_EQ(CountTasks(""), 0);
  // The port setting is shared and outlives this test body, so the fixture's launcher is put back.
  SetLauncherPort(&launcher);
}

} // namespace
} // namespace kelt
