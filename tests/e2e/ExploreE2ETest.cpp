// Exploring end to end on this computer: the real program with --explore on
// the demo installation, each variant the real program again in its copy,
// the stand-in make tool writing figures that follow from the options.
#include "ExploreChecks.h"

#include "explore/Exploration.h"
#include "flow/FlowMonitor.h"
#include "flow/StepState.h"
#include "project/ProjectLock.h"

#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace kelt::test {
namespace {

class ExploreE2E : public ExploreFixture {
protected:
  void SetUp() override {
    // How the variants' make tools run is what these tests follow: the
    // result cache, which would restore a variant the project's own run
    // made before, is off.
    SetEnvironment("KELT_CACHE", "off");
    ExploreFixture::SetUp();
  }
  // The make tool's runs in the copies.
  std::vector<StandinRun> VariantQbuilds() const {
    std::vector<StandinRun> runs;
    for (const StandinRun& run : RunsOf(standins->Runs(), "qbuild"))
      if (run.cwd.rfind(project + "/explore/", 0) == 0)
        runs.push_back(run);
    return runs;
  }
  std::string Csv() const { return ReadAll(project + "/explore/results.csv"); }
  std::vector<std::string> CsvLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Csv());
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.substr(0, line.find('\r')));
    return lines;
  }
};

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* said;
  // Empty leaves KELT.INI untouched and also turns on the comparison of the project's files after
  // the run.
  const char* family = ""; // KELT.INI's family_type for the case
};

class ExploreUsageE2E : public ExploreE2E,
                        public ::testing::WithParamInterface<UsageCase> {};

// A refused command line must stop before any work: besides the status and the message, no qbuild
// has run and explore/ has not even been created.
TEST_P(ExploreUsageE2E, ExitsWithTwoAndSaysWhy) {
  if (*GetParam().family != '\0')
    SetIni("family_type", GetParam().family);
  const auto before = ProjectFiles(project);
  std::vector<std::string> arguments = {"--explore"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(),
                   GetParam().arguments.end());
  const Finished done = Run(arguments);
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_NE(done.err.find(GetParam().said), std::string::npos) << done.err;
  EXPECT_TRUE(RunsOf(standins->Runs(), "qbuild").empty());
  EXPECT_FALSE(std::filesystem::exists(project + "/explore"));
  if (*GetParam().family == '\0') {
    EXPECT_EQ(ProjectFiles(project), before);
  }
}

// TooMany counts 4 placements x 4 routings x 2 x 2 x 2 for the three switches, which is 128. The
// Qf1700Design row asks for a range that is otherwise accepted, so only the family can be the
// reason for its refusal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreUsageE2E,
    ::testing::Values(
        UsageCase{"ReversedRange", {"--placement", "4-1"}, "is reversed"},
        UsageCase{"EmptyRange", {"--routing", "-"}, "is empty"},
        UsageCase{"TooMany",
                  {"--placement", "1-4", "--routing", "1-4", "--switch",
                   "PackDesign", "--switch", "MergeFFIO", "--switch",
                   "CreateRPMS"},
                  "128 variants are too many"},
        UsageCase{"UnknownSwitch", {"--switch", "Warp"}, "unknown switch"},
        UsageCase{"UnknownEngine", {"--engine", "grid"}, "unknown engine"},
        UsageCase{
            "LicenceWithoutCount", {"--licenses", "qbuild"}, "has no count"},
        UsageCase{"Qf1700Design", {"--placement", "1-2"}, "QF1700", "QF1700"},
        UsageCase{"NoProject",
                  {"--project", "/nonexistent/kelt"},
                  "no project directory"}),
    [](const auto& row) { return std::string(row.param.name); });

// A setting of KELT.INI's [explore] that cannot be used stops the
// exploration before anything runs, as the same text on the command line
// does, and stays in KELT.INI as written.
class ExploreIniSettingE2E : public ExploreE2E,
                             public ::testing::WithParamInterface<const char*> {
};

TEST_P(ExploreIniSettingE2E, IsNamedAndKept) {
  ImplementOnce();
  std::ofstream(project + "/KELT.INI", std::ios::app | std::ios::binary)
      << "[explore]\r\nengine=local\r\n"
      << GetParam() << "\r\n";
  const std::string ini = ReadAll(project + "/KELT.INI");
  const Finished done =
      Run({"--explore", "--placement", "1-2", "--routing", "1-4"});
  EXPECT_EQ(done.status, 2) << done.err;
  EXPECT_NE(done.err.find(std::string(GetParam()) + " in [explore] of " +
                          project + "/KELT.INI"),
            std::string::npos)
      << done.err;
  EXPECT_TRUE(VariantQbuilds().empty());
  EXPECT_EQ(ReadAll(project + "/KELT.INI"), ini);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExploreIniSettingE2E,
                         ::testing::Values("licenses=qbuild2",
                                           "licenses=qbuild=2",
                                           "licenses=qbuild:two",
                                           "licenses=qbuild:0", "slots=-5"),
                         [](const auto& row) {
                           std::string name = row.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

// Given anew on the command line, the setting KELT.INI holds does not
// matter, and the new one is remembered.
TEST_F(ExploreE2E, ACommandLineSettingReplacesAnUnusableOne) {
  SetIni("design_name", "COUNTER.1");
  std::ofstream(project + "/KELT.INI", std::ios::app | std::ios::binary)
      << "[explore]\r\nlicenses=qbuild2\r\n";
  const Finished done =
      Run({"--explore", "--routing", "1-2", "--licenses", "qbuild:1"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("1 at once"), std::string::npos) << done.err;
  EXPECT_NE(ReadAll(project + "/KELT.INI").find("licenses=qbuild:1\r\n"),
            std::string::npos);
}

TEST_F(ExploreE2E, VariantsRunInCopiesWithinTheLicences) {
  ImplementOnce();
  // Long enough that the first two surely overlap, even on a loaded machine.
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "1");
  // Taken after ImplementOnce, whose products and run record would otherwise show up as changes
  // made by the exploration.
  const auto before = ProjectFiles(project);
  // 2 placements x 3 routings give six variants. The slots (4) exceed the licences (2) on purpose,
  // so that the licence count is the limit being tested.
  const Finished done =
      Run({"--explore", "--placement", "1-2", "--routing", "1-3", "--engine",
           "local", "--slots", "4", "--licenses", "qbuild:2"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("6 of 6 variants succeeded"), std::string::npos);

  // Each variant's make tool ran in its own copy with its own efforts.
  const auto qbuilds = VariantQbuilds();
  ASSERT_EQ(qbuilds.size(), 6u);
  std::set<std::string> copies;
  for (const StandinRun& run : qbuilds)
    copies.insert(run.cwd);
  EXPECT_EQ(copies.size(), 6u);
  // Routing varies fastest: variants 1 to 3 are P1 with R1 to R3, so variant 4 is P2 R1 and
  // variant 6 is P2 R3.
  EXPECT_NE(ReadAll(project + "/explore/4/HTR.PRO").find("placer_effort=2"),
            std::string::npos);
  EXPECT_NE(ReadAll(project + "/explore/4/HTR.PRO").find("router_effort=1"),
            std::string::npos);

  // Never more than the two licences at once, but both used.
  const std::vector<Interval> runs = QbuildRuns(project);
  ASSERT_EQ(runs.size(), 6u);
  // Equality checks both sides: 3 would mean the licences were exceeded, 1 that the variants ran
  // one after another.
  EXPECT_EQ(MostAtOnce(runs), 2);

  // The figures follow from the efforts: more effort, a faster design.
  const std::vector<std::string> lines = CsvLines();
  ASSERT_EQ(lines.size(), 7u) << Csv();
  EXPECT_EQ(lines[0],
            "variant,options,state,elapsed s,Fmax MHz,CLBs,Delay ns,best");
  EXPECT_EQ(lines[6].rfind("6,P2 R3,ok,", 0), 0u) << lines[6];
  EXPECT_EQ(lines[6].substr(lines[6].size() - 5), ",best");
  // The loop starts at 1 because the header itself contains the word "best".
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(lines[i].find("best"), std::string::npos) << lines[i];
  EXPECT_NE(done.out.find("* 6"), std::string::npos) << done.out;

  // The project is as it was, but for the remembered engine.
  auto after = ProjectFiles(project);
  const std::string ini = after["KELT.INI"];
  // The old text must be a prefix of the new one: the settings are appended and nothing before
  // them is rewritten.
  EXPECT_EQ(ini.rfind(before.at("KELT.INI"), 0), 0u) << ini;
  EXPECT_NE(ini.find("[explore]\r\nengine=local\r\nslots=4\r\n"),
            std::string::npos)
      << ini;
  EXPECT_NE(ini.find("licenses=qbuild:2\r\n"), std::string::npos);
  // With the old KELT.INI put back, comparing the maps covers the rest, including files added or
  // removed.
  after["KELT.INI"] = before.at("KELT.INI");
  EXPECT_EQ(after, before);
}

TEST_F(ExploreE2E, RememberedEngineIsUsedNextTime) {
  SetIni("design_name", "COUNTER.1");
  // The temporary stream closes at the end of this statement, so the section is on disk before the
  // program starts.
  std::ofstream(project + "/KELT.INI", std::ios::app | std::ios::binary)
      << "[explore]\r\nengine=local\r\nslots=1\r\n";
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "0.2");
  // Neither --engine nor --slots is given, so "local" and "1 at once" have to come from KELT.INI.
  const Finished done = Run({"--explore", "--routing", "1-3"});
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("on the local engine, 1 at once"), std::string::npos)
      << done.err;
  EXPECT_EQ(MostAtOnce(QbuildRuns(project)), 1);
}

TEST_F(ExploreE2E, NoVariantSucceededExitsWithOne) {
  standins->Set("qbuild", "FAIL", "1");
  const Finished done = Run({"--explore", "--routing", "1-2"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("no variant succeeded"), std::string::npos);
  const std::vector<std::string> lines = CsvLines();
  ASSERT_EQ(lines.size(), 3u) << Csv();
  EXPECT_NE(lines[1].find(",failed,"), std::string::npos) << lines[1];
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].find("best"), std::string::npos) << lines[i];
}

TEST_F(ExploreE2E, InterruptStopsEveryVariantAndLeavesTheProjectAlone) {
  ImplementOnce();
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
  const auto before = ProjectFiles(project);
  ProgramRun& kelt = Start({"--explore", "--routing", "1-4", "--slots", "4"});
  ASSERT_TRUE(standins->WaitFor([&](const std::vector<StandinRun>&) {
    return VariantQbuilds().size() >= 4;
  })) << kelt.Err();
  kelt.Signal(SIGINT);
  const Finished done = Wait(kelt);
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("the exploration was stopped"), std::string::npos)
      << done.err;
  EXPECT_EQ(ProcessesIn(project + "/explore"), std::vector<std::string>{});
  for (const StandinRun& run : RunsOf(standins->Runs(), "qbuild"))
    EXPECT_FALSE(ProcessRuns(run.pid)) << run.pid;
  EXPECT_EQ(ProjectFiles(project), before);
  EXPECT_NE(Csv().find(",stopped,"), std::string::npos) << Csv();
}

TEST_F(ExploreE2E, FullDiskWhileCopyingLeavesTheProjectAlone) {
  ImplementOnce();
  SmallDisk disk(256 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "this machine does not allow mounting";
  std::filesystem::create_directory_symlink(disk.Path(), project + "/explore");
  // More than the disk holds: the copies fill it.
  std::ofstream(project + "/NETLIST.XNF", std::ios::binary)
      << std::string(512 * 1024, 'n');
  // The snapshot includes the large netlist but not the small disk, because the directory walk
  // does not follow the explore link.
  const auto before = ProjectFiles(project);
  const Finished done = Run({"--explore", "--routing", "1-4"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("the copies could not be made"), std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find("the project is unchanged"), std::string::npos);
  EXPECT_TRUE(VariantQbuilds().empty());
  EXPECT_EQ(ProjectFiles(project), before);
}

// A link named explore to what is not an exploration's own is refused
// before anything is removed or made through it.
struct LinkCase {
  const char* name;
  const char* target; // relative to the project; "" for a directory of
                      // someone's own outside it
  const char* said;
};

class ExploreLinkE2E : public ExploreE2E,
                       public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ExploreLinkE2E, IsRefusedAndNothingIsRemoved) {
  const std::string outside = dir / "v";
  std::filesystem::create_directories(outside + "/sub");
  std::ofstream(outside + "/precious.txt") << "x\n";
  const std::string target =
      *GetParam().target == '\0' ? outside : GetParam().target;
  std::filesystem::create_directory_symlink(target, project + "/explore");
  const auto demo = ProjectFiles(dir / "demo");
  const auto theirs = ProjectFiles(outside);
  const Finished done = Run({"--explore", "--placement", "1-2"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find(project + "/explore is a link to"), std::string::npos)
      << done.err;
  EXPECT_NE(done.err.find(GetParam().said), std::string::npos) << done.err;
  EXPECT_TRUE(VariantQbuilds().empty());
  // Every file is still there as it was (the start-up's checks may add
  // the device list and the profile).
  const auto demoAfter = ProjectFiles(dir / "demo");
  for (const auto& [name, bytes] : demo) {
    const auto now = demoAfter.find(name);
    EXPECT_TRUE(now != demoAfter.end() && now->second == bytes) << name;
  }
  EXPECT_EQ(ProjectFiles(outside), theirs);
  EXPECT_TRUE(std::filesystem::is_directory(outside + "/sub"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreLinkE2E,
    ::testing::Values(LinkCase{"TheProject", ".", "inside the project"},
                      LinkCase{"TheProjectsParent", "..", "holds the project"},
                      LinkCase{"SomeonesDirectory", "", "precious.txt, sub"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ExploreE2E, ABusyProjectIsNotCopied) {
  ImplementOnce();
  const auto before = ProjectFiles(project);
  // Held by the test's own process while the program runs as another. The optional allows
  // releasing it before the end of the test.
  std::optional<flow::ProjectLock> step(std::in_place, project);
  ASSERT_TRUE(step->Held());
  const Finished done = Run({"--explore", "--routing", "1-2"});
  EXPECT_EQ(done.status, 1) << done.err;
  EXPECT_NE(done.err.find("is running a step on this project"),
            std::string::npos)
      << done.err;
  EXPECT_TRUE(VariantQbuilds().empty());
  // Released first, so that both snapshots show the project without this lock held.
  step.reset();
  EXPECT_EQ(ProjectFiles(project), before);
}

// An exploration holds the project for its whole run: a second one is
// refused, naming the first's process, and leaves its copies alone; a step
// run in the project waits until the exploration is over, so no more make
// tools run than the licences allow.
TEST_F(ExploreE2E, HoldsTheProjectForItsWholeRun) {
  ImplementOnce();
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
  ProgramRun& first =
      Start({"--explore", "--routing", "1-2", "--licenses", "qbuild:2"});
  ASSERT_TRUE(standins->WaitFor([&](const std::vector<StandinRun>&) {
    return VariantQbuilds().size() >= 2;
  })) << first.Err();
  const std::string holder = "process " + std::to_string(first.Pid());

  const Finished second = Run({"--explore", "--routing", "1-2"});
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_NE(second.err.find("Another KELT (" + holder + ")"), std::string::npos)
      << second.err;
  EXPECT_EQ(VariantQbuilds().size(), 2u);
  for (const char* copy : {"/explore/1/variant.bat", "/explore/2/variant.bat"})
    EXPECT_TRUE(std::filesystem::exists(project + copy)) << copy;

  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "0");
  ProgramRun& step = Start({"--run", "implement"});
  ASSERT_TRUE(WaitUntil([&] {
    return step.Err().find("waiting for " + holder) != std::string::npos;
  })) << step.Err();
  const auto stopped = std::chrono::steady_clock::now();
  first.Signal(SIGINT);
  const Finished explored = Wait(first);
  EXPECT_EQ(explored.status, 1) << explored.err;
  const Finished implemented = Wait(step);
  EXPECT_EQ(implemented.status, 0) << implemented.err;
  std::vector<StandinRun> inProject;
  for (const StandinRun& run : RunsOf(standins->Runs(), "qbuild"))
    if (run.cwd == project)
      inProject.push_back(run);
  ASSERT_EQ(inProject.size(), 2u); // ImplementOnce's and the waiting one's
  EXPECT_GE(inProject.back().startNs,
            std::chrono::duration_cast<std::chrono::nanoseconds>(
                stopped.time_since_epoch())
                .count());
}

TEST_F(ExploreE2E, AdoptTakesTheVariantBackAndTheImplementationIsDone) {
  const Finished done =
      Run({"--explore", "--placement", "3-4", "--switch", "MergeFFIO"});
  ASSERT_EQ(done.status, 0) << done.err;
  // Variant 4: P4 R2 MergeFFIO=on, the best.
  ASSERT_NE(CsvLines().at(4).find("4,P4 R2 MergeFFIO=on,ok"), std::string::npos)
      << Csv();
  ASSERT_EQ(flow::AdoptVariant(project, "COUNTER.1", 4), "");
  for (const char* name : {"HTR.PRO", "ZPF.PRO", "COUNTER.OUT", "COUNTER.bit",
                           "COUNTER.QZB", "qdlba.qdl"})
    EXPECT_EQ(ReadAll(project + "/" + name),
              ReadAll(project + "/explore/4/" + name))
        << name;
  // Its options are the project's kept choices now.
  const std::string ini = ReadAll(project + "/KELT.INI");
  for (const char* line :
       {"kept_Placement=4\r\n", "kept_Routing=2\r\n", "kept_MergeFFIO=1\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
  EXPECT_EQ(ini.find("[implement]"), std::string::npos) << ini;

  flow::RunRecord record;
  ASSERT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName));
  const flow::DesignFiles design{project, "COUNTER.1", "SCHEMATIC", "QF1400"};
  const flow::StepInputs inputs = flow::GatherInputs(design, record);
  const flow::StepStatus status =
      flow::DeriveStepStatus(ChartStep::Implementation, inputs,
                             [](RunClock::time_point) { return ""; });
  EXPECT_EQ(status.state, flow::StepState::Done) << status.reason;

  // The update, which judges by content, finds nothing to do for it.
  const Finished update = Run({"--update", "--dry-run"});
  EXPECT_NE(update.err.find("kelt: implement: up to date"), std::string::npos)
      << update.err;

  // A failed variant is not taken.
  EXPECT_NE(flow::AdoptVariant(project, "COUNTER.1", 9), "");

  // Implementing the project again now gives the adopted variant's figures.
  const std::string adopted = ReadAll(project + "/COUNTER.OUT");
  const Finished again = Run({"--run", "implement"});
  ASSERT_EQ(again.status, 0) << again.err;
  const auto figures = [](const std::string& report) {
    return report.substr(report.find("CLBs used"));
  };
  EXPECT_EQ(figures(ReadAll(project + "/COUNTER.OUT")), figures(adopted));
}

// Adopt takes what the variant's run made and nothing else of its copy;
// where the project's own file changed since the exploration began, it
// takes nothing and says which file.
struct AdoptCase {
  const char* name;
  const char* edited;  // the project's file edited after the start
  const char* refused; // empty: adopted
};

class ExploreAdoptE2E : public ExploreE2E,
                        public ::testing::WithParamInterface<AdoptCase> {};

TEST_P(ExploreAdoptE2E, TakesOnlyWhatTheRunMadeOverUnchangedFiles) {
  ImplementOnce();
  std::ofstream(project + "/COUNTER.CST", std::ios::binary) << "NET CLK;\r\n";
  std::ofstream(project + "/COUNTER.TXT", std::ios::binary) << "notes\r\n";
  const Finished done = Run({"--explore", "--routing", "1-2"});
  ASSERT_EQ(done.status, 0) << done.err;
  std::ofstream(project + "/" + GetParam().edited,
                std::ios::app | std::ios::binary)
      << "edited later\r\n";
  std::ofstream(project + "/COUNTER.TXT", std::ios::app | std::ios::binary)
      << "more notes\r\n";
  const auto before = ProjectFiles(project);
  const std::string problem = flow::AdoptVariant(project, "COUNTER.1", 1);
  if (*GetParam().refused != '\0') {
    EXPECT_NE(problem.find(project + "/" + GetParam().refused +
                           " was changed in the project"),
              std::string::npos)
        << problem;
    EXPECT_EQ(ProjectFiles(project), before);
    return;
  }
  ASSERT_EQ(problem, "");
  const auto after = ProjectFiles(project);
  // The user's files are as the user left them.
  for (const char* name : {"COUNTER.CST", "COUNTER.TXT"})
    EXPECT_EQ(after.at(name), before.at(name)) << name;
  for (const char* name :
       {"HTR.PRO", "COUNTER.OUT", "COUNTER.bit", "COUNTER.QZB", "qdlba.qdl"})
    EXPECT_EQ(after.at(name), ReadAll(project + "/explore/1/" + name)) << name;
  // Another variant can be adopted over the first.
  EXPECT_EQ(flow::AdoptVariant(project, "COUNTER.1", 2), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreAdoptE2E,
    ::testing::Values(AdoptCase{"UserFilesStayAsEdited", "COUNTER.CST", ""},
                      AdoptCase{"AnEditedProfileIsKept", "HTR.PRO", "HTR.PRO"},
                      AdoptCase{"AnEditedProductIsKept", "COUNTER.bit",
                                "COUNTER.bit"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::test
