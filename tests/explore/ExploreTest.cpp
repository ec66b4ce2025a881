// The exploration's logic without running anything: the family, the
// variants and their options, the copies, figures and ranking, and the
// Slurm engine's texts.
#include "explore/EXPL01M.h"
#include "explore/Exploration.h"
#include "explore/ExploreCopy.h"
#include "explore/ExploreResults.h"
#include "explore/engine/SlurmEngine.h"

#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace kelt::flow {
namespace {

using test::TempDir;

// Follows an exploration from choice to result: effort ranges and switches become numbered
// variants, their options go through KELT.INI, project files are copied into one directory per
// variant, and reports are turned into figures that are ranked, sorted and printed. The later
// tests cover the engine settings, the Slurm arguments and queue lines, and the rules that enable
// the window's buttons. Many of the functions answer with a problem text, where an empty string
// means success. File tests work in temporary directories, so they share no files with each other.
TEST(ExploreFamily, Qf1700IsNotExplored) {
  EXPECT_NE(CheckFamily("QF1700").find("QF1700"), std::string::npos);
  EXPECT_EQ(CheckFamily("QF1400"), "");
  EXPECT_EQ(CheckFamily("QF1810"), "");
}

// ---- variants and their options -------------------------------------------

TEST(ExploreVariants, EveryCombinationOnceWithItsOptions) {
  // Both ends of a range count, so placement gives 2 values, routing 1 and the two switches 2
  // each: 2 * 1 * 2 * 2 = 8 variants. Numbers start at 1, and the last switch changes fastest
  // while placement changes slowest. The numbers also name the copy directories, so the order
  // matters.
  ExploreChoice choice;
  choice.placement = {3, 4};
  choice.routing = {1, 1};
  choice.switches = {"MergeFFIO", "PackDesign"};
  const std::vector<Variant> variants = MakeVariants(choice);
  std::vector<std::string> texts;
  for (const Variant& v : variants)
    texts.push_back(std::to_string(v.number) + " " + VariantText(v));
  EXPECT_EQ(texts,
            (std::vector<std::string>{"1 P3 R1 MergeFFIO=off PackDesign=off",
                                      "2 P3 R1 MergeFFIO=off PackDesign=on",
                                      "3 P3 R1 MergeFFIO=on PackDesign=off",
                                      "4 P3 R1 MergeFFIO=on PackDesign=on",
                                      "5 P4 R1 MergeFFIO=off PackDesign=off",
                                      "6 P4 R1 MergeFFIO=off PackDesign=on",
                                      "7 P4 R1 MergeFFIO=on PackDesign=off",
                                      "8 P4 R1 MergeFFIO=on PackDesign=on"}));
}

TEST(ExploreVariants, OptionsGoThroughKeltIniIntoTheRecord) {
  TempDir dir;
  const std::string ini =
      dir.Write("KELT.INI", "[settings]\r\ndesign_name=COUNTER.1\r\n");
  Variant v;
  v.placement = 4;
  v.routing = 1;
  // Switches are booleans in the variant but integers in the record: false has to arrive as 0 and
  // true as 1.
  v.switches = {{"KDEVPerformance", false}, {"UseGlobalBuffers", true}};
  ASSERT_TRUE(WriteVariantOptions(ini, v));
  ImplementationOptionsRecord record;
  ASSERT_TRUE(ReadVariantOptions(ini, record));
  // Starts from the defaults and changes four fields, so comparing whole records also catches an
  // option that was written without being asked for.
  ImplementationOptionsRecord expected;
  expected.Placement = 4;
  expected.Routing = 1;
  expected.KDEVPerformance = 0;
  expected.UseGlobalBuffers = 1;
  EXPECT_EQ(record, expected);
  // The settings stay as they were.
  EXPECT_NE(dir.Read("KELT.INI").find("design_name=COUNTER.1\r\n"),
            std::string::npos);
}

TEST(ExploreVariants, BadValuesInKeltIniLeaveTheDefaults) {
  TempDir dir;
  const std::string ini = dir.Write(
      "KELT.INI", "[variant]\r\nPlacement=7\r\nRouting=x\r\nPackDesign=2\r\n");
  ImplementationOptionsRecord record;
  // Unusable values do not make the read fail: each is passed over and its default stays. The
  // result is false for the second file, which has no [variant] section at all, so a caller can
  // tell a plain project from a variant's copy.
  EXPECT_TRUE(ReadVariantOptions(ini, record));
  EXPECT_EQ(record, ImplementationOptionsRecord{});
  const std::string none = dir.Write("NONE.INI", "[settings]\r\n");
  EXPECT_FALSE(ReadVariantOptions(none, record));
}

// ---- the copies -----------------------------------------------------------

class ExploreCopies : public ::testing::Test {
protected:
  // Four files are input of the implementation. The rest must stay behind: reports and data of an
  // earlier run, the history and lock files, an older copy under explore/, and a directory that
  // the implementation does not read.
  void SetUp() override {
    dir.Write("KELT.INI", "[settings]\r\ndesign_name=COUNTER.1\r\n");
    dir.Write("ZPF.PRO", "Family QF1400\r\n");
    dir.Write("SCH/COUNTER.1", "schematic");
    dir.Write("DECODER.VHD", "entity");
    dir.Write("COUNTER.OUT", "old report");
    dir.Write("COUNTER.bit", "old data");
    dir.Write("snl.log", "old log");
    dir.Write("qdlba.qdl", "old timing data");
    dir.Write("kelthist.db", "record");
    dir.Write("kelt.lck", "12345\nkelt\nhost\n");
    dir.Write("explore/1/KELT.INI", "older copy");
    dir.Write("other/notes.txt", "not read by the implementation");
  }
  TempDir dir;
};

TEST_F(ExploreCopies, TakeWhatTheImplementationReadsOnly) {
  // Paths are relative to the project and sorted. Leaving out explore/1/KELT.INI matters most,
  // since otherwise each exploration would copy the ones before it.
  EXPECT_EQ(FilesToCopy(dir.Path()),
            (std::vector<std::string>{"DECODER.VHD", "KELT.INI",
                                      "SCH/COUNTER.1", "ZPF.PRO"}));
}

TEST_F(ExploreCopies, WritingInACopyLeavesTheProjectAlone) {
  CopyCounts counts;
  ASSERT_EQ(MakeVariantCopy(dir.Path(), FilesToCopy(dir.Path()), 1, counts),
            "");
  const std::string copy = VariantDirectory(dir.Path(), 1);
  EXPECT_FALSE(std::filesystem::exists(copy + "/COUNTER.OUT"));
  // Rewritten in place, as the tools do.
  for (const char* name :
       {"ZPF.PRO", "KELT.INI", "SCH/COUNTER.1", "DECODER.VHD"})
    EXPECT_TRUE(std::filesystem::exists(copy + "/" + name)) << name;
  {
    // Opening with "wb" empties the existing file and keeps its inode. If the copy were a hard
    // link, the project's ZPF.PRO would change too, which the check below would show; replacing
    // the file by a new one would hide that.
    std::FILE* f = std::fopen((copy + "/ZPF.PRO").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Family QF1200\r\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(dir.Read("ZPF.PRO"), "Family QF1400\r\n");
  // Each of the four files is counted under exactly one of the three ways. Which way is used can
  // depend on the file system, so just the sum is fixed.
  EXPECT_EQ(counts.cloned + counts.linked + counts.copied, 4);
  // Only design sources may share the project's file.
  struct stat info {};
  ASSERT_EQ(::stat((copy + "/KELT.INI").c_str(), &info), 0);
  // A link count of 1 means that KELT.INI has an inode of its own; a hard link to the project's
  // file would give 2. Each variant writes its own options there, so sharing it would mix them up.
  EXPECT_EQ(info.st_nlink, 1u);
}

TEST_F(ExploreCopies, AFullDiskLeavesNoCopy) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "this machine does not allow mounting";
  // SetUp made explore/ as a real directory, so it has to go before a link of that name can lead
  // to the small disk.
  std::filesystem::remove_all(dir / "explore");
  std::filesystem::create_directory_symlink(disk.Path(), dir / "explore");
  // 200 KiB cannot fit on a disk of 64 KiB, so the copy has to fail at this file. The problem text
  // must name it, the half-made directory 1 must be gone, and the source must keep its full size.
  dir.Write("BIG.DAT", std::string(200 * 1024, 'x'));
  CopyCounts counts;
  const std::string problem =
      MakeVariantCopy(dir.Path(), FilesToCopy(dir.Path()), 1, counts);
  EXPECT_NE(problem.find("BIG.DAT"), std::string::npos) << problem;
  EXPECT_FALSE(std::filesystem::exists(disk.Path() + "/1"));
  EXPECT_EQ(dir.Read("BIG.DAT").size(), 200u * 1024);
}

// What an earlier exploration left goes; what a link there points at, out
// of the project, stays. explore/ itself may be a link to another disk.
TEST_F(ExploreCopies, ClearingRemovesLinksNotWhatTheyPointAt) {
  TempDir outside;
  outside.Write("work/keep.txt", "someone else's");
  // Two kinds of link lie in explore/ here, one to a directory and one to a file. Clearing has to
  // remove the links themselves; going into the first would delete work/keep.txt outside the
  // project.
  std::filesystem::create_directory_symlink(outside / "work",
                                            dir / "explore/2");
  std::filesystem::create_symlink(outside / "work/keep.txt",
                                  dir / "explore/keep.txt");
  ASSERT_EQ(ClearExploreDirectory(dir.Path()), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "explore"));
  EXPECT_EQ(outside.Read("work/keep.txt"), "someone else's");

  // Second round: explore is itself a link, and the link leading out lies one level deeper, in
  // 1/out. The linked directory is emptied but stays in place, and the file outside must survive
  // again.
  TempDir scratch;
  scratch.Write("1/KELT.INI", "older copy");
  std::filesystem::create_directory_symlink(outside / "work",
                                            scratch / "1/out");
  std::filesystem::remove_all(dir / "explore");
  std::filesystem::create_directory_symlink(scratch.Path(), dir / "explore");
  ASSERT_EQ(ClearExploreDirectory(dir.Path()), "");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
  EXPECT_EQ(outside.Read("work/keep.txt"), "someone else's");
}

// A link named explore is followed only into a directory of an
// exploration's own; anywhere else clearing it would remove what is not
// KELT's (the project itself, a project beside it, someone's files).
struct ExploreLinkRow {
  const char* name;
  // Where the link points, relative to the project (in a directory of the
  // test's, beside another project and an outside directory).
  const char* target;
  std::vector<const char*> holds; // made there first; "x/" a directory
  const char* refusal;            // empty: used and cleared
};

class ExploreLinks : public ::testing::TestWithParam<ExploreLinkRow> {
protected:
  // Builds proj, other and outside side by side under one root, so that a row can reach its
  // neighbours with "..". Both projects hold KELT.INI and SCH, the names that the refusal for
  // another project lists; outside starts empty.
  void SetUp() override {
    for (const char* project : {"proj", "other"}) {
      root.Write(std::string(project) + "/KELT.INI", "[settings]\r\n");
      root.Write(std::string(project) + "/SCH/COUNTER.1", "schematic");
    }
    root.MakeDir("outside");
  }
  TempDir root;
};

// Takes a snapshot that maps each relative path to the file's bytes, or to "dir" or "link". Two
// equal snapshots mean that nothing was added, removed or rewritten. The link test comes first
// because is_regular_file() follows links and would report the target instead.
std::map<std::string, std::string> TreeOf(const std::filesystem::path& top) {
  std::map<std::string, std::string> tree;
  for (auto it = std::filesystem::recursive_directory_iterator(top);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto relative = it->path().lexically_relative(top).string();
    tree[relative] = it->is_symlink()        ? "link"
                     : it->is_regular_file() ? test::ReadBytes(it->path())
                                             : "dir";
    if (it->is_symlink())
      it.disable_recursion_pending();
  }
  return tree;
}

TEST_P(ExploreLinks, ClearingNeverLeavesTheExploration) {
  const ExploreLinkRow& row = GetParam();
  const std::string project = root / "proj";
  // For "../outside" this gives proj/../outside, the same directory that the relative link
  // reaches, because a link's text is resolved from the directory that holds the link.
  const std::string target = project + "/" + row.target;
  for (const std::string name : row.holds)
    if (name.back() == '/')
      std::filesystem::create_directories(target + "/" + name);
    else
      std::ofstream(target + "/" + name) << "precious";
  std::filesystem::create_directory_symlink(row.target, project + "/explore");
  // Taken after the link is made, so that the link belongs to the state a refusal must preserve.
  const auto before = TreeOf(root.Path());
  const std::string problem = ClearExploreDirectory(project);
  if (*row.refusal == '\0') {
    EXPECT_EQ(problem, "");
    // Clearing empties the directory behind the link but must not remove it, or the link would
    // dangle for the next exploration.
    EXPECT_TRUE(std::filesystem::is_empty(target));
    return;
  }
  EXPECT_NE(problem.find(project + "/explore"), std::string::npos) << problem;
  EXPECT_NE(problem.find(row.refusal), std::string::npos) << problem;
  // The check that only looks must give the same text as the one that clears, so a refusal can be
  // shown before anything is started.
  EXPECT_EQ(ExploreLinkProblem(project), problem);
  EXPECT_EQ(TreeOf(root.Path()), before);
}

// The rows differ in small things. "1" without a slash is made as a file, and a number is accepted
// as an exploration's own just when it names a directory, as "1/" and "12/" do. The target
// "../gone" is made by nobody, so that link dangles. An empty directory is accepted, as it holds
// nothing to lose.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreLinks,
    ::testing::Values(
        ExploreLinkRow{"TheProjectItself", ".", {}, "inside the project"},
        ExploreLinkRow{"InsideTheProject", "SCH", {}, "inside the project"},
        ExploreLinkRow{"TheProjectsParent", "..", {}, "holds the project"},
        ExploreLinkRow{"AnotherProject", "../other", {}, "KELT.INI, SCH"},
        ExploreLinkRow{"SomeonesFiles",
                       "../outside",
                       {"precious.txt", "sub/"},
                       "precious.txt, sub"},
        ExploreLinkRow{"NumberedButAFile", "../outside", {"1"}, "(1)"},
        ExploreLinkRow{"Dangling", "../gone", {}, "a link to no directory"},
        ExploreLinkRow{"AnEmptyDisk", "../outside", {}, ""},
        ExploreLinkRow{"AnEarlierExploration",
                       "../outside",
                       {"1/", "12/", "results.csv", "project.facts",
                        "variants.sh", "slurm-0.out"},
                       ""}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- figures and ranking --------------------------------------------------

constexpr const char* kReport =
    "qbuild: -p Q1408PQ160-5 COUNTER COUNTER.bit\r\n"
    "CLBs used: 104 of 400\r\n"
    "Maximum frequency: 55.5 MHz\r\n"
    "Worst path delay: 18.02 ns\r\n"
    "0 error(s)\r\n";

TEST(ExploreFigures, TheDefaultsReadTheStandInReport) {
  // Figures come back in the order of the table, not of the report: the frequency is first
  // although the CLBs line stands above it. From "104 of 400" the first number is taken.
  const auto figures = ReadFigures(kReport, DefaultFigureTable());
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_EQ(figures[0], 55.5);
  EXPECT_EQ(figures[1], 104);
  EXPECT_EQ(figures[2], 18.02);
  // A figure that the report lacks is an empty optional. A 0 in its place would win any ranking
  // where lower is better.
  const auto none = ReadFigures("0 error(s)\r\n", DefaultFigureTable());
  EXPECT_FALSE(none[0].has_value());
}

struct TableRow {
  const char* name;
  const char* section;
  const char* problem; // empty: taken
};

class ExploreFigureTable : public ::testing::TestWithParam<TableRow> {};

// A row with an empty problem must be accepted. For the others a part of the message is enough, so
// its wording around that part may change.
TEST_P(ExploreFigureTable, EntriesAreCheckedWhenRead) {
  TempDir dir;
  const std::string ini =
      dir.Write("KELT.INI", std::string("[explore]\r\n") + GetParam().section);
  FigureTable table;
  const std::string problem = ReadFigureTable(ini, table);
  if (*GetParam().problem == '\0') {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
  }
}

// An entry has three fields split by semicolons: name, max or min, and a pattern. NoBetter has
// just two. BadPattern leaves its parenthesis open, while NoGroup is a valid expression that
// captures nothing and so could give no value. RankUnknown fails because Power is not among the
// table's figures.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreFigureTable,
    ::testing::Values(
        TableRow{"OwnFigure", "figure1=Slices;min;Slices: ([0-9]+)\r\n", ""},
        TableRow{"NoBetter", "figure1=Slices;Slices: ([0-9]+)\r\n",
                 "NAME;max|min;PATTERN"},
        TableRow{"BadBetter", "figure1=Slices;most;x([0-9])\r\n",
                 "neither max nor min"},
        TableRow{"BadPattern", "figure1=Slices;min;([0-9]\r\n",
                 "not a regular expression"},
        TableRow{"NoGroup", "figure1=Slices;min;Slices: [0-9]+\r\n",
                 "no (group)"},
        TableRow{"RankUnknown", "rank=Power\r\n", "names no figure"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExploreFigures, RankByALowerFigure) {
  TempDir dir;
  const std::string ini =
      dir.Write("KELT.INI",
                "[explore]\r\nfigure1=Fmax;max;Maximum frequency: ([0-9.]+)\r\n"
                "figure2=CLBs;min;CLBs used: ([0-9]+)\r\nrank=CLBs\r\n");
  FigureTable table;
  ASSERT_EQ(ReadFigureTable(ini, table), "");
  // The rank is an index from 0 into the figures, so CLBs, the second entry, gives 1.
  EXPECT_EQ(table.rank, 1);
  EXPECT_FALSE(table.figures[1].higherIsBetter);
}

// Makes a finished variant whose number also serves as its placement and its running time: number
// 3 starts at 100 s, ends at 103 s and so took 3 s. The delay stays empty. The sort and CSV tests
// rely on these values.
VariantResult Result(int number, VariantState state, double fmax, int clbs) {
  VariantResult r;
  r.variant.number = number;
  r.variant.placement = number;
  r.progress.state = state;
  r.progress.started = RunClock::time_point(std::chrono::seconds(100));
  r.progress.ended = r.progress.started + std::chrono::seconds(number);
  r.figures = {fmax, clbs, std::nullopt};
  return r;
}

TEST(ExploreFigures, TheBestIsAmongTheVariantsThatSucceeded) {
  FigureTable table = DefaultFigureTable();
  std::vector<VariantResult> results = {
      Result(1, VariantState::Succeeded, 50, 100),
      Result(2, VariantState::Failed, 90, 80), // its report does not count
      Result(3, VariantState::Succeeded, 60, 120),
      Result(4, VariantState::Succeeded, 55, 90)};
  // The answer is a position in the vector, not a variant number: 2 is variant 3 with 60. Variant
  // 2 has 90 but failed. By CLBs the winner is position 3 with 90, again passing over the failed
  // variant's 80, and -1 means that no variant has the figure.
  EXPECT_EQ(BestResult(results, table), 2);
  table.rank = 1; // CLBs: fewer is better
  EXPECT_EQ(BestResult(results, table), 3);
  table.rank = 2; // no variant has a delay
  EXPECT_EQ(BestResult(results, table), -1);
}

struct SortRow {
  const char* name;
  int column;
  bool ascending;
  std::vector<int> order;
};

class ExploreSort : public ::testing::TestWithParam<SortRow> {};

TEST_P(ExploreSort, ByAnyColumn) {
  std::vector<VariantResult> results = {
      Result(1, VariantState::Succeeded, 50, 100),
      Result(2, VariantState::Failed, 90, 80),
      Result(3, VariantState::Succeeded, 60, 120)};
  // The failed variant loses its figures, so the rows can show where empty values go.
  results[1].figures = {std::nullopt, std::nullopt, std::nullopt};
  SortResults(results, GetParam().column, GetParam().ascending);
  std::vector<int> order;
  for (const VariantResult& r : results)
    order.push_back(r.variant.number);
  EXPECT_EQ(order, GetParam().order);
}

// Columns count from 0 as in the CSV heading: number, options, state, elapsed time, then the
// figures from 4. Variant 2 has no figures and comes last in both directions, so descending is 3,
// 1, 2 and not the reverse of 1, 3, 2. In StateAsText variants 1 and 3 have equal states and keep
// their order.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreSort,
    ::testing::Values(SortRow{"FmaxDescending", 4, false, {3, 1, 2}},
                      SortRow{"FmaxAscendingNoneLast", 4, true, {1, 3, 2}},
                      SortRow{"ClbsAscending", 5, true, {1, 3, 2}},
                      SortRow{"StateAsText", 2, true, {2, 1, 3}},
                      SortRow{"ElapsedDescending", 3, false, {3, 2, 1}},
                      SortRow{"NumberBack", 0, true, {1, 2, 3}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExploreFigures, CsvMarksTheBestAndQuotesFields) {
  FigureTable table = DefaultFigureTable();
  // The comma in the name forces quotes in the heading; without them a reader would see one column
  // more than the rows have.
  table.figures[0].name = "Fmax, MHz";
  std::vector<VariantResult> results = {
      Result(1, VariantState::Succeeded, 50, 100),
      Result(2, VariantState::Succeeded, 62.25, 80)};
  // The missing delay leaves an empty field, so each row keeps its eight columns. Variant 2 is
  // best because 62.25 is above 50.
  EXPECT_EQ(
      ResultsCsv(results, table),
      "variant,options,state,elapsed s,\"Fmax, MHz\",CLBs,Delay ns,best\r\n"
      "1,P1 R2,ok,1.0,50,100,,\r\n"
      "2,P2 R2,ok,2.0,62.25,80,,best\r\n");
  const std::string text = ResultsTable(results, table);
  EXPECT_NE(text.find("* 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("* 1"), std::string::npos) << text;
}

// ---- engines --------------------------------------------------------------

TEST(ExploreEngines, LicencesLimitTheRunsAtOnce) {
  EngineSettings settings;
  settings.slotCount = 4;
  // The smaller of slots and licences wins: 4 slots alone give 4, with two licences 2, and 1 slot
  // with two licences gives 1. With default settings only a lower bound is checked, because a
  // result of 0 would start nothing.
  EXPECT_EQ(ParallelRuns(settings), 4);
  ASSERT_EQ(ParseLicense("qbuild:2", settings), "");
  EXPECT_EQ(ParallelRuns(settings), 2);
  settings.slotCount = 1;
  EXPECT_EQ(ParallelRuns(settings), 1);
  settings = {};
  EXPECT_GE(ParallelRuns(settings), 1);
}

TEST(ExploreEngines, OneJobArrayWithTheLicenceAndPartition) {
  EngineSettings settings;
  settings.partition = "fpga";
  ASSERT_EQ(ParseLicense("qbuild:2", settings), "");
  // 16 variants become tasks 0 to 15, and %2 lets two run at once. Each task asks for one licence,
  // not for both, since Slurm counts the request for every task of the array.
  EXPECT_EQ(SbatchArguments(settings, 16, 2, "/p/explore"),
            (std::vector<std::string>{
                "--parsable", "--job-name=kelt-explore", "--array=0-15%2",
                "--chdir=/p/explore", "--output=/p/explore/slurm-%a.out", "-L",
                "qbuild:1", "--partition=fpga", "/p/explore/variants.sh"}));
  // Tasks count from 0 and directories from 1, so task 0 must enter directory 1. The path is
  // quoted because of its blank, but the arithmetic stays outside the quotes, where the shell
  // still expands it.
  EXPECT_NE(ArrayScriptText("/p q/explore", "7-ab")
                .find("'/p q/explore'/$((SLURM_ARRAY_TASK_ID + 1))/variant.bat "
                      "'7-ab'\n"),
            std::string::npos);
}

TEST(ExploreEngines, QueueLinesAndReasons) {
  const std::vector<QueueLine> lines = ParseQueue(
      "0 RUNNING None\n3 PENDING Licenses\n4-15%4 PENDING JobArrayTaskLimit\n"
      "7 PENDING DependencyNeverSatisfied\n");
  // Four lines go in and three come out: "4-15%4" stands for a range of waiting tasks, not for a
  // single one, and is left out. Index 2 is therefore task 7.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].task, 3);
  EXPECT_EQ(lines[1].state, "PENDING");
  EXPECT_EQ(lines[1].reason, "Licenses");
  // Waiting for a licence or for priority can end by itself. A dependency that can no longer be
  // met will not, so such a task must not be waited for.
  EXPECT_FALSE(PendingForEver(lines[1].reason));
  EXPECT_TRUE(PendingForEver(lines[2].reason));
  EXPECT_FALSE(PendingForEver("Priority"));
}

TEST(ExploreEngines, EngineSettingsAreRememberedInKeltIni) {
  TempDir dir;
  const std::string ini = dir.Write("KELT.INI", "[settings]\r\n");
  EngineSettings settings;
  settings.engine = "slurm";
  settings.slotCount = 3;
  settings.partition = "fpga";
  ASSERT_EQ(ParseLicense("qbuild:2", settings), "");
  ASSERT_TRUE(RememberEngine(ini, settings));
  // The settings are read back from the file alone, so the licence name and its count both have to
  // survive being stored. A file that does not exist gives the local engine.
  const EngineSettings back = RememberedEngine(ini);
  EXPECT_EQ(back.engine, "slurm");
  EXPECT_EQ(back.slotCount, 3);
  EXPECT_EQ(back.partition, "fpga");
  EXPECT_EQ(back.license, "qbuild");
  EXPECT_EQ(back.licenseCount, 2);
  EXPECT_EQ(RememberedEngine(dir / "none.ini").engine, "local");
}

// A setting of KELT.INI that cannot be used is named, left out of the
// settings, and kept as written when the others are remembered.
struct UnusableRow {
  const char* name;
  const char* line; // in [explore]
  const char* key;
};

class ExploreUnusableSettings : public ::testing::TestWithParam<UnusableRow> {};

TEST_P(ExploreUnusableSettings, AreNamedAndKeptAsWritten) {
  TempDir dir;
  const std::string text =
      std::string("[explore]\r\nengine=local\r\n") + GetParam().line + "\r\n";
  const std::string ini = dir.Write("KELT.INI", text);
  std::vector<SettingProblem> problems;
  const EngineSettings settings = RememberedEngine(ini, &problems);
  // Exactly one problem is expected: the usable engine line beside it must not be reported.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].key, GetParam().key);
  EXPECT_NE(problems[0].text.find(std::string(GetParam().line) +
                                  " in [explore] of " + ini),
            std::string::npos)
      << problems[0].text;
  // Each row spoils one of the two settings and omits the other, so both must be at their defaults
  // whichever one was bad.
  EXPECT_EQ(settings.license, "");
  EXPECT_EQ(settings.slotCount, 0);
  // The last argument names the keys to leave alone. The settings no longer hold what the user
  // wrote there, so the text in the file is the one place where it still exists.
  ASSERT_TRUE(RememberEngine(ini, settings, {GetParam().key}));
  EXPECT_NE(dir.Read("KELT.INI").find(std::string(GetParam().line) + "\r\n"),
            std::string::npos)
      << dir.Read("KELT.INI");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreUnusableSettings,
    ::testing::Values(
        UnusableRow{"LicenceWithoutColon", "licenses=qbuild2", "licenses"},
        UnusableRow{"LicenceWithEquals", "licenses=qbuild=2", "licenses"},
        UnusableRow{"LicenceCountInWords", "licenses=qbuild:two", "licenses"},
        UnusableRow{"NoLicence", "licenses=qbuild:0", "licenses"},
        UnusableRow{"NegativeSlots", "slots=-5", "slots"},
        UnusableRow{"SlotsInWords", "slots=four", "slots"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the window's rules ---------------------------------------------------

struct CountRow {
  const char* name;
  ExploreDialogState state;
  const char* text;
  bool start;
};

// Takes the placement range first, then the routing range. Both switches default to none and the
// slots to 4, so a row names just what it is about.
ExploreDialogState DialogWith(int p1, int p2, int r1, int r2,
                              std::string s1 = kNoSwitch,
                              std::string s2 = kNoSwitch, int slots = 4,
                              std::string licenses = {}) {
  ExploreDialogState state;
  state.placementFrom = p1;
  state.placementTo = p2;
  state.routingFrom = r1;
  state.routingTo = r2;
  state.switch1 = std::move(s1);
  state.switch2 = std::move(s2);
  state.slotCount = slots;
  state.licenses = std::move(licenses);
  return state;
}

class ExploreWindowRules : public ::testing::TestWithParam<CountRow> {};

TEST_P(ExploreWindowRules, CountAndStart) {
  // Position 0 means that the text starts with the expected words; what follows them is free.
  EXPECT_EQ(CountText(GetParam().state).find(GetParam().text), 0u)
      << CountText(GetParam().state);
  EXPECT_EQ(Buttons(GetParam().state, {}).start, GetParam().start);
}

// The counts are products: 4 * 4 = 16 efforts, and two switches make that 16 * 2 * 2 = 64. The
// number at once is limited by the variants too, so a single variant runs alone despite 4 slots,
// and "qbuild:2" lowers 4 to 2. The range 3 to 2 is refused although both ends lie within 1 to 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreWindowRules,
    ::testing::Values(
        CountRow{"One", DialogWith(2, 2, 2, 2), "1 variant, 1 at once", true},
        CountRow{"AllEfforts", DialogWith(1, 4, 1, 4), "16 variants, 4 at once",
                 true},
        CountRow{"TwoSwitches",
                 DialogWith(1, 4, 1, 4, "PackDesign", "MergeFFIO"),
                 "64 variants, 4 at once", true},
        CountRow{"LicenceBelowSlots",
                 DialogWith(1, 2, 1, 2, kNoSwitch, kNoSwitch, 4, "qbuild:2"),
                 "4 variants, 2 at once", true},
        CountRow{"SameSwitchTwice",
                 DialogWith(1, 1, 1, 1, "PackDesign", "PackDesign"),
                 "the switch PackDesign is given twice", false},
        CountRow{"Reversed", DialogWith(3, 2, 1, 1),
                 "an effort range must lie within 1 to 4", false},
        CountRow{"BadLicence",
                 DialogWith(1, 1, 1, 1, kNoSwitch, kNoSwitch, 4, "qbuild"),
                 "the licence 'qbuild' has no count", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExploreWindowRules, StopWhileRunningAdoptOnlyAGoodVariantAfterwards) {
  ExploreDialogState state = DialogWith(1, 2, 1, 1);
  std::vector<VariantResult> results = {
      Result(1, VariantState::Succeeded, 50, 100),
      Result(2, VariantState::Failed, 0, 0)};
  state.running = true;
  state.selectedVariant = 1;
  // Variant 1 succeeded and is selected, yet adopting it has to wait until the run is over.
  // Closing is barred as well, which leaves Stop as the one way out.
  ExploreButtons b = Buttons(state, results);
  EXPECT_FALSE(b.start);
  EXPECT_TRUE(b.stop);
  EXPECT_FALSE(b.adopt);
  EXPECT_FALSE(b.close);
  state.running = false;
  b = Buttons(state, results);
  EXPECT_TRUE(b.start);
  EXPECT_FALSE(b.stop);
  EXPECT_TRUE(b.adopt);
  // The selection is a variant number, not a row, so it still means the same variant after
  // sorting. Variant 2 failed and cannot be adopted.
  state.selectedVariant = 2;
  EXPECT_FALSE(Buttons(state, results).adopt);
}

TEST(ExploreWindowRules, ExploreRefusesWithoutDesignOrForAnEpldFamily) {
  // A design name made of blanks counts as no design.
  EXPECT_NE(ExploreRefusal("   ", "QF1400", "").find("No design"),
            std::string::npos);
  EXPECT_NE(ExploreRefusal("COUNTER.1", "QF1700", "").find("QF1700"),
            std::string::npos);
  // The family is passed twice, and QF1700 in either place is enough to refuse, even when the
  // other one could be explored.
  EXPECT_NE(ExploreRefusal("COUNTER.1", "QF1400", "QF1700").find("QF1700"),
            std::string::npos);
  EXPECT_EQ(ExploreRefusal("COUNTER.1", "QF1400", "QF1400"), "");
}

} // namespace
} // namespace kelt::flow
