// The stand-ins of the vendor's implementation tools, run for real: what
// each writes in its working directory, and that a tool told to fail writes
// nothing and exits with 1.
#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace kelt {
namespace {

// One tool call and what it must leave behind. The test compares written with the whole sorted
// directory, so the list must be complete and in byte order, where capitals come first: top.OUT,
// top.QZB, top.bit.
struct ToolCase {
  const char* name;
  std::vector<std::string> command; // tool, then its arguments
  bool fail;
  int exitCode;
  std::vector<std::string> written; // files in the working directory
};

void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

class ImplementationStandins : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ImplementationStandins, WriteTheirOutputs) {
  const ToolCase& c = GetParam();
  test::TempDir dir;
  // The directory is changed inside the shell command, so the test process keeps its own, and &&
  // keeps the tool from running elsewhere if the cd fails.
  std::string line = "cd " + test::ShellQuote(dir.Path()) + " && ";
  // The assignment stands directly before the tool, so it holds for this one command and does not
  // leak into later cases.
  if (c.fail)
    line += "KELT_STANDIN_FAIL=1 ";
  line += test::ShellQuote(test::StandinBinDir() + "/" + c.command[0]);
  // Starts at 1 because the tool's name, element 0, is already on the line with its directory.
  for (std::size_t i = 1; i < c.command.size(); ++i)
    line += " " + test::ShellQuote(c.command[i]);
  int status = 0;
  test::RunShell(line + " 2>/dev/null", &status);
  // The status is in the form wait gives, so WEXITSTATUS has a meaning only after a normal exit. A
  // tool ended by a signal stops the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
  std::vector<std::string> files;
  // The inputs named in the commands, such as top and epfit.opt, are not created, so whatever is
  // found was written by the tool. The iterator gives no fixed order, hence the sort before
  // comparing.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, c.written);
}

// The main output follows from the arguments: epfit writes top.prg when called with a signature
// and that name, and top.jed when called with neither. The failing rows expect exit code 1 and an
// empty directory.
INSTANTIATE_TEST_SUITE_P(
    Tools, ImplementationStandins,
    ::testing::Values(
        ToolCase{"QbuildReportAndTarget",
                 {"qbuild", "-b", "-p", "Q1408PQ160-5", "top", "top.bit"},
                 false,
                 0,
                 {"qdlba.qdl", "top.OUT", "top.QZB", "top.bit"}},
        ToolCase{"QbuildFails",
                 {"qbuild", "-p", "Q1408PQ160-5", "top", "top.qbt"},
                 true,
                 1,
                 {}},
        ToolCase{"EpfitSignedProgram",
                 {"epfit", "-p", "QFQ1732-7PC44", "-u", "epfit.opt", "-s",
                  "SIG", "top", "top.prg"},
                 false,
                 0,
                 {"sptime.qdl", "top.QZB", "top.prg"}},
        ToolCase{"EpfitWithoutSignature",
                 {"epfit", "-p", "QFQ1732-7PC44", "-u", "epfit.opt", "top"},
                 false,
                 0,
                 {"sptime.qdl", "top.QZB", "top.jed"}},
        ToolCase{"TanlzReport", {"tanlz", "top"}, false, 0, {"top.tim"}},
        ToolCase{
            "PinkeepFreezeFile", {"pinkeep", "top"}, false, 0, {"top.vmf"}},
        ToolCase{"MkimageImage",
                 {"mkimage", "top", "-s", "SIG"},
                 false,
                 0,
                 {"top.img"}},
        ToolCase{"MkimageFails", {"mkimage", "top", "-s", "SIG"}, true, 1, {}}),
    [](const ::testing::TestParamInfo<ToolCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The figures of qbuild's report follow from the options KELT wrote: each
// row changes one thing against the base profile and says which way the
// frequency and the CLBs used must move.
struct FigureCase {
  // The option strings are pasted straight after their keyword, so a non-empty one must begin with
  // a blank: " -F" gives "Options QDLMAP -F". An empty string leaves the keyword alone on its
  // line.
  const char* name;
  std::string htr;    // HTR.PRO
  std::string kmods;  // the Options KMODS line's options
  std::string qdlmap; // the Options QDLMAP line's options
  int frequency;      // -1 lower, 0 same, 1 higher than the base
  int clbs;
};

void PrintTo(const FigureCase& c, std::ostream* os) {
  *os << c.name;
}

// Both figures stay 0 when the report lacks either label, so a caller gets defined values along
// with the recorded failure.
struct Figures {
  double frequency = 0;
  int clbs = 0;
};

// Writes the two profile files into a new directory, runs qbuild there and reads the two figures
// back out of top.OUT. With a directory of its own, a call cannot pick up the profile or report of
// another.
Figures RunQbuild(const std::string& htr, const std::string& kmods,
                  const std::string& qdlmap) {
  test::TempDir dir;
  dir.Write("HTR.PRO", htr);
  dir.Write("zpf.pro", "Family QF1400\r\nOptions KMODS" + kmods +
                           "\r\nOptions QDLMAP" + qdlmap + "\r\n");
  int status = 0;
  test::RunShell("cd " + test::ShellQuote(dir.Path()) + " && " +
                     test::ShellQuote(test::StandinBinDir() + "/qbuild") +
                     " -p Q1408PQ160-5 top top.bit",
                 &status);
  const std::string report = dir.Read("top.OUT");
  Figures f;
  const std::size_t mhz = report.find("Maximum frequency: ");
  const std::size_t clbs = report.find("CLBs used: ");
  // This function returns a value, so ASSERT, which returns nothing, cannot be used. The EXPECTs
  // record a missing label and print the report, and the if below then keeps npos out of the
  // substr calls.
  EXPECT_NE(mhz, std::string::npos) << report;
  EXPECT_NE(clbs, std::string::npos) << report;
  if (mhz != std::string::npos && clbs != std::string::npos) {
    // The offsets are the lengths of the labels: "Maximum frequency: " has 19 characters and "CLBs
    // used: " has 11. They must change along with the labels. The conversions stop at the first
    // character that is not part of the number, so text after the figure does no harm.
    f.frequency = std::stod(report.substr(mhz + 19));
    f.clbs = std::stoi(report.substr(clbs + 11));
  }
  return f;
}

int Direction(double value, double base) {
  // Gives 1 for above the base, -1 for below and 0 for exactly equal. There is no tolerance, so a
  // row expecting 0 needs the very same figure from both runs.
  return value > base ? 1 : value < base ? -1 : 0;
}

const char* const kBaseHtr = " placer_effort=2 router_effort=2\r\n";

class QbuildFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(QbuildFigures, FollowTheOptions) {
  const FigureCase& c = GetParam();
  const Figures base = RunQbuild(kBaseHtr, " reg_rlocs=false", "");
  const Figures changed = RunQbuild(c.htr, c.kmods, c.qdlmap);
  EXPECT_EQ(Direction(changed.frequency, base.frequency), c.frequency)
      << changed.frequency << " against " << base.frequency;
  EXPECT_EQ(Direction(changed.clbs, base.clbs), c.clbs)
      << changed.clbs << " against " << base.clbs;
}

// The two figures are judged separately because they need not move together: merging the I/O
// raises the frequency and lowers the CLBs, and turning path timing off lowers the frequency with
// the CLBs unchanged. The first row repeats the base options to show that equal input gives equal
// figures.
INSTANTIATE_TEST_SUITE_P(
    Options, QbuildFigures,
    ::testing::Values(
        FigureCase{"SameOptionsSameFigures", kBaseHtr, " reg_rlocs=false", "",
                   0, 0},
        FigureCase{"MorePlacementFasterAndLarger",
                   " placer_effort=4 router_effort=2\r\n", " reg_rlocs=false",
                   "", 1, 1},
        FigureCase{"LessRoutingSlowerAndSmaller",
                   " placer_effort=2 router_effort=1\r\n", " reg_rlocs=false",
                   "", -1, -1},
        FigureCase{"MergeIoFasterAndSmaller", kBaseHtr,
                   " mergeio=true reg_rlocs=false", "", 1, -1},
        FigureCase{"PackedSlowerAndSmaller", kBaseHtr, " reg_rlocs=false",
                   " -F", -1, -1},
        FigureCase{"NoTimingDrivenSlower",
                   " path_timing=false placer_effort=2 router_effort=2\r\n",
                   " reg_rlocs=false", "", -1, 0}),
    [](const ::testing::TestParamInfo<FigureCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// Timing simulation refuses timing data older than the translation; the
// chain writes them in the order that passes, run after run.
TEST(ImplementationStandins, TimingDataAreNeverOlderThanTheTranslation) {
  struct Case {
    std::vector<std::string> command;
    const char* timing;
  };
  for (const Case& c :
       {Case{{"qbuild", "-p", "Q1408PQ160-5", "top", "top.bit"}, "qdlba.qdl"},
        Case{{"epfit", "-p", "QFQ1732-7PC44", "-u", "epfit.opt", "top"},
             "sptime.qdl"}}) {
    test::TempDir dir;
    std::string line = "cd " + test::ShellQuote(dir.Path()) + " && ";
    line += test::ShellQuote(test::StandinBinDir() + "/" + c.command[0]);
    for (std::size_t i = 1; i < c.command.size(); ++i)
      line += " " + test::ShellQuote(c.command[i]);
    // The second run works in the same directory and finds the first run's files there, so the
    // order must also hold when existing files are replaced.
    for (int run = 0; run < 2; ++run) {
      int status = 0;
      test::RunShell(line + " 2>/dev/null", &status);
      ASSERT_EQ(status, 0) << c.command[0];
      // Equal stamps are accepted, since two files written in quick succession may get the same
      // time and the timing run proceeds on equal stamps.
      EXPECT_GE(std::filesystem::last_write_time(dir / c.timing),
                std::filesystem::last_write_time(dir / "top.QZB"))
          << c.command[0];
    }
  }
}

// The stamp switch: two runs of a make tool on the same inputs write the
// same bytes without it; with it, the main output (and only it) differs,
// after the text a plain run writes.
struct StampCase {
  const char* name;
  std::vector<std::string> command;
  const char* stamp;               // "" for none
  const char* mainOutput;          // the file the stamp goes into
  std::vector<const char*> others; // files a stamp leaves alone
};

void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.name;
}

class ImplementationStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(ImplementationStamps, DifferOnlyInTheMainOutput) {
  const StampCase& c = GetParam();
  // Each map takes a file name to its contents, one map for each stamped run, so the runs can be
  // compared file by file or as a whole.
  std::map<std::string, std::string> first;
  std::map<std::string, std::string> second;
  std::string plain;
  // Both passes give the same command in a directory of their own, so a difference between the
  // maps comes from the tool and not from leftovers.
  for (auto* files : {&first, &second}) {
    test::TempDir dir;
    std::string line = "cd " + test::ShellQuote(dir.Path()) + " && ";
    // For an empty stamp the variable is left off the command altogether, rather than set to
    // nothing.
    if (*c.stamp != '\0')
      line += "KELT_STANDIN_STAMP=" + std::string(c.stamp) + " ";
    line += test::ShellQuote(test::StandinBinDir() + "/" + c.command[0]);
    for (std::size_t i = 1; i < c.command.size(); ++i)
      line += " " + test::ShellQuote(c.command[i]);
    int status = 0;
    test::RunShell(line + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << line;
    (*files)[c.mainOutput] = dir.Read(c.mainOutput);
    for (const char* other : c.others)
      (*files)[other] = dir.Read(other);
    // What an unstamped run writes, to see the stamp comes after it.
    test::TempDir bare;
    // This second command repeats the tool and arguments without the variable, in its own
    // directory. Its main output is the text that the stamped one must begin with.
    std::string unstamped =
        "cd " + test::ShellQuote(bare.Path()) + " && " +
        test::ShellQuote(test::StandinBinDir() + "/" + c.command[0]);
    for (std::size_t i = 1; i < c.command.size(); ++i)
      unstamped += " " + test::ShellQuote(c.command[i]);
    test::RunShell(unstamped + " 2>/dev/null", &status);
    plain = bare.Read(c.mainOutput);
  }
  // Two empty outputs would compare equal and let the plain rows pass without proving anything.
  ASSERT_FALSE(first[c.mainOutput].empty());
  // Without a stamp the whole maps must agree, main output and other files alike. The checks after
  // this block expect a difference and would fail here.
  if (*c.stamp == '\0') {
    EXPECT_EQ(first, second);
    return;
  }
  // With "time" the two runs may follow each other closely, so the stamp has to be fine enough to
  // tell them apart.
  EXPECT_NE(first[c.mainOutput], second[c.mainOutput]);
  // The stamped output must start with the plain bytes and, by the next check, be longer than
  // them, so the stamp is added at the end and replaces nothing.
  EXPECT_EQ(first[c.mainOutput].substr(0, plain.size()), plain);
  EXPECT_GT(first[c.mainOutput].size(), plain.size());
  for (const char* other : c.others)
    EXPECT_EQ(first[other], second[other]) << other;
}

// These two commands serve both the stamp and the size cases. The main output in those rows must
// fit them: top.bit is the last argument here, while kEpfit names no output and so gives top.jed.
const std::vector<std::string> kQbuild = {"qbuild", "-p", "Q1408PQ160-5", "top",
                                          "top.bit"};
const std::vector<std::string> kEpfit = {"epfit", "-p",        "QFQ1732-7PC44",
                                         "-u",    "epfit.opt", "top"};

INSTANTIATE_TEST_SUITE_P(
    Switch, ImplementationStamps,
    ::testing::Values(
        StampCase{"QbuildPlain",
                  kQbuild,
                  "",
                  "top.bit",
                  {"top.OUT", "top.QZB", "qdlba.qdl"}},
        StampCase{"QbuildTime",
                  kQbuild,
                  "time",
                  "top.bit",
                  {"top.OUT", "top.QZB", "qdlba.qdl"}},
        StampCase{"QbuildRandom",
                  kQbuild,
                  "random",
                  "top.bit",
                  {"top.OUT", "top.QZB", "qdlba.qdl"}},
        StampCase{
            "EpfitPlain", kEpfit, "", "top.jed", {"top.QZB", "sptime.qdl"}},
        StampCase{
            "EpfitTime", kEpfit, "time", "top.jed", {"top.QZB", "sptime.qdl"}},
        StampCase{"EpfitRandom",
                  kEpfit,
                  "random",
                  "top.jed",
                  {"top.QZB", "sptime.qdl"}}),
    [](const ::testing::TestParamInfo<StampCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The output size switch: the main output is that long, begins with what a
// plain run writes, and is the same bytes run after run; a size below the
// plain output's leaves it as it is.
struct SizeCase {
  const char* name;
  std::vector<std::string> command;
  const char* mainOutput;
  // Must be larger than the plain output, as the test expects the file to have exactly this size.
  std::uintmax_t bytes;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class ImplementationOutputSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImplementationOutputSize, MakesTheMainOutputThatLong) {
  const SizeCase& c = GetParam();
  // Runs the case's command in the given directory and returns its main output. A size of 0 means
  // a plain run, with the switch left off the command.
  auto run = [&](const test::TempDir& dir, std::uintmax_t bytes) {
    std::string line = "cd " + test::ShellQuote(dir.Path()) + " && ";
    if (bytes > 0)
      line += "KELT_STANDIN_OUTPUT_BYTES=" + std::to_string(bytes) + " ";
    line += test::ShellQuote(test::StandinBinDir() + "/" + c.command[0]);
    for (std::size_t i = 1; i < c.command.size(); ++i)
      line += " " + test::ShellQuote(c.command[i]);
    int status = 0;
    test::RunShell(line + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << line;
    return dir.Read(c.mainOutput);
  };
  // Four separate directories, so no run finds a file that another one has already written or
  // lengthened.
  test::TempDir plainDir, firstDir, secondDir, smallDir;
  const std::string plain = run(plainDir, 0);
  const std::string first = run(firstDir, c.bytes);
  // An empty plain output would make the prefix check below pass for any content.
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(first.size(), c.bytes);
  EXPECT_EQ(first.substr(0, plain.size()), plain);
  EXPECT_EQ(run(secondDir, c.bytes), first);
  // 3 bytes is less than the plain output holds, so the switch must neither cut the file nor add
  // to it.
  EXPECT_EQ(run(smallDir, 3), plain);
}

// The sizes are 3 << 20 = 3145728 bytes and (1 << 20) + 7 = 1048583 bytes. The second is not a
// multiple of a round block size, so a tool that filled the file in whole blocks would miss it.
INSTANTIATE_TEST_SUITE_P(
    Switch, ImplementationOutputSize,
    ::testing::Values(SizeCase{"Qbuild", kQbuild, "top.bit", 3 << 20},
                      SizeCase{"Epfit", kEpfit, "top.jed", (1 << 20) + 7}),
    [](const ::testing::TestParamInfo<SizeCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

} // namespace
} // namespace kelt
