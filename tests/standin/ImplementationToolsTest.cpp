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

namespace kelt {
namespace {

struct ToolCase {
  const char* name;
  std::vector<std::string> command; // tool, then its arguments
  bool fail;
  int exitCode;
  // Must be listed in byte order, because the test compares it with a sorted listing: capitals
  // come first, so top.OUT and top.QZB precede top.bit.
  std::vector<std::string> written; // files in the working directory
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages.
void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

class ImplementationStandins : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ImplementationStandins, WriteTheirOutputs) {
  const ToolCase& c = GetParam();
  test::TempDir dir;
  std::string line = "cd " + test::ShellQuote(dir.Path()) + " && ";
  // The assignment stands after the && and directly before the tool, so it reaches that one
  // process and not the test's own environment.
  if (c.fail)
    line += "KELT_STANDIN_FAIL=1 ";
  line += test::ShellQuote(test::StandinBinDir() + "/" + c.command[0]);
  for (std::size_t i = 1; i < c.command.size(); ++i)
    line += " " + test::ShellQuote(c.command[i]);
  int status = 0;
  test::RunShell(line + " 2>/dev/null", &status);
  // The status is a wait status, not an exit code; WEXITSTATUS has a meaning only after WIFEXITED
  // holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    files.push_back(entry.path().filename().string());
  // A directory iterator gives entries in no particular order.
  std::sort(files.begin(), files.end());
  // Comparing whole lists makes an unexpected extra file fail the test as well as a missing one.
  EXPECT_EQ(files, c.written);
}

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
      // Test names must be unique and made of letters and digits, which the rows' names have to
      // respect.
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
    // The second run starts with the first run's files already in place, so the order must also
    // hold when they are overwritten.
    for (int run = 0; run < 2; ++run) {
      int status = 0;
      test::RunShell(line + " 2>/dev/null", &status);
      ASSERT_EQ(status, 0) << c.command[0];
      // Equal times pass, since two quick writes can get the same timestamp.
      EXPECT_GE(std::filesystem::last_write_time(dir / c.timing),
                std::filesystem::last_write_time(dir / "top.QZB"))
          << c.command[0];
    }
  }
}

} // namespace
} // namespace kelt
