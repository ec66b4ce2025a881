// The run without windows end to end: the real program started with --run
// on a demo installation, without any display (no DISPLAY, no
// QT_QPA_PLATFORM), the stand-in tools on PATH. Each case checks the exit
// status, what the program said on standard error and what the tools did.
#include "tests/e2e/HeadlessFixture.h"

#include "record/RunRecord.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

TEST_F(HeadlessE2E, FunctionalSimulationRunsTheNetlisterAndPassesItsLogOn) {
  const Finished done = Run({"--run", "funcsim"});
  EXPECT_EQ(done.status, 0) << done.err;
  // The log the netlister wrote, passed through once.
  EXPECT_NE(done.out.find("0 error(s)"), std::string::npos) << done.out;
  EXPECT_EQ(done.out.find("0 error(s)"), done.out.rfind("0 error(s)"));
  EXPECT_NE(done.err.find("kelt: running snl COUNTER.1 > snl.log\n"),
            std::string::npos)
      << done.err;
  // One summary line at the end, with the log's counts and where it is.
  EXPECT_TRUE(done.err.ends_with("kelt: funcsim succeeded: 0 errors, 0 "
                                 "warnings (" +
                                 project + "/snl.log)\n"))
      << done.err;
  const auto snl = RunsOf(standins->Runs(), "snl");
  ASSERT_EQ(snl.size(), 1u);
  EXPECT_EQ(snl[0].args, std::vector<std::string>{"COUNTER.1"});
  EXPECT_EQ(snl[0].cwd, project);
  // Nothing with a window was started, not even Notepad.
  EXPECT_TRUE(RunsOf(standins->Runs(), "notepad").empty());
  EXPECT_TRUE(RunsOf(standins->Runs(), "simora").empty());
  EXPECT_NE(ReadAll(project + "/KELT.INI").find("FUNCSIM=SNL:COUNTER"),
            std::string::npos);
}

TEST_F(HeadlessE2E, FailingNetlisterFailsTheStep) {
  standins->Set("snl", "FAIL", "1");
  const Finished done = Run({"--run", "funcsim"});
  EXPECT_EQ(done.status, 1) << done.err;
  // The cause and the file, in the last line.
  EXPECT_TRUE(done.err.ends_with("kelt: funcsim failed: snl.log reports 10 "
                                 "errors (" +
                                 project + "/snl.log)\n"))
      << done.err;
}

TEST_F(HeadlessE2E, OtherProjectAndDesignFromTheCommandLine) {
  // A copy of the project elsewhere: --project takes it instead of the one
  // PROJECT.LST names, and --design picks its other schematic.
  const std::string other = dir / "other";
  std::filesystem::copy(project, other,
                        std::filesystem::copy_options::recursive);
  // Named relative to the working directory, as a script would.
  const Finished done =
      Run({"--run", "funcsim", "--project", "other", "--design", "shift.1"});
  EXPECT_EQ(done.status, 0) << done.err;
  const auto snl = RunsOf(standins->Runs(), "snl");
  ASSERT_EQ(snl.size(), 1u);
  EXPECT_EQ(snl[0].args, std::vector<std::string>{"SHIFT.1"});
  EXPECT_EQ(snl[0].cwd, other);
  EXPECT_FALSE(std::filesystem::exists(project + "/snl.log"));
}

// The run without a window leaves the project as the window's functional
// simulation does: the netlist's mark in KELT.INI, which the timing step of
// a later update reads, so the update goes through with the default
// answer and asks nothing about modules.
TEST_F(HeadlessE2E, FunctionalSimulationLeavesWhatTheUpdatesTimingStepReads) {
  const Finished funcsim = Run({"--run", "funcsim"});
  ASSERT_EQ(funcsim.status, 0) << funcsim.err;
  EXPECT_NE(ReadAll(project + "/KELT.INI").find("FUNCSIM=SNL:COUNTER\r\n"),
            std::string::npos)
      << ReadAll(project + "/KELT.INI");
  const Finished update = Run({"--update"});
  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(update.err.find("functional simulation data first"),
            std::string::npos)
      << update.err;
  EXPECT_EQ(update.err.find("A functional simulation network has not been"),
            std::string::npos)
      << update.err;
  EXPECT_NE(update.err.find("kelt: timesim: succeeded"), std::string::npos)
      << update.err;
}

TEST_F(HeadlessE2E, TimingSimulationTakesTheAnswerGiven) {
  // The translation is missing, so the run asks whether to go on with the
  // timing data as they are: the default and --yes go on, --no does not.
  // Each case's timing run is counted: the result cache, which would
  // restore what the case before made, is off.
  SetEnvironment("KELT_CACHE", "off");
  TimingReady();
  std::filesystem::remove(project + "/COUNTER.QZB");
  struct Case {
    std::vector<std::string> extra;
    int status;
    bool ran;
  };
  for (const Case& c : {Case{{}, 0, true}, Case{{"--yes"}, 0, true},
                        Case{{"--no"}, 1, false}}) {
    std::vector<std::string> arguments = {"--run", "timesim"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const std::size_t before = RunsOf(standins->Runs(), "runTsim.bat").size();
    const Finished done = Run(arguments);
    EXPECT_EQ(done.status, c.status) << done.err;
    EXPECT_NE(done.err.find("Do you wish to proceed"), std::string::npos);
    EXPECT_EQ(RunsOf(standins->Runs(), "runTsim.bat").size() - before,
              c.ran ? 1u : 0u)
        << done.err;
    // The last line says which way it went.
    EXPECT_TRUE(done.err.ends_with(
        c.ran ? "kelt: timesim succeeded: 0 errors, 0 warnings (" + project +
                    "/COUNTER.log)\n"
              : std::string("kelt: timesim failed: the timing data may not be "
                            "up to date, and the answer was not to go on "
                            "with them\n")))
        << done.err;
  }
}

TEST_F(HeadlessE2E, BadUsageAndStepsThatNeedAWindowExitWithTwo) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"unknown step", {"--run", "download"}, "unknown step 'download'"},
      {"step missing", {"--run"}, "--run needs a value"},
      {"unknown option", {"--run", "funcsim", "--fast"}, "unknown option"},
      {"yes and no", {"--run", "funcsim", "--yes", "--no"}, "exclude"},
      {"no such project",
       {"--run", "funcsim", "--project", dir / "none"},
       "no project directory"},
      {"no such design",
       {"--run", "funcsim", "--design", "none.1"},
       "the design none.1 is not in the project"},
  };
  for (const Case& c : cases) {
    const Finished done = Run(c.arguments);
    EXPECT_EQ(done.status, 2) << c.what << "\n" << done.err;
    EXPECT_NE(done.err.find(c.said), std::string::npos) << c.what << "\n"
                                                        << done.err;
  }
  EXPECT_TRUE(standins->Runs().empty());
  // A bad usage is its line and where the usage is told, not the help.
  const Finished bad = Run({"--run", "funcsim", "--fast"});
  EXPECT_EQ(bad.err, "kelt: unknown option '--fast'\n"
                     "kelt: kelt --help tells the usage\n");

  // Without a part the timing run would open the part selection dialog.
  TimingReady();
  SetIni("FUNCSIM", "TNL:COUNTER");
  SetIni("design_part", "");
  const Finished done = Run({"--run", "timesim"});
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_NE(done.err.find("needs the part selection dialog"), std::string::npos)
      << done.err;
}

// What ends the run from outside.
struct Interruption {
  const char* name;
  int signal;        // sent once the tool and its children are up
  bool closedOutput; // or: standard output has no reader
};

void PrintTo(const Interruption& i, std::ostream* os) {
  *os << i.name;
}

class HeadlessInterrupted : public HeadlessE2E,
                            public ::testing::WithParamInterface<Interruption> {
};

TEST_P(HeadlessInterrupted, StopsTheToolAndEverythingItStarted) {
  standins->Set("snl", "STUBBORN", "2");
  standins->Set("snl", "OUTPUT_LINES", "50");
  ProgramRun& kelt = Start({"--run", "funcsim"}, GetParam().closedOutput);
  ASSERT_GT(kelt.Pid(), 0);
  if (GetParam().signal != 0) {
    const bool up = StubbornUp();
    if (!up)
      kelt.Kill();
    ASSERT_TRUE(up);
    kelt.Signal(GetParam().signal);
  }
  const Finished done = Wait(kelt);
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("kelt: Stopped: snl COUNTER.1 > snl.log\n"),
            std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("kelt: funcsim was stopped\n"), std::string::npos);
  ASSERT_FALSE(RunsOf(standins->Runs(), "snl").empty());
  for (const StandinRun& run : standins->Runs())
    EXPECT_FALSE(ProcessRuns(run.pid)) << run.tool << " " << run.pid;
  EXPECT_FALSE(std::filesystem::exists(project + "/exebat.bat"));
  EXPECT_FALSE(std::filesystem::exists(project + "/kelt.lck"));
  const std::vector<flow::RunRow> runs = RecordedRuns();
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front().command, "snl COUNTER.1 > snl.log");
  EXPECT_EQ(flow::RunResultText(runs.front()), "stopped");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HeadlessInterrupted,
    ::testing::Values(Interruption{"Terminate", SIGTERM, false},
                      Interruption{"HangUp", SIGHUP, false},
                      Interruption{"Interrupt", SIGINT, false},
                      Interruption{"ClosedOutput", 0, true}),
    [](const ::testing::TestParamInfo<Interruption>& row) {
      return std::string(row.param.name);
    });

// A stop signal that comes the moment the tool has started, before KELT
// may have begun to wait for it (the run record is still taking the run):
// the tool is KELT's from its start, so it is stopped and reaped before
// KELT lets go of the project, and the run is not taken for a success.
class HeadlessStoppedAtTheStart
    : public HeadlessE2E,
      public ::testing::WithParamInterface<Interruption> {};

TEST_P(HeadlessStoppedAtTheStart, LeavesNoToolAndFailsTheRun) {
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "30");
  ProgramRun& kelt = Start({"--run", "implement"});
  ASSERT_GT(kelt.Pid(), 0);
  const bool started = standins->WaitFor(
      [](const auto& runs) { return !RunsOf(runs, "qbuild").empty(); });
  kelt.Signal(started ? GetParam().signal : SIGKILL);
  const Finished done = Wait(kelt);
  ASSERT_TRUE(started);
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("kelt: implement was stopped\n"), std::string::npos)
      << done.err;
  EXPECT_EQ(done.err.find("succeeded"), std::string::npos) << done.err;
  EXPECT_EQ(done.err.find("Implementation done"), std::string::npos)
      << done.err;
  for (const StandinRun& run : standins->Runs())
    EXPECT_FALSE(ProcessRuns(run.pid)) << run.tool << " " << run.pid;
  EXPECT_FALSE(std::filesystem::exists(project + "/kelt.lck"));
  const std::vector<flow::RunRow> runs = RecordedRuns();
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(flow::RunFailed(runs.front()))
      << flow::RunResultText(runs.front());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HeadlessStoppedAtTheStart,
    ::testing::Values(Interruption{"Terminate", SIGTERM, false},
                      Interruption{"HangUp", SIGHUP, false},
                      Interruption{"Interrupt", SIGINT, false}),
    [](const ::testing::TestParamInfo<Interruption>& row) {
      return std::string(row.param.name);
    });

// A run started with a stop signal ignored (nohup ignores the hang-up, so
// that the run outlives the terminal) leaves it ignored: the signal sent
// while the tool works changes nothing, and the run succeeds.
class HeadlessIgnoring : public HeadlessE2E,
                         public ::testing::WithParamInterface<Interruption> {};

TEST_P(HeadlessIgnoring, ASignalIgnoredAtTheStartDoesNotStopTheRun) {
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "1");
  ignoredInProgram = {GetParam().signal};
  ProgramRun& kelt = Start({"--run", "implement"});
  ASSERT_GT(kelt.Pid(), 0);
  const bool started = standins->WaitFor(
      [](const auto& runs) { return !RunsOf(runs, "qbuild").empty(); });
  if (started)
    kelt.Signal(GetParam().signal);
  else
    kelt.Kill();
  const Finished done = Wait(kelt);
  ASSERT_TRUE(started);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("kelt: implement succeeded"), std::string::npos)
      << done.err;
  EXPECT_EQ(done.err.find("stopped"), std::string::npos) << done.err;
  const std::vector<StandinRun> qbuild = RunsOf(standins->Runs(), "qbuild");
  ASSERT_EQ(qbuild.size(), 1u);
  EXPECT_TRUE(qbuild.front().ended);
  EXPECT_EQ(qbuild.front().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HeadlessIgnoring,
    ::testing::Values(Interruption{"HangUp", SIGHUP, false},
                      Interruption{"Terminate", SIGTERM, false},
                      Interruption{"Interrupt", SIGINT, false}),
    [](const ::testing::TestParamInfo<Interruption>& row) {
      return std::string(row.param.name);
    });

TEST_F(HeadlessE2E, RunOfAKilledKeltIsInterruptedAndItsLockTakenOver) {
  standins->Set("snl", "STUBBORN", "2");
  ProgramRun& kelt = Start({"--run", "funcsim"});
  // Killed once the tool is up and its run is in the record.
  const bool up =
      StubbornUp() && WaitForRecorded([](const auto& runs) {
        return !runs.empty() && flow::RunResultText(runs.front()) == "running";
      });
  kelt.Kill();
  ASSERT_TRUE(up);
  // Killed outright: nothing of KELT's could end the tool or its lock.
  standins->KillRunning();
  EXPECT_TRUE(std::filesystem::exists(project + "/kelt.lck"));
  const std::vector<flow::RunRow> runs = RecordedRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(flow::RunResultText(runs.front()), "interrupted");
  EXPECT_TRUE(flow::RunFailed(runs.front()));

  // The next run takes the dead process's lock over and runs.
  standins.reset();
  standins = std::make_unique<StandinEnvironment>(dir.Path());
  const Finished done = Run({"--run", "funcsim"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err.find("waiting for"), std::string::npos) << done.err;
  EXPECT_FALSE(std::filesystem::exists(project + "/kelt.lck"));
  // Newest first: this run's netlister, then the interrupted one.
  std::vector<std::string> results;
  for (const flow::RunRow& run : RecordedRuns())
    if (run.command == "snl COUNTER.1 > snl.log")
      results.push_back(flow::RunResultText(run));
  EXPECT_EQ(results, (std::vector<std::string>{"ok", "interrupted"}));
}

// Lock files no live owner of this machine holds: the run takes them over
// and runs, saying nothing of a wait.
TEST_F(HeadlessE2E, LocksLeftByNoOneHereAreTakenOver) {
  const std::string lock = project + "/kelt.lck";
  const pid_t ended = ::fork();
  if (ended == 0)
    ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  for (const std::string& bytes :
       {std::string(), std::string("\x01\xfe garbage\x7f"),
        std::to_string(ended) + "\nkelt\n" + host + "\n"}) {
    std::ofstream(lock, std::ios::binary | std::ios::trunc) << bytes;
    // Left long ago, not being written.
    std::filesystem::last_write_time(
        lock, std::filesystem::file_time_type::clock::now() -
                  std::chrono::minutes(1));
    const Finished done = Run({"--run", "funcsim"});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err.find("waiting for"), std::string::npos) << done.err;
    EXPECT_FALSE(std::filesystem::exists(lock));
  }
}

TEST_F(HeadlessE2E, RunsOnOneProjectTakeTurns) {
  // Every run's netlister is followed: the result cache, which would
  // restore the first run's netlist, is off.
  SetEnvironment("KELT_CACHE", "off");
  standins->Set("snl", "CLOSE_AFTER_SECONDS", "0.3");
  std::vector<ProgramRun*> kelts;
  for (int i = 0; i < 3; ++i)
    kelts.push_back(&Start({"--run", "funcsim"}));
  bool waited = false;
  for (int i = 0; i < 3; ++i) {
    const Finished done = Wait(*kelts[i]);
    EXPECT_EQ(done.status, 0) << done.err;
    waited = waited ||
             done.err.find("kelt: waiting for process ") != std::string::npos;
  }
  EXPECT_TRUE(waited);
  // One netlister at a time: each starts after the one before has ended.
  std::vector<StandinRun> snl = RunsOf(standins->Runs(), "snl");
  ASSERT_EQ(snl.size(), 3u);
  std::sort(snl.begin(), snl.end(),
            [](const auto& a, const auto& b) { return a.startNs < b.startNs; });
  for (std::size_t i = 1; i < snl.size(); ++i)
    EXPECT_GE(snl[i].startNs, snl[i - 1].endNs) << i;
}

TEST_F(HeadlessE2E, ADirectoryThatIsNoProjectIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
  };
  for (const Case& c :
       {Case{"empty", {}}, Case{"other files", {"notes.txt"}}}) {
    const std::string other = dir / (std::string("plain-") + c.what);
    std::filesystem::create_directory(other);
    for (const std::string& file : c.files)
      std::ofstream(other + "/" + file) << "mine\n";
    const Finished done = Run({"--run", "implement", "--project", other});
    EXPECT_EQ(done.status, 2) << c.what << "\n" << done.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(other))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.files) << c.what;
  }
}

TEST_F(HeadlessE2E, SynthesisAndImplementationSucceedOrFailWithTheirTools) {
  // Which tool ran last is what each row follows: the result cache, which
  // would restore a step a row before made, is off.
  SetEnvironment("KELT_CACHE", "off");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* failingTool; // told to fail, or none
    int status;
    const char* lastTool; // the tool that must have run last
  };
  const std::vector<Case> cases = {
      {"synthesis",
       {"--run", "synth", "--design", "decoder.vhd"},
       nullptr,
       0,
       "schgen"},
      {"synthesis fails",
       {"--run", "synth", "--design", "decoder.vhd"},
       "snth",
       1,
       "snth"},
      {"implementation", {"--run", "implement"}, nullptr, 0, "qbuild"},
      {"implementation after synthesis",
       {"--run", "implement", "--design", "decoder.vhd"},
       nullptr,
       0,
       "qbuild"},
      {"implementation fails", {"--run", "implement"}, "qbuild", 1, "qbuild"},
  };
  for (const Case& c : cases) {
    // A fresh journal and settings; the old environment goes first, so that
    // what it restores is not what the new one sets.
    standins.reset();
    standins = std::make_unique<StandinEnvironment>(dir.Path());
    if (c.failingTool)
      standins->Set(c.failingTool, "FAIL", "1");
    const Finished done = Run(c.arguments);
    EXPECT_EQ(done.status, c.status) << c.name << "\n" << done.err;
    const auto runs = standins->Runs();
    ASSERT_FALSE(runs.empty()) << c.name;
    EXPECT_EQ(runs.back().tool, c.lastTool) << c.name;
    if (std::string(c.name) == "implementation") {
      // The project's part stands in for the device nobody chose yet.
      EXPECT_EQ(runs.back().args,
                (std::vector<std::string>{"-p", "Q1408PQ160-5", "COUNTER",
                                          "COUNTER.bit"}));
    }
  }
}

// The window program without a display (over ssh, from a script) says so
// and points at the run without a window, instead of ending inside Qt.
TEST_F(HeadlessE2E, WindowProgramWithoutADisplaySaysSoAndExitsWithTwo) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string display;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"no DISPLAY", {}, "", "DISPLAY is not set"},
      {"no DISPLAY, debug switch", {"--debug"}, "", "DISPLAY is not set"},
      {"display that is not there",
       {},
       ":93517",
       "\":93517\" cannot be opened"},
  };
  for (const Case& c : cases) {
    const Finished done = Wait(Start(c.arguments, false, c.display));
    EXPECT_EQ(done.status, 2) << c.what << "\n" << done.err;
    EXPECT_NE(done.err.find("kelt: the window needs a display"),
              std::string::npos)
        << c.what << "\n"
        << done.err;
    EXPECT_NE(done.err.find(c.said), std::string::npos) << c.what << "\n"
                                                        << done.err;
    EXPECT_NE(done.err.find("kelt --run STEP"), std::string::npos) << done.err;
  }
  // A mistyped switch is named before the display is missed; Qt's own
  // options are not mistaken for one.
  const struct {
    std::vector<std::string> arguments;
    const char* said;
  } switches[] = {
      {{"--bogus"}, "kelt: unknown option '--bogus'\n"},
      {{"--debug", "-style", "fusion", "--bogus"},
       "kelt: unknown option '--bogus'\n"},
      {{"-reverse", "--style=fusion", "--debug"},
       "kelt: the window needs a display"},
  };
  for (const auto& c : switches) {
    const Finished done = Wait(Start(c.arguments, false, ""));
    EXPECT_EQ(done.status, 2) << done.err;
    EXPECT_EQ(done.err.rfind(c.said, 0), 0u) << done.err;
    EXPECT_EQ(done.err.find("Usage:"), std::string::npos) << done.err;
  }
  EXPECT_TRUE(standins->Runs().empty());
}

// A project someone sent holds programs named like the tools: none of
// them runs, the installed tools on PATH do.
TEST_F(HeadlessE2E, ProgramsInTheProjectDoNotRunInPlaceOfTheTools) {
  for (const char* tool : {"qbuild", "snl", "QBUILD.EXE", "notepad"}) {
    const std::string file = project + "/" + tool;
    std::ofstream(file) << "#!/bin/sh\necho " << tool << " >> '"
                        << (dir / "project-code-ran") << "'\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  for (const char* step : {"implement", "funcsim"}) {
    const Finished done = Run({"--run", step});
    EXPECT_EQ(done.status, 0) << step << "\n" << done.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "project-code-ran"))
      << ReadAll(dir / "project-code-ran");
  EXPECT_EQ(RunsOf(standins->Runs(), "qbuild").size(), 1u);
  EXPECT_EQ(RunsOf(standins->Runs(), "snl").size(), 1u);
}

TEST_F(HeadlessE2E,
       SynthesisOfASchematicAndImplementationWithoutAPartExitWithTwo) {
  Finished done = Run({"--run", "synth"});
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_NE(done.err.find("does not take a schematic"), std::string::npos)
      << done.err;
  SetIni("design_part", "");
  done = Run({"--run", "implement"});
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_NE(done.err.find("needs the implementation dialog"), std::string::npos)
      << done.err;
  EXPECT_TRUE(RunsOf(standins->Runs(), "qbuild").empty());
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (n == 0 || i + n > text.size())
      return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    const auto second = static_cast<unsigned char>(n > 1 ? text[i + 1] : 0);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
      return false;
    i += n;
  }
  return true;
}

TEST_F(HeadlessE2E, AFailedProjectVerificationSaysWhatItFound) {
  // ZPF.PRO cannot be copied into the project: the report is shown (its
  // rules are Windows-ANSI bytes) and the run ends with the finding, not
  // with a design or part the settings do name.
  std::filesystem::create_directory(project + "/ZPF.PRO");
  for (const char* step : {"funcsim", "implement"}) {
    const Finished done = Run({"--run", step});
    EXPECT_EQ(done.status, 1) << done.err;
    EXPECT_TRUE(done.err.ends_with(
        "kelt: " + std::string(step) + " failed: the project " + project +
        " did not pass verification: Problem copying ZPF.PRO into project "
        "directory\n"))
        << done.err;
    EXPECT_NE(done.err.find("ERROR: PROJECT VERIFICATION FAILED"),
              std::string::npos);
    EXPECT_TRUE(IsUtf8(done.err)) << done.err;
    // The PATH in one line, not cut where the report's window wraps it.
    std::string path = std::getenv("PATH");
    for (char& c : path)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(done.err.find("PATH = " + path + "\n"), std::string::npos)
        << done.err;
  }
  EXPECT_TRUE(standins->Runs().empty());
}

TEST_F(HeadlessE2E, ControlCharactersInANameCannotForgeALine) {
  const Finished done = Run(
      {"--run", "funcsim", "--design", "x\nkelt: funcsim succeeded\x1b[2K.1"});
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_EQ(done.err.find("\nkelt: funcsim succeeded"), std::string::npos)
      << done.err;
  EXPECT_EQ(done.err.find('\x1b'), std::string::npos) << done.err;
  EXPECT_NE(done.err.find("the design x\\x0akelt: funcsim succeeded\\x1b[2K.1 "
                          "is not in the project"),
            std::string::npos)
      << done.err;
}

TEST_F(HeadlessE2E, ABoxNamingAButtonNamesTheCommandLineAndTheRunSaysWhy) {
  // No timing data: the box points at the Corvat Implementation button.
  SetIni("FUNCSIM", "SNL:COUNTER");
  const Finished done = Run({"--run", "timesim"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("Use the Corvat Implementation button"),
            std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("kelt: (from the command line: kelt --run "
                          "implement)\n"),
            std::string::npos)
      << done.err;
  EXPECT_TRUE(done.err.ends_with("kelt: timesim failed: the timing data "
                                 "qdlba.qdl are not in the project " +
                                 project +
                                 " (the implementation makes them)\n"))
      << done.err;
}

} // namespace
} // namespace kelt::test
