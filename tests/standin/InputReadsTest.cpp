// The console stand-ins read their step's inputs for their own design, shown
// by effect in the demo's project: an input that cannot be read fails the
// run and is named, a file of another design or a missing optional input
// does not. A file is made unreadable by putting a directory in its place,
// which no reader gets through, root included (the CI runs as root, where
// file modes do not stop reads).
#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace kelt {
namespace {

namespace fs = std::filesystem;

struct ReadCase {
  const char* name;
  // Changes the project (its directory given) before the run.
  std::function<void(const fs::path& project)> setup;
  std::vector<std::string> command; // tool, then its arguments
  std::string settings;             // KELT_STANDIN_ assignments
  int exitCode;
  std::string named;  // the unreadable input the failure names, or empty
  std::string absent; // a file the run must not have written, or empty
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Unreadable(const fs::path& path) {
  fs::remove(path);
  fs::create_directories(path);
}

// Setups, by what they do to the project.
auto Break(std::string name) {
  return [name](const fs::path& p) { Unreadable(p / name); };
}
auto Put(std::string name, std::string text) {
  return [name, text](const fs::path& p) { Write(p / name, text); };
}
auto Both(std::function<void(const fs::path&)> first,
          std::function<void(const fs::path&)> second) {
  return [first, second](const fs::path& p) {
    first(p);
    second(p);
  };
}
void Nothing(const fs::path&) {}

const char* const kSubsheet = "SHEET 2\r\nsubsheet kmods/ADD4.1\r\nEND\r\n";
const char* const kPart = "Q1408PQ160-5";
// The demo's library sheet, from its project.
const char* const kLibrarySheet = "../../kdev/unified/kmods/ADD4.1";

class StandinInputs : public ::testing::TestWithParam<ReadCase> {
protected:
  // The demo generator's installation; its project is the working directory.
  void SetUp() override {
    std::string error;
    m_environment =
        test::WriteDemoInstallation(KELT_DEMO_PROGRAM, m_dir / "demo", error);
    ASSERT_FALSE(m_environment.empty()) << error;
    m_project = fs::path(m_dir / "demo") / "projects" / "demo";
  }

  // Runs the tool; its standard error, and its exit code in `code`.
  std::string Run(const ReadCase& c, const std::string& program, int& code) {
    std::string line = "cd " + test::ShellQuote(m_project.string()) + " && ";
    for (const auto& [name, value] : m_environment)
      if (name != "PATH")
        line += "export " + name + "=" + test::ShellQuote(value) + " && ";
    line += c.settings + " " + test::ShellQuote(program);
    for (std::size_t i = 1; i < c.command.size(); ++i)
      line += " " + test::ShellQuote(c.command[i]);
    int status = 0;
    const std::string errors =
        test::RunShell(line + " 2>&1 >/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status)) << line;
    code = WEXITSTATUS(status);
    return errors;
  }

  test::TempDir m_dir;
  std::vector<std::pair<std::string, std::string>> m_environment;
  fs::path m_project;
};

TEST_P(StandinInputs, ReadTheirDesignsInputs) {
  const ReadCase& c = GetParam();
  c.setup(m_project);
  int code = -1;
  const std::string errors =
      Run(c, test::StandinBinDir() + "/" + c.command[0], code);
  EXPECT_EQ(code, c.exitCode) << errors;
  const std::size_t failure = errors.find(": cannot read ");
  if (c.named.empty())
    EXPECT_EQ(failure, std::string::npos) << errors;
  else
    EXPECT_NE(errors.find(c.named, failure), std::string::npos) << errors;
  if (!c.absent.empty()) {
    EXPECT_FALSE(fs::exists(m_project / c.absent)) << c.absent;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, StandinInputs,
    ::testing::Values(
        // The netlister reads the sheets of its design, and only those.
        ReadCase{"SnlReadsTheTopSheet",
                 Break("SCH/COUNTER.1"),
                 {"snl", "COUNTER.1"},
                 "",
                 1,
                 "SCH/COUNTER.1",
                 ""},
        ReadCase{"SnlReadsTheDesignsOtherSheets",
                 Break("SCH/counter.2"),
                 {"snl", "COUNTER.1"},
                 "",
                 1,
                 "SCH/counter.2",
                 ""},
        ReadCase{"SnlLeavesOtherDesignsSheets",
                 Break("SCH/SHIFT.1"),
                 {"snl", "COUNTER.1"},
                 "",
                 0,
                 "",
                 ""},
        ReadCase{"SnlReadsASubsheetOfTheLibraries",
                 Both(Put("SCH/COUNTER.2", kSubsheet), Break(kLibrarySheet)),
                 {"snl", "COUNTER.1"},
                 "",
                 1,
                 "kdev/unified/kmods/ADD4.1",
                 ""},
        ReadCase{"SnlTakesTheProjectsSubsheetFirst",
                 Both(Both(Put("SCH/COUNTER.2", kSubsheet),
                           Put("SCH/kmods/ADD4.1", "SHEET 1\r\n")),
                      Break(kLibrarySheet)),
                 {"snl", "COUNTER.1"},
                 "",
                 0,
                 "",
                 ""},
        ReadCase{
            "SnlFailsOnAnUnreadableSubsheet",
            Both(Put("SCH/COUNTER.2", kSubsheet), Break("SCH/kmods/ADD4.1")),
            {"snl", "COUNTER.1"},
            "",
            1,
            "SCH/kmods/ADD4.1",
            ""},
        ReadCase{"SnlFailsOnAMissingSubsheet",
                 Put("SCH/COUNTER.2", "subsheet NOSUCH.1\r\n"),
                 {"snl", "COUNTER.1"},
                 "",
                 1,
                 "NOSUCH.1",
                 ""},
        ReadCase{"SnlTimingReadsTheTimingData",
                 Break("qdlba.qdl"),
                 {"snl", "-d", "COUNTER.1"},
                 "",
                 1,
                 "qdlba.qdl",
                 ""},
        ReadCase{"SnlFunctionalLeavesTheTimingData",
                 Break("qdlba.qdl"),
                 {"snl", "COUNTER.1"},
                 "",
                 0,
                 "",
                 ""},
        ReadCase{"SimprepFunctionalReadsTheSheets",
                 Break("SCH/COUNTER.1"),
                 {"simprep", "-f", "vef6", "-p", kPart, "COUNTER.1"},
                 "",
                 1,
                 "SCH/COUNTER.1",
                 ""},
        ReadCase{"SimprepTimingReadsTheEpldTimingData",
                 Break("sptime.qdl"),
                 {"simprep", "-f", "VET6", "-r", "-p", kPart, "COUNTER"},
                 "",
                 1,
                 "sptime.qdl",
                 ""},
        ReadCase{"SimprepTimingReadsTheTranslation",
                 Break("COUNTER.QZB"),
                 {"simprep", "-f", "VFTFX", "-r", "-p", kPart, "COUNTER"},
                 "",
                 1,
                 "COUNTER.QZB",
                 ""},
        ReadCase{"VhdlReadsTheDesign",
                 Break("DECODER.VHD"),
                 {"vhdl", "-v", "DECODER.VHD"},
                 "",
                 1,
                 "DECODER.VHD",
                 ""},
        ReadCase{"TimingBatchReadsTheTimingData",
                 Break("qdlba.qdl"),
                 {"runTsim.bat", "COUNTER"},
                 "",
                 1,
                 "qdlba.qdl",
                 ""},
        // Synthesis reads its options and the design file.
        ReadCase{"SnthReadsTheDesignFile",
                 Break("DECODER.VHD"),
                 {"snth", "-vhdl", "decoder"},
                 "",
                 1,
                 "DECODER.VHD",
                 ""},
        ReadCase{"SnthReadsItsOptions",
                 Break("synth.ini"),
                 {"snth", "-vhdl", "decoder"},
                 "",
                 1,
                 "synth.ini",
                 ""},
        ReadCase{"SchgenReadsTheNetlist",
                 Break("wir/decoder.1"),
                 {"schgen", "decoder", "-sheet", "bl"},
                 "",
                 1,
                 "wir/decoder.1",
                 ""},
        // The make tools: option file and what it includes, profile,
        // design, guide and constraints files.
        ReadCase{"QbuildReadsItsParameters",
                 Break("HTR.PRO"),
                 {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
                 "",
                 1,
                 "HTR.PRO",
                 "COUNTER.OUT"},
        ReadCase{"QbuildReadsTheProfile",
                 Break("ZPF.PRO"),
                 {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
                 "",
                 1,
                 "ZPF.PRO",
                 "COUNTER.OUT"},
        ReadCase{"QbuildReadsTheSheets",
                 Break("SCH/COUNTER.1"),
                 {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
                 "",
                 1,
                 "SCH/COUNTER.1",
                 "COUNTER.OUT"},
        ReadCase{"QbuildReadsASynthesisedNetlist",
                 Break("wir/DECODER.1"),
                 {"qbuild", "-p", kPart, "DECODER", "DECODER.bit"},
                 "",
                 1,
                 "wir/DECODER.1",
                 "DECODER.OUT"},
        ReadCase{
            "QbuildReadsTheConstraintsFile",
            Both(Put("HTR.PRO", " cstfile=pins.cst\r\n"), Break("pins.cst")),
            {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
            "",
            1,
            "pins.cst",
            ""},
        ReadCase{
            "QbuildReadsAnIncludedFile",
            Both(Put("HTR.PRO", " placer_effort=2\r\n include=more.pro\r\n"),
                 Break("more.pro")),
            {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
            "",
            1,
            "more.pro",
            ""},
        ReadCase{"QbuildGoesOnWithoutAnIncludedFile",
                 Put("HTR.PRO", " include=more.pro\r\n"),
                 {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
                 "",
                 0,
                 "",
                 ""},
        ReadCase{"EpfitReadsItsOptions",
                 Break("EPFIT.OPT"),
                 {"epfit", "-p", kPart, "-u", "epfit.opt", "BLINK"},
                 "",
                 1,
                 "EPFIT.OPT",
                 "BLINK.jed"},
        ReadCase{"EpfitReadsAnIncludedFile",
                 Both(Put("EPFIT.OPT", "include=/nowhere/fit.opt\r\n"
                                       "include=fit.opt\r\n"),
                      Break("fit.opt")),
                 {"epfit", "-p", kPart, "-u", "epfit.opt", "BLINK"},
                 "",
                 1,
                 "fit.opt",
                 "BLINK.jed"},
        ReadCase{"TanlzReadsTheTranslation",
                 Break("BLINK.QZB"),
                 {"tanlz", "BLINK"},
                 "",
                 1,
                 "BLINK.QZB",
                 "BLINK.tim"},
        // The switches: READ requires, LOOK_FOR looks up.
        ReadCase{"ReadFailsOnAMissingFile",
                 Nothing,
                 {"qbuild", "-p", kPart, "COUNTER", "COUNTER.bit"},
                 "KELT_STANDIN_QBUILD_READ=KELT.INI:missing",
                 1,
                 "missing",
                 "COUNTER.OUT"},
        ReadCase{"ReadTakesInstalledFiles",
                 Nothing,
                 {"snl", "COUNTER.1"},
                 "KELT_STANDIN_READ=\"$KDEV/unified/kmods/ADD4.1\"",
                 0,
                 "",
                 ""},
        ReadCase{"ReadServesEveryConsoleTool",
                 Nothing,
                 {"quvex"},
                 "KELT_STANDIN_READ=missing",
                 1,
                 "missing",
                 ""},
        ReadCase{"LookForGoesOnWithoutTheFile",
                 Nothing,
                 {"epfit", "-p", kPart, "-u", "epfit.opt", "BLINK"},
                 "KELT_STANDIN_LOOK_FOR=missing",
                 0,
                 "",
                 ""},
        ReadCase{"LookForReadsAFileThatIsThere",
                 Break("extra.dat"),
                 {"snl", "COUNTER.1"},
                 "KELT_STANDIN_LOOK_FOR=extra.dat",
                 1,
                 "extra.dat",
                 ""}),
    [](const ::testing::TestParamInfo<ReadCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The static build is the same tools without the loader: a test can put it
// in place of one tool and see only that tool's own file accesses.
TEST_F(StandinInputs, StaticBuildIsTheSameToolWithoutALoader) {
#ifndef KELT_STANDIN_STATIC
  GTEST_SKIP() << "sanitizer builds link no static stand-in";
#endif
  const std::string program = test::StandinBinDir() + "/kelt-standin-static";
  std::ifstream in(program, std::ios::binary);
  Elf64_Ehdr header{};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(&header), sizeof header));
  bool interpreter = false;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    in.seekg(
        static_cast<std::streamoff>(header.e_phoff + i * sizeof(Elf64_Phdr)));
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(&segment), sizeof segment));
    interpreter = interpreter || segment.p_type == PT_INTERP;
  }
  EXPECT_FALSE(interpreter) << program << " needs a loader";

  Unreadable(m_project / "SCH/COUNTER.1");
  int code = -1;
  const ReadCase c{
      "", Nothing, {"snl", "COUNTER.1"}, "KELT_STANDIN_TOOL=snl", 1, "", ""};
  const std::string errors = Run(c, program, code);
  EXPECT_EQ(code, 1) << errors;
  EXPECT_NE(errors.find("snl: cannot read SCH/COUNTER.1"), std::string::npos)
      << errors;
}

} // namespace
} // namespace kelt
