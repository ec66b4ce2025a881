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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A server cannot list its records: the uploads keep a small index of the
// step's recent keys there, and --cache-explain compares with those. A
// second checkout whose sheet differs, with an empty local store, is told
// which input differs from the key on the server.
TEST_F(ResultCacheE2E, ExplainComparesWithTheKeysOnTheServer) {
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
  const char* local = std::getenv("XDG_CACHE_HOME");
  ASSERT_NE(local, nullptr);
  fs::remove_all(fs::path(local) / "kelt");

  Finished same = Run({"--cache-explain", "implement", "--project", second});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("implement: stored in the team cache (made "),
            std::string::npos)
      << same.out << same.err;

  std::string sheet;
  for (const auto& entry : fs::directory_iterator(second + "/SCH"))
    if (sheet.empty() || entry.path().string() < sheet)
      sheet = entry.path().string();
  ASSERT_FALSE(sheet.empty());
  {
    std::ofstream out(sheet, std::ios::binary | std::ios::app);
    out << "wire changed\r\n";
  }
  Finished differs = Run({"--cache-explain", "implement", "--project", second});
  EXPECT_EQ(differs.status, 0) << differs.err;
  EXPECT_NE(differs.out.find("in the team cache) differs in the input SCH/" +
                             fs::path(sheet).filename().string()),
            std::string::npos)
      << differs.out << differs.err;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++n;
  return n;
}

// Writing is on, but the producer has no credentials: nginx refuses every
// PUT with 401. Every step of the update still ends well, and the refusal
// is said once for the whole run, not once per step or blob.
TEST_F(ResultCacheE2E, ARefusedUploadIsSaidOnceAndFailsNoStep) {
  {
    std::ofstream ini(project + "/KELT.INI", std::ios::binary | std::ios::app);
    ini << "[cache]\r\nWritable=1\r\n";
  }
  Finished run = Run({"--update"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(MakeToolsSince(0).count("qbuild")) << run.err;
  EXPECT_EQ(Count(run.err, "refused a write (401"), 1u) << run.err;
  EXPECT_EQ(EntriesIn(fs::path(server) / "www/basic/ac"), 0) << run.err;
  EXPECT_TRUE(fs::exists(project + "/COUNTER.bit")) << run.err;
}

// A team cache that takes the connection and never answers: the steps run
// and end well, the program ends, and the run says the server could not be
// used.
TEST_F(ResultCacheE2E, AServerThatNeverAnswersFailsNoStep) {
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(
      ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  ASSERT_EQ(::listen(silent, 64), 0);
  const std::string silentUrl =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  SetEnvironment("KELT_CACHE", silentUrl.c_str());
  {
    std::ofstream ini(project + "/KELT.INI", std::ios::binary | std::ios::app);
    ini << "[cache]\r\nWritable=1\r\nTimeout=300ms\r\n";
  }
  Finished run = Run({"--update"});
  ::close(silent);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(MakeToolsSince(0).count("qbuild")) << run.err;
  EXPECT_TRUE(fs::exists(project + "/COUNTER.bit")) << run.err;
  EXPECT_NE(run.err.find("cannot be reached"), std::string::npos) << run.err;
}

} // namespace
} // namespace kelt::test
