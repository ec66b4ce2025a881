// The result cache end to end: the real program brings the demo up to date
// in one checkout, keeping the products on a real nginx (its WebDAV module
// on loopback, tests/support/nginx-cache.sh), and a second checkout of the
// same project at another path restores them from there: no make tool
// starts. The local store of the test's own is emptied between the two, so
// the second checkout can only have them from the server. Its plan says so
// beforehand, and its command line, run record (History's rows) and the
// statement beside the products say so afterwards.
#include "HeadlessFixture.h"

#include "provenance/StatementFile.h"
#include "record/RunRecord.h"
#include "tests/support/Environment.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kelt::test {
namespace {

namespace fs = std::filesystem;

class ResultCacheE2E : public HeadlessE2E {
protected:
  void SetUp() override {
    HeadlessE2E::SetUp();
    if (HasFatalFailure())
      return;
    server = dir.MakeDir("nginx");
    int status = 0;
    const std::string said =
        RunShell("sh " + ShellQuote(KELT_NGINX_CACHE) + " start " +
                     ShellQuote(server) + " 2>&1",
                 &status);
    const std::size_t at = said.rfind("URL=");
    ASSERT_TRUE(status == 0 && at != std::string::npos) << said;
    url = said.substr(at + 4);
    url = url.substr(0, url.find('\n')) + "basic/";
    started = true;
    SetEnvironment("KELT_CACHE", url.c_str());
  }
  void TearDown() override {
    HeadlessE2E::TearDown();
    UnsetEnvironment("KELT_CACHE");
    if (started)
      RunShell("sh " + ShellQuote(KELT_NGINX_CACHE) + " stop " +
               ShellQuote(server) + " 2>&1");
  }

  std::set<std::string> MakeToolsSince(std::size_t from) {
    std::set<std::string> ran;
    const std::vector<StandinRun> runs = standins->Runs();
    for (std::size_t i = from; i < runs.size(); ++i)
      for (const char* tool : {"snl", "qbuild", "epfit", "runTsim.bat"})
        if (runs[i].tool == tool)
          ran.insert(tool);
    return ran;
  }

  std::string server;
  std::string url;
  bool started = false;
};

int EntriesIn(const fs::path& directory) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(directory, ec);
       it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

TEST_F(ResultCacheE2E, ASecondCheckoutRestoresTheImplementationFromTheServer) {
  // The team cache is written by this producer only.
  {
    std::ofstream ini(project + "/KELT.INI", std::ios::binary | std::ios::app);
    ini << "[cache]\r\nWritable=1\r\nTokenFile=" << server
        << "/basic-credentials\r\n";
  }
  const std::string second = (dir / "elsewhere/checkout/demo");
  fs::create_directories(fs::path(second).parent_path());
  fs::copy(project, second, fs::copy_options::recursive);

  Finished first = Run({"--update"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(MakeToolsSince(0).count("qbuild")) << first.err;
  EXPECT_GT(EntriesIn(fs::path(server) / "www/basic/ac"), 0) << first.err;

  const char* local = std::getenv("XDG_CACHE_HOME");
  ASSERT_NE(local, nullptr);
  fs::remove_all(fs::path(local) / "kelt");

  // The plan names the restore after the step's own reason, restoring
  // nothing yet.
  Finished plan = Run({"--update", "--dry-run", "--project", second});
  EXPECT_EQ(plan.status, 1) << plan.err;
  std::string implementLine;
  {
    std::istringstream lines(plan.err);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("kelt: implement: ", 0) == 0)
        implementLine = line;
  }
  EXPECT_EQ(implementLine.rfind("kelt: implement: out of date: ", 0), 0u)
      << plan.err;
  EXPECT_NE(implementLine.find("; will be restored from the team cache (made "),
            std::string::npos)
      << plan.err;
  EXPECT_FALSE(fs::exists(second + "/COUNTER.bit"));

  const std::size_t before = standins->Runs().size();
  Finished restored = Run({"--update", "--project", second});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(restored.err.find("kelt: implement: restored from the team cache "
                              "(made "),
            std::string::npos)
      << restored.err;
  EXPECT_EQ(MakeToolsSince(before), std::set<std::string>{}) << restored.err;
  for (const char* product : {"COUNTER.bit", "COUNTER.QZB"})
    EXPECT_EQ(ReadAll(second + "/" + product), ReadAll(project + "/" + product))
        << product;
  {
    // The record's row of the restore, as History lists it, with the
    // producer's log put back.
    flow::RunRecord record;
    ASSERT_TRUE(record.Open(second + "/" + flow::kRunRecordFileName))
        << record.Error();
    const std::vector<flow::RunRow> runs =
        record.Runs(ChartStep::Implementation, "ok", 10);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(runs[0].restored.has_value());
    EXPECT_EQ(runs[0].restored->store, "team");
    EXPECT_EQ(flow::RunCommandText(runs[0]).rfind(
                  "restored from the team cache (made ", 0),
              0u);
    EXPECT_NE(
        restored.err.find("kelt: implement: " + flow::RunCommandText(runs[0])),
        std::string::npos)
        << restored.err;
    ASSERT_FALSE(runs[0].log.empty());
    EXPECT_EQ(runs[0].log.rfind(second + "/", 0), 0u) << runs[0].log;
    const std::string producerLog = project + runs[0].log.substr(second.size());
    EXPECT_EQ(ReadAll(runs[0].log), ReadAll(producerLog)) << runs[0].log;
    // The products' statement names the cache record they came from.
    const provenance::LoadResult loaded =
        provenance::LoadStatement(second + "/COUNTER.bit");
    ASSERT_TRUE(loaded.statement) << loaded.problem;
    ASSERT_TRUE(loaded.statement->view.restored.has_value());
    EXPECT_EQ(loaded.statement->view.restored->store, "team");
    EXPECT_EQ(loaded.statement->view.restored->key, runs[0].restored->key);
  }
  // Up to date by content afterwards, and --no-cache runs the step for real.
  Finished dry = Run({"--update", "--dry-run", "--project", second});
  EXPECT_EQ(dry.status, 0) << dry.err;
  fs::remove(second + "/COUNTER.bit");
  const std::size_t again = standins->Runs().size();
  Finished real = Run({"--update", "--no-cache", "--project", second});
  EXPECT_EQ(real.status, 0) << real.err;
  EXPECT_TRUE(MakeToolsSince(again).count("qbuild")) << real.err;
}

} // namespace
} // namespace kelt::test
