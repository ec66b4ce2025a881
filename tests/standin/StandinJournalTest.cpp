// The stand-in journal: any byte survives a record, the reader keeps runs
// apart, and a record still being written is not read half. Whether a tool
// still runs is read from /proc without failing when it ends meanwhile.
#include "tests/support/StandinJournal.h"
#include "standin/JournalFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelt {
namespace {

TEST(StandinJournalFormat, FieldsSurviveEscaping) {
  const std::vector<std::string> fields = {
      "plain",          "tab\there", "line\nfeed", "cr\r",
      "back\\slash\\t", "",          "\xe9\xff"};
  const std::string line = standin::JoinRecord(fields);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(standin::SplitRecord(line.substr(0, line.size() - 1)), fields);
}

TEST(StandinJournalReader, KeepsRunsApartAndSkipsAnUnfinishedRecord) {
  test::TempDir dir;
  auto record = [](std::vector<std::string> fields) {
    return standin::JoinRecord(fields);
  };
  const std::string journal =
      record({"10", "start", "simora", "1", "/p q", "-a", "b c"}) +
      record({"11", "start", "snl", "2", "/p"}) +
      record({"10", "ready", "simora", "3"}) +
      record({"10", "key", "simora", "4", "{ENTER}"}) +
      record({"11", "end", "snl", "5", "1"}) +
      record({"10", "key", "simora", "6", "x"}) +
      record({"10", "closed", "simora", "7"}) +
      record({"10", "end", "simora", "8", "0"}) +
      // The same pid again later: a new run.
      record({"10", "start", "scriba", "9", "/p"}) +
      "10\tkey\tscriba\t10\tunfinished";
  const auto runs = test::ReadStandinJournal(dir.Write("j.txt", journal));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].tool, "simora");
  EXPECT_EQ(runs[0].cwd, "/p q");
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-a", "b c"}));
  EXPECT_EQ(runs[0].KeyText(), "{ENTER}x");
  EXPECT_TRUE(runs[0].ready && runs[0].closed && runs[0].ended);
  EXPECT_EQ(runs[0].endNs, 8);
  EXPECT_EQ(runs[1].exitCode, 1);
  EXPECT_TRUE(runs[1].args.empty());
  EXPECT_EQ(runs[2].tool, "scriba");
  EXPECT_TRUE(runs[2].keys.empty());
  EXPECT_FALSE(runs[2].ended);
  EXPECT_TRUE(test::ReadStandinJournal(dir / "absent.txt").empty());
}

// A child process in the state a row names; the test ends it.
enum class ChildState { Running, Zombie, Reaped, EndedWhileRead };

struct ProcessRow {
  const char* name;
  ChildState state;
  bool runs;
};
void PrintTo(const ProcessRow& row, std::ostream* os) {
  *os << row.name;
}

class ProcessRunsTest : public ::testing::TestWithParam<ProcessRow> {};

TEST_P(ProcessRunsTest, AnswersWithoutThrowing) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string stat = "/proc/" + std::to_string(child) + "/stat";
  const int opened = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  const ChildState state = GetParam().state;
  if (state != ChildState::Running) {
    ::kill(child, SIGKILL);
    // A zombie is waited for without reaping it.
    siginfo_t info{};
    ASSERT_EQ(
        ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  }
  if (state == ChildState::Reaped || state == ChildState::EndedWhileRead) {
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  }
  if (state == ChildState::EndedWhileRead) {
    // The stat was opened while the process lived and is read after it
    // has gone: the read fails with "No such process".
    EXPECT_FALSE(test::ReadOpenFile(opened).has_value());
  }
  ::close(opened);
  EXPECT_EQ(test::ProcessRuns(child), GetParam().runs);
  if (state == ChildState::Running) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  } else if (state == ChildState::Zombie) {
    ::waitpid(child, nullptr, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Processes, ProcessRunsTest,
    ::testing::Values(ProcessRow{"Running", ChildState::Running, true},
                      ProcessRow{"Zombie", ChildState::Zombie, false},
                      ProcessRow{"Reaped", ChildState::Reaped, false},
                      ProcessRow{"EndedAfterItsStatWasOpened",
                                 ChildState::EndedWhileRead, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ReadOpenFile, ReadsAWholeFile) {
  test::TempDir dir;
  const std::string text(10000, 'x');
  const int fd = ::open(dir.Write("f", text).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(test::ReadOpenFile(fd), text);
  ::close(fd);
}

} // namespace
} // namespace kelt
