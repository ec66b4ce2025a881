// Bringing the board up to date end to end: the real program with --update
// on the demo's COUNTER.1 schematic (netlist, implementation, timing
// network) and the stand-in tools, without any display. After a first good
// update each case changes the project and checks both ways which tools run
// in the next update and which do not, then that one more update starts
// nothing.
#include "tests/e2e/HeadlessFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

// The tools of the three steps of COUNTER.1's flow.
const std::vector<std::string> kStepTools = {"snl", "qbuild", "runTsim.bat"};

struct timespec StampOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

void SetStamp(const std::string& path, struct timespec stamp) {
  const struct timespec both[2] = {stamp, stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, 0), 0) << path;
}

// The stamp a file system with 2-second stamps gives a file written now.
struct timespec TwoSecondTick() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return {static_cast<time_t>(seconds - seconds % 2), 0};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class UpdateE2E : public HeadlessE2E {
protected:
  void SetUp() override {
    // Which steps' tools run again is what these tests follow: the result
    // cache, which would restore a step instead, is off.
    SetEnvironment("KELT_CACHE", "off");
    HeadlessE2E::SetUp();
    TimingReady();
    sheet = project + "/SCH/COUNTER.1";
    // Stamped as a file system with 2-second stamps stamps a file written
    // now: an edit in the same tick keeps the stamp.
    SetStamp(sheet, TwoSecondTick());
  }

  // The tools of the steps that ran since the journal was last read.
  std::set<std::string> ToolsRun() {
    std::set<std::string> ran;
    const std::vector<StandinRun> runs = standins->Runs();
    for (std::size_t i = m_seen; i < runs.size(); ++i)
      ran.insert(runs[i].tool);
    m_seen = runs.size();
    std::set<std::string> steps;
    for (const std::string& tool : kStepTools)
      if (ran.count(tool) != 0)
        steps.insert(tool);
    return steps;
  }

  std::string sheet;

private:
  std::size_t m_seen = 0;
};

// What a case may change.
struct Scene {
  std::string project;
  std::string sheet;
  StandinEnvironment* standins;
  std::function<void(const std::string& key, const std::string& value)> setIni;
};

struct StaleCase {
  const char* name;
  // Changes the project after the first good update.
  std::function<void(const Scene&)> change;
  // A line the dry run prints before the update.
  const char* dryRunSays;
  std::set<std::string> reruns; // step tools that run; no other does
  int status;
  // Step tools that run in the update after that one (the stand-ins told
  // to fail are well again by then).
  std::set<std::string> thenReruns;
  const char* updateSays = nullptr; // a line of the update itself
};

void PrintTo(const StaleCase& c, std::ostream* os) {
  *os << c.name;
}

class Staleness : public UpdateE2E,
                  public ::testing::WithParamInterface<StaleCase> {};

TEST_P(Staleness, RerunsWhatChangedAndNothingElse) {
  const StaleCase& c = GetParam();
  Finished done = Run({"--update"});
  ASSERT_EQ(done.status, 0) << done.err;
  ASSERT_EQ(ToolsRun(),
            std::set<std::string>(kStepTools.begin(), kStepTools.end()))
      << done.err;

  c.change({project, sheet, standins.get(),
            [this](const std::string& key, const std::string& value) {
              SetIni(key, value);
            }});
  done = Run({"--update", "--dry-run"});
  EXPECT_NE(done.err.find(std::string(c.dryRunSays) + "\n"), std::string::npos)
      << done.err;
  EXPECT_TRUE(ToolsRun().empty()) << "the dry run started a tool";

  done = Run({"--update"});
  EXPECT_EQ(done.status, c.status) << done.err;
  EXPECT_EQ(ToolsRun(), c.reruns) << done.err;
  if (c.updateSays != nullptr) {
    EXPECT_NE(done.err.find(std::string(c.updateSays) + "\n"),
              std::string::npos)
        << done.err;
  }

  // Well again: what is left runs, then nothing more.
  standins.reset();
  standins = std::make_unique<StandinEnvironment>(dir.Path());
  ToolsRun();
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ToolsRun(), c.thenReruns) << done.err;
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(ToolsRun().empty()) << done.err;
  EXPECT_NE(done.err.find("kelt: 0 steps run, 3 up to date, 0 failed"),
            std::string::npos)
      << done.err;
}

using Tools = std::set<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cases, Staleness,
    ::testing::Values(
        StaleCase{"nothing changed", [](const Scene&) {},
                  "kelt: funcsim: up to date", Tools{}, 0, Tools{}},
        // The implementation rewrites its configuration data with the same
        // bytes: the timing network stays up to date.
        StaleCase{"sheet edited",
                  [](const Scene& s) {
                    std::ofstream(s.sheet, std::ios::app) << "comment\r\n";
                  },
                  "kelt: funcsim: out of date: COUNTER.1 changed (content) "
                  "after snl.log was made",
                  Tools{"snl", "qbuild"}, 0, Tools{},
                  "kelt: timesim: up to date"},
        StaleCase{"touched without a change",
                  [](const Scene& s) {
                    std::filesystem::last_write_time(
                        s.sheet, std::filesystem::file_time_type::clock::now());
                  },
                  "kelt: implement: up to date", Tools{}, 0, Tools{}},
        // On 2-second stamps an edit in the tick of the build keeps the
        // stamp, and here the size.
        StaleCase{"same-tick edit, equal stamps",
                  [](const Scene& s) {
                    const struct timespec stamp = StampOf(s.sheet);
                    std::string bytes = ReadAll(s.sheet);
                    bytes[0] = bytes[0] == 'X' ? 'Y' : 'X';
                    Write(s.sheet, bytes);
                    SetStamp(s.sheet, stamp);
                  },
                  "kelt: funcsim: out of date: COUNTER.1 changed (content) "
                  "after snl.log was made",
                  Tools{"snl", "qbuild"}, 0, Tools{}},
        StaleCase{"same-tick rewrite with the same bytes, equal stamps",
                  [](const Scene& s) {
                    const struct timespec stamp = StampOf(s.sheet);
                    Write(s.sheet, ReadAll(s.sheet));
                    SetStamp(s.sheet, stamp);
                  },
                  "kelt: funcsim: up to date", Tools{}, 0, Tools{}},
        StaleCase{"stamped an hour ahead, same bytes",
                  [](const Scene& s) {
                    std::filesystem::last_write_time(
                        s.sheet, std::filesystem::file_time_type::clock::now() +
                                     std::chrono::hours(1));
                  },
                  "kelt: funcsim: up to date", Tools{}, 0, Tools{}},
        StaleCase{"stamped an hour ahead, new bytes",
                  [](const Scene& s) {
                    std::ofstream(s.sheet, std::ios::app) << "more\r\n";
                    std::filesystem::last_write_time(
                        s.sheet, std::filesystem::file_time_type::clock::now() +
                                     std::chrono::hours(1));
                  },
                  "kelt: funcsim: out of date: COUNTER.1 changed (content) "
                  "after snl.log was made",
                  Tools{"snl", "qbuild"}, 0, Tools{}},
        StaleCase{"configuration data deleted",
                  [](const Scene& s) {
                    std::filesystem::remove(s.project + "/COUNTER.bit");
                  },
                  "kelt: implement: out of date: COUNTER.bit is missing",
                  Tools{"qbuild"}, 0, Tools{}},
        // The implementation made the timing data and the translation: a
        // changed or deleted one is made again by it, with the same bytes,
        // so the timing network stays up to date.
        StaleCase{"timing data changed",
                  [](const Scene& s) {
                    Write(s.project + "/qdlba.qdl", "timing 2\r\n");
                  },
                  "kelt: implement: out of date: qdlba.qdl changed since "
                  "Implementation made it",
                  Tools{"qbuild"}, 0, Tools{}, "kelt: timesim: up to date"},
        StaleCase{"timing data deleted",
                  [](const Scene& s) {
                    std::filesystem::remove(s.project + "/qdlba.qdl");
                  },
                  "kelt: implement: out of date: qdlba.qdl is missing",
                  Tools{"qbuild"}, 0, Tools{}, "kelt: timesim: up to date"},
        StaleCase{"translation deleted",
                  [](const Scene& s) {
                    std::filesystem::remove(s.project + "/COUNTER.QZB");
                  },
                  "kelt: implement: out of date: COUNTER.qzb is missing",
                  Tools{"qbuild"}, 0, Tools{}, "kelt: timesim: up to date"},
        // Kept in KELT.INI as the implementation options dialog keeps it;
        // the configuration data come out the same, so the timing network
        // stays.
        StaleCase{"placer effort changed",
                  [](const Scene& s) { s.setIni("kept_Placement", "3"); },
                  "kelt: implement: out of date: placer effort 2 \u2192 3 "
                  "since the last good run",
                  Tools{"qbuild"}, 0, Tools{}, "kelt: timesim: up to date"},
        StaleCase{"netlister fails",
                  [](const Scene& s) {
                    std::ofstream(s.sheet, std::ios::app) << "comment\r\n";
                    s.standins->Set("snl", "FAIL", "1");
                  },
                  "kelt: funcsim: out of date: COUNTER.1 changed (content) "
                  "after snl.log was made",
                  Tools{"snl"}, 1, Tools{"snl", "qbuild"},
                  "kelt: implement: blocked: Functional Simulation failed"},
        StaleCase{"implementation fails",
                  [](const Scene& s) {
                    std::ofstream(s.sheet, std::ios::app) << "comment\r\n";
                    s.standins->Set("qbuild", "FAIL", "1");
                  },
                  "kelt: implement: out of date: COUNTER.1 changed (content) "
                  "after COUNTER.bit was made",
                  Tools{"snl", "qbuild"}, 1, Tools{"qbuild"},
                  "kelt: timesim: blocked: Implementation failed"}));

TEST_F(UpdateE2E, StopInTheMiddleLeavesTheStoppedStepOutOfDate) {
  ASSERT_EQ(Run({"--update"}).status, 0);
  ToolsRun();
  std::ofstream(sheet, std::ios::app) << "comment\r\n";
  standins->Set("snl", "STUBBORN", "0");
  ProgramRun& kelt = Start({"--update"});
  const bool up = standins->WaitFor([](const std::vector<StandinRun>& runs) {
    for (const StandinRun& run : runs)
      if (run.stubborn)
        return true;
    return false;
  });
  if (!up)
    kelt.Kill();
  ASSERT_TRUE(up);
  kelt.Signal(SIGTERM);
  Finished done = Wait(kelt);
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("kelt: funcsim: was stopped\n"), std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("kelt: implement: blocked: Functional Simulation "
                          "was stopped\n"),
            std::string::npos)
      << done.err;
  EXPECT_EQ(ToolsRun(), std::set<std::string>{"snl"});

  done = Run({"--update", "--dry-run"});
  EXPECT_EQ(done.status, 1);
  EXPECT_NE(done.err.find("kelt: funcsim: out of date: "), std::string::npos)
      << done.err;
  standins.reset();
  standins = std::make_unique<StandinEnvironment>(dir.Path());
  ToolsRun();
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ToolsRun(), (std::set<std::string>{"snl", "qbuild"}));
}

// A step after the first whose tool cannot be started: the update ends
// there, failed, no later step runs, and nothing it started is left
// running or holding the project.
struct FailedStart {
  const char* name;
  const char* missing;           // the stand-in taken off PATH and out of SDIR
  std::set<std::string> ran;     // the step tools that ran before it
  std::vector<std::string> says; // lines of the update, in order
};

void PrintTo(const FailedStart& c, std::ostream* os) {
  *os << c.name;
}

class UpdateEndsAtAFailedStart
    : public UpdateE2E,
      public ::testing::WithParamInterface<FailedStart> {};

TEST_P(UpdateEndsAtAFailedStart, NoLaterStepRunsAndNoToolIsLeft) {
  const FailedStart& c = GetParam();
  standins->Hide(c.missing);
  std::filesystem::remove(std::string(std::getenv("SDIR")) + "/" + c.missing);
  const Finished done = Run({"--update"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_EQ(ToolsRun(), c.ran) << done.err;
  std::size_t at = 0;
  for (const std::string& line : c.says) {
    at = done.err.find("kelt: " + line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << done.err;
  }
  for (const StandinRun& run : standins->Runs())
    EXPECT_FALSE(ProcessRuns(run.pid)) << run.tool << " " << run.pid;
  EXPECT_FALSE(std::filesystem::exists(project + "/kelt.lck"));
  EXPECT_FALSE(std::filesystem::exists(project + "/exebat.bat"));
  // The record ends with the start that failed.
  const std::vector<flow::RunRow> runs = RecordedRuns();
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(flow::RunFailed(runs.front()))
      << runs.front().command << ": " << flow::RunResultText(runs.front());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UpdateEndsAtAFailedStart,
    ::testing::Values(
        FailedStart{"ImplementationToolMissing",
                    "qbuild",
                    {"snl"},
                    {"funcsim: succeeded\n",
                     "implement: failed: qbuild could not be started: ",
                     "timesim: blocked: Implementation failed\n",
                     "2 steps run, 0 up to date, 1 failed"}},
        FailedStart{"TimingBatchMissing",
                    "runTsim.bat",
                    {"snl", "qbuild"},
                    {"funcsim: succeeded\n", "implement: succeeded\n",
                     "timesim: failed: runTsim.bat could not be started: ",
                     "3 steps run, 0 up to date, 1 failed"}}),
    [](const ::testing::TestParamInfo<FailedStart>& row) {
      return std::string(row.param.name);
    });

TEST_F(UpdateE2E, AnEditWhileTheStepRunsLeavesItOutOfDate) {
  ASSERT_EQ(Run({"--update"}).status, 0);
  ToolsRun();
  std::ofstream(sheet, std::ios::app) << "first edit\r\n";
  // The netlister takes a while, long enough for the edit to land during
  // its run (the edit waits for its start in the journal).
  standins->Set("snl", "CLOSE_AFTER_SECONDS", "2");
  const std::size_t before = RunsOf(standins->Runs(), "snl").size();
  ProgramRun& kelt = Start({"--update"});
  const bool started =
      standins->WaitFor([before](const std::vector<StandinRun>& r) {
        return RunsOf(r, "snl").size() > before;
      });
  std::ofstream(sheet, std::ios::app) << "edit during the run\r\n";
  Finished done = Wait(kelt);
  ASSERT_TRUE(started);
  ASSERT_TRUE(RunsOf(standins->Runs(), "snl").back().ended);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ToolsRun(), (std::set<std::string>{"snl", "qbuild"}));

  done = Run({"--update", "--dry-run"});
  EXPECT_NE(done.err.find("kelt: funcsim: out of date: COUNTER.1 changed "
                          "(content) while Functional Simulation ran\n"),
            std::string::npos)
      << done.err;
  // The implementation started after the edit and read it.
  EXPECT_NE(done.err.find("kelt: implement: up to date\n"), std::string::npos)
      << done.err;
  standins.reset();
  standins = std::make_unique<StandinEnvironment>(dir.Path());
  ToolsRun();
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ToolsRun(), std::set<std::string>{"snl"});
}

TEST_F(UpdateE2E, SynthesisThatMakesTheSameNetlistLeavesTheImplementation) {
  Finished done = Run({"--update", "--design", "decoder.vhd"});
  ASSERT_EQ(done.status, 0) << done.err;
  // Only the steps of a VHDL design are listed: no functional simulation,
  // the timing simulation after the implementation.
  EXPECT_NE(done.err.find("kelt: synth: out of date: "), std::string::npos);
  EXPECT_EQ(done.err.find("kelt: funcsim:"), std::string::npos) << done.err;
  EXPECT_NE(done.err.find("kelt: timesim: out of date: DECODER.log is "
                          "missing\n"),
            std::string::npos)
      << done.err;
  // The timing batch is given the design's stem, not "DECODER.V".
  EXPECT_NE(done.err.find("runTsim.bat  DECODER ended with exit status 0\n"),
            std::string::npos)
      << done.err;
  ToolsRun();
  std::ofstream(project + "/DECODER.VHD", std::ios::app) << "-- comment\n";
  const std::size_t snth = RunsOf(standins->Runs(), "snth").size();
  done = Run({"--update", "--design", "decoder.vhd"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_GT(RunsOf(standins->Runs(), "snth").size(), snth);
  EXPECT_TRUE(ToolsRun().empty()) << done.err; // no qbuild
  EXPECT_NE(done.err.find("kelt: implement: up to date\n"), std::string::npos)
      << done.err;
}

TEST_F(UpdateE2E, ExitStatusesAndUsage) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"dry run, out of date",
       {"--update", "--dry-run"},
       1,
       "kelt: funcsim: out of date: snl.log is missing\n"
       "kelt: implement: out of date: COUNTER.bit is missing\n"
       "kelt: timesim: out of date: COUNTER.log is missing\n"},
      {"dry run only with update", {"--dry-run"}, 2, "goes with --update"},
      {"download only with update",
       {"--run", "funcsim", "--download"},
       2,
       "goes with --update"},
      {"run and update",
       {"--update", "--run", "funcsim"},
       2,
       "exclude each other"},
      {"no such design",
       {"--update", "--design", "none.1"},
       2,
       "the design none.1 is not in the project"},
  };
  for (const Case& c : cases) {
    const Finished done = Run(c.arguments);
    EXPECT_EQ(done.status, c.status) << c.what << "\n" << done.err;
    EXPECT_NE(done.err.find(c.said), std::string::npos) << c.what << "\n"
                                                        << done.err;
  }
  EXPECT_TRUE(ToolsRun().empty());

  // The download needs the cable program's window: the steps before it
  // run, then the update ends with 2.
  const Finished done = Run({"--update", "--download"});
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_NE(done.err.find("kelt: download: out of date: "), std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("kelt: download: needs "), std::string::npos)
      << done.err;
  // The summary counts the download as not run, not as one of the runs.
  EXPECT_NE(done.err.find("kelt: 3 steps run, 0 up to date, 0 failed, 1 not "
                          "run (needs a window), "),
            std::string::npos)
      << done.err;
  EXPECT_EQ(ToolsRun(),
            std::set<std::string>(kStepTools.begin(), kStepTools.end()));
  EXPECT_EQ(Run({"--update"}).status, 0);
  EXPECT_TRUE(ToolsRun().empty());
}

// A damaged record is set aside and a new one started; a directory in its
// place is not KELT's to move.
TEST_F(UpdateE2E, ADamagedRecordIsSetAsideAndTheNextRunsRecorded) {
  Write(project + "/kelthist.db", std::string(4096, 'Z') + "not a database");
  Finished done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("kelthist.db was damaged"), std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("kelthist-damaged-"), std::string::npos) << done.err;
  EXPECT_EQ(ToolsRun(),
            std::set<std::string>(kStepTools.begin(), kStepTools.end()));
  // The new record took the runs' facts: judged by content, without a word
  // about the record.
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("kelt: funcsim: up to date\n"), std::string::npos)
      << done.err;
  EXPECT_EQ(done.err.find("kelthist"), std::string::npos) << done.err;
  EXPECT_TRUE(ToolsRun().empty()) << done.err;
}

TEST_F(UpdateE2E, AnUnusableRecordFallsBackToStampsWithOneMessage) {
  std::filesystem::remove(project + "/kelthist.db");
  std::filesystem::create_directory(project + "/kelthist.db");
  Finished done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ToolsRun(),
            std::set<std::string>(kStepTools.begin(), kStepTools.end()));
  const auto count = [](const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(done.err, "kelthist.db"), 1u) << done.err;

  // Judged by stamps now: the products are newer than what they were made
  // from, so nothing runs; an edit still reruns its steps.
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("kelt: funcsim: up to date (by time stamps)\n"),
            std::string::npos)
      << done.err;
  EXPECT_TRUE(ToolsRun().empty()) << done.err;
  // Without facts the stamps cannot tell configuration data made again with
  // the same bytes: the timing network reruns too.
  std::ofstream(sheet, std::ios::app) << "edit\r\n";
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ToolsRun(),
            std::set<std::string>(kStepTools.begin(), kStepTools.end()))
      << done.err;
}

} // namespace
} // namespace kelt::test
