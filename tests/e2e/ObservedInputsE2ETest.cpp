// The real program on the demo with every data-making tool observed: a
// change to a file a tool read (a sheet, a library sheet it took from the
// installation, a file of the suite or the vendor it was told to read) makes
// its step out of date, naming the file and, outside the project, the tool;
// a change to one it did not read does not; the name it looked for and
// missed appearing does. The designs of one project stay apart, a static
// tool is observed as well, and a run stopped mid-way leaves no process
// stopped under the observer and no good run behind.
#include "tests/e2e/HeadlessFixture.h"
#include "tests/support/Environment.h"

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

namespace fs = std::filesystem;

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The demo's COUNTER.1 with a library sheet, the netlister told to read a
// macro file of the suite and to look for a sheet that is not there, the
// make tool told to read a file of the vendor's; built once.
class ObservedE2E : public HeadlessE2E {
protected:
  void SetUp() override {
    HeadlessE2E::SetUp();
    if (HasFatalFailure())
      return;
    kdev = Installation("KDEV");
    sdir = Installation("SDIR");
    Append(project + "/SCH/COUNTER.1", "subsheet kmods/ADD4.1\r\n");
    Write(sdir + "/lib/SNL.MAC", "netlister macros\r\n");
    Write(kdev + "/data/qbuild.cfg", "make tool settings\r\n");
    standins->Set("snl", "READ", sdir + "/lib/SNL.MAC");
    standins->Set("snl", "LOOK_FOR", "SCH/EXTRA.1");
    standins->Set("qbuild", "READ", kdev + "/data/qbuild.cfg");
  }
  // The update's line for the step in a dry run.
  std::string DryRunLine(const Finished& dry, const std::string& step) {
    std::istringstream lines(dry.err);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("kelt: " + step + ": ", 0) == 0)
        return line;
    return {};
  }
  void BuildAndSettle() {
    const Finished built = Run({"--update"});
    ASSERT_EQ(built.status, 0) << built.err;
    const Finished dry = Run({"--update", "--dry-run"});
    ASSERT_EQ(dry.status, 0) << "did not settle:\n" << dry.err;
  }

  std::string kdev;
  std::string sdir;
};

// Where the files of a change lie.
struct Places {
  std::string project;
  std::string kdev;
  std::string sdir;
};

struct ChangeRow {
  const char* name;
  void (*change)(const Places& at);
  const char* step; // whose line names it; nullptr: all stay up to date
  const char* line;
};

void PrintTo(const ChangeRow& row, std::ostream* os) {
  *os << row.name;
}

class ObservedChange : public ObservedE2E,
                       public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(ObservedChange, DecidesTheStepsVerdict) {
  const ChangeRow& row = GetParam();
  BuildAndSettle();
  if (HasFatalFailure())
    return;
  row.change({project, kdev, sdir});
  const Finished dry = Run({"--update", "--dry-run"});
  if (row.step == nullptr) {
    EXPECT_EQ(dry.status, 0) << dry.err;
    return;
  }
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_EQ(DryRunLine(dry, row.step), row.line) << dry.err;
  // The step runs again and the project settles.
  BuildAndSettle();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ObservedChange,
    ::testing::Values(
        ChangeRow{"TheSheetItRead",
                  [](const Places& at) {
                    Append(at.project + "/SCH/COUNTER.1", "| edited\r\n");
                  },
                  "funcsim",
                  "kelt: funcsim: out of date: COUNTER.1 changed (content) "
                  "after snl.log was made"},
        ChangeRow{"ALibrarySheetOfTheInstallation",
                  [](const Places& at) {
                    Append(at.kdev + "/unified/kmods/ADD4.1", "| edited\r\n");
                  },
                  "funcsim",
                  "kelt: funcsim: out of date: kmods/ADD4.1 in the vendor "
                  "library changed (content), read by snl"},
        ChangeRow{"AMacroFileOfTheSuite",
                  [](const Places& at) {
                    Append(at.sdir + "/lib/SNL.MAC", "more\r\n");
                  },
                  "funcsim",
                  "kelt: funcsim: out of date: lib/SNL.MAC in the suite "
                  "changed (content), read by snl"},
        ChangeRow{"AFileTheMakeToolRead",
                  [](const Places& at) {
                    Append(at.kdev + "/data/qbuild.cfg", "more\r\n");
                  },
                  "implement",
                  "kelt: implement: out of date: data/qbuild.cfg in the "
                  "vendor's files changed (content), read by qbuild"},
        ChangeRow{"TheSheetItLookedForAppears",
                  [](const Places& at) {
                    Write(at.project + "/SCH/EXTRA.1", "a new sheet\r\n");
                  },
                  "funcsim",
                  "kelt: funcsim: out of date: EXTRA.1 is new since the last "
                  "good run (snl looked for it)"},
        ChangeRow{"ASheetOfAnotherDesign",
                  [](const Places& at) {
                    Write(at.project + "/SCH/DECODER.1", "another design\r\n");
                  },
                  nullptr, nullptr},
        ChangeRow{"ALibrarySheetNoToolRead",
                  [](const Places& at) {
                    Write(at.kdev + "/unified/kmods/SUB8.1", "unused\r\n");
                  },
                  nullptr, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// Building one design leaves the others' steps up to date, but for the
// vendor's timing data: every FPGA implementation writes it under the one
// name qdlba.qdl, so the implementation that made it before and the timing
// run that read it are out of date once another design's build replaced
// it.
TEST_F(ObservedE2E, BuildingOneDesignLeavesTheOthersUpToDate) {
  const std::vector<std::string> designs = {"COUNTER.1", "DECODER.VHD",
                                            "BLINK.ABL"};
  std::vector<std::string> built;
  for (const std::string& design : designs) {
    const Finished done = Run({"--update", "--design", design});
    ASSERT_EQ(done.status, 0) << design << "\n" << done.err;
    built.push_back(design);
    for (const std::string& other : built) {
      const Finished dry = Run({"--update", "--dry-run", "--design", other});
      std::istringstream lines(dry.err);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("kelt: ", 0) != 0 ||
            line.find(": up to date") != std::string::npos)
          continue;
        EXPECT_NE(line.find("qdlba.qdl"), std::string::npos)
            << "after building " << design << ", " << other << ": " << line;
        EXPECT_TRUE(line.rfind("kelt: implement:", 0) == 0 ||
                    line.rfind("kelt: timesim:", 0) == 0)
            << line;
      }
    }
  }
}

// Sanitizer builds have no static stand-in: they cannot link statically.
#ifdef KELT_STATIC_STANDIN
TEST_F(ObservedE2E, AStaticToolIsObservedAsTheOthersAre) {
  const std::string bin = dir / "static-bin";
  fs::create_directories(bin);
  fs::create_symlink(StandinBinDir() + "/kelt-standin-static", bin + "/snl");
  const std::string path = bin + ":" + std::getenv("PATH");
  kelt::test::SetEnvironment("PATH", path.c_str());
  const Finished built = Run({"--run", "funcsim"});
  ASSERT_EQ(built.status, 0) << built.err;
  const Finished listed = Run({"--inputs", "funcsim"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("as its tools were observed"), std::string::npos)
      << listed.out;
  for (const char* line :
       {"  SCH/COUNTER.1 (snl)", "  kmods/ADD4.1 in the vendor library (snl)",
        "  lib/SNL.MAC in the suite (snl)", "  SCH/EXTRA.1 (snl)"})
    EXPECT_NE(listed.out.find(std::string(line) + "\n"), std::string::npos)
        << line << "\n"
        << listed.out;
  // Run by the shell the batch file starts: a grandchild of the observer.
  EXPECT_NE(listed.out.find(bin + "/snl (snl)"), std::string::npos)
      << listed.out;
}
#endif

// Processes in the traced-stop state ('t') that belong to this test's
// stand-ins or the observer.
std::vector<std::string> StoppedUnderTracer() {
  std::vector<std::string> stopped;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::string stat = ReadAll(entry.path().string() + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
      continue;
    const std::string comm =
        stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
    const char state = stat[close + 2];
    if (state == 't' && (comm == "snl" || comm == "kelt-observe" ||
                         comm == "sh" || comm == "kelt-standin"))
      stopped.push_back(name + " " + comm);
  }
  return stopped;
}

TEST_F(ObservedE2E, AStoppedRunLeavesNothingStoppedAndNoGoodRun) {
  standins->Set("snl", "CLOSE_AFTER_SECONDS", "60");
  ProgramRun& run = Start({"--run", "funcsim"});
  ASSERT_TRUE(standins->WaitFor([](const std::vector<StandinRun>& runs) {
    return !RunsOf(runs, "snl").empty();
  }));
  run.Signal(SIGTERM);
  const Finished stopped = Wait(run);
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  EXPECT_TRUE(StoppedUnderTracer().empty());
  EXPECT_EQ(standins->KillRunning(), 0);
  const Finished listed = Run({"--inputs", "funcsim"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.err.find("no good Functional Simulation run of COUNTER.1 is "
                            "recorded"),
            std::string::npos)
      << listed.err;
}

} // namespace
} // namespace kelt::test
