// How the observer runs the tool as a process: it ends as the tool ended,
// passes signals on, leaves no process behind however the run ends, and
// falls back to an untraced run where tracing is not possible.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ObserverRun.h"
#include "observe/Paths.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace kelt::test {
namespace {

class ObservedProcess : public testing::Test {
protected:
  ObservedProcess()
      : m_dir(std::filesystem::canonical(m_temp.Path()).string()),
        m_tool(ToolProgram(false)), m_toolName(observe::BaseName(m_tool)) {
    m_temp.Write("in.txt", "input\n");
  }
  // A test that failed half-way leaves no observer running.
  ~ObservedProcess() override {
    for (pid_t pid : m_started)
      if (ProcessState(pid) != 0 && !IsDead(pid))
        kill(-pid, SIGKILL);
  }

  pid_t Start(std::vector<std::string> words,
              std::vector<std::string> environment = {}) {
    words.insert(words.begin(), m_tool);
    const pid_t pid = StartObserver(
        {words, List(), m_dir, std::move(environment), m_dir + "/stderr"});
    m_started.push_back(pid);
    return pid;
  }
  std::string List() const { return m_dir + "/list.txt"; }
  std::string File(const std::string& name) const { return m_dir + "/" + name; }

  // The list as "R prog path" lines; empty (and a failure) when none was
  // written.
  std::vector<std::string> Lines() const {
    const auto list = ReadAccessList(List());
    EXPECT_TRUE(list.has_value()) << "no access list written";
    return list ? AccessLines(*list) : std::vector<std::string>{};
  }
  bool Holds(const std::string& line) const {
    const std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<pid_t> WaitForPids(const std::string& file, std::size_t count) {
    EXPECT_TRUE(WaitUntil([&] { return PidsIn(file).size() >= count; },
                          kWaitTimeout, file))
        << "the tool did not write " << count << " pids to " << file;
    return PidsIn(file);
  }

  // Every pid gone or a zombie, and none of them left stopped on the way.
  void ExpectAllGone(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) {
      EXPECT_NE(ProcessState(pid), 't') << pid << " left traced and stopped";
      EXPECT_TRUE(WaitUntil([pid] { return IsDead(pid); }))
          << pid << " still there in state " << ProcessState(pid);
    }
  }

  TempDir m_temp;
  std::string m_dir;
  std::string m_tool;
  std::string m_toolName;
  std::vector<pid_t> m_started;
};

struct EndRow {
  const char* name;
  std::vector<std::string> words;
  int exitStatus; // -1: killed
  int signal;
};

std::ostream& operator<<(std::ostream& out, const EndRow& row) {
  return out << row.name;
}

class ObservedEnd : public ObservedProcess,
                    public testing::WithParamInterface<EndRow> {};

// The observer ends as the tool did, and has written the list first. A
// tool's own SIGTERM ends it: the observer's ignoring is not handed down.
TEST_P(ObservedEnd, EndsAsTheToolEnded) {
  const EndRow& row = GetParam();
  std::vector<std::string> words{"read", File("in.txt")};
  words.insert(words.end(), row.words.begin(), row.words.end());
  const int status = WaitObserver(Start(words));
  if (row.signal == 0) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), row.exitStatus);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), row.signal);
  }
  EXPECT_TRUE(Holds("R " + m_toolName + " " + File("in.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ObservedEnd,
    testing::Values(EndRow{"Success", {}, 0, 0},
                    EndRow{"ExitStatus3", {"exit", "3"}, 3, 0},
                    EndRow{"ExitStatus255", {"exit", "255"}, 255, 0},
                    EndRow{"KilledBySigusr1", {"raise", "10"}, -1, SIGUSR1},
                    EndRow{"OwnSigterm", {"raise", "15"}, -1, SIGTERM},
                    EndRow{"OwnSigint", {"raise", "2"}, -1, SIGINT},
                    EndRow{"SigkillOfItself", {"raise", "9"}, -1, SIGKILL},
                    EndRow{"UnderscoreExit", {"_exit", "6"}, 6, 0},
                    EndRow{"ChildsStatusIsNotTheTools",
                           {"child", "{", "exit", "9", "}", "exit", "4"},
                           4,
                           0}),
    [](const testing::TestParamInfo<EndRow>& row) {
      return std::string(row.param.name);
    });

TEST_F(ObservedProcess, ToolKilledMidRunLeavesNothingBehind) {
  const pid_t observer =
      Start({"bg", "{", "pid", File("grandchild.pid"), "ready", "block", "}",
             "pid", File("tool.pid"), "block"});
  const pid_t tool = WaitForPids(File("tool.pid"), 1).at(0);
  const pid_t grandchild = WaitForPids(File("grandchild.pid"), 1).at(0);
  kill(tool, SIGKILL);
  const int status = WaitObserver(observer);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  ExpectAllGone({tool, grandchild});
  EXPECT_TRUE(Holds("W " + m_toolName + " " + File("grandchild.pid")));
}

// The same with a static grandchild of the dynamic tool, which is traced
// at its calls while the tool is not: killed, or with its observer killed.
TEST_F(ObservedProcess, StaticGrandchildLeftNeitherRunningNorStopped) {
  for (const bool killObserver : {false, true}) {
    const std::string tag = killObserver ? "-observer" : "-tool";
    const pid_t observer =
        Start({"bg", "{", "ready", "exec", ToolProgram(true), "read",
               File("in.txt"), "pid", File("grandchild" + tag), "block", "}",
               "pid", File("tool" + tag), "block"});
    const pid_t tool = WaitForPids(File("tool" + tag), 1).at(0);
    const pid_t grandchild = WaitForPids(File("grandchild" + tag), 1).at(0);
    kill(killObserver ? observer : tool, SIGKILL);
    const int status = WaitObserver(observer);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ExpectAllGone({tool, grandchild});
    if (!killObserver) {
      // What the traced grandchild did before it was ended is listed with
      // what the tool did.
      const std::string staticName(observe::BaseName(ToolProgram(true)));
      EXPECT_TRUE(Holds("R " + staticName + " " + File("in.txt")));
      EXPECT_TRUE(Holds("W " + m_toolName + " " + File("tool" + tag)));
    }
  }
}

TEST_F(ObservedProcess, ObserverKilledMidRunLeavesNothingBehind) {
  const pid_t observer =
      Start({"bg", "{", "pid", File("grandchild.pid"), "ready", "spin", "}",
             "pid", File("tool.pid"), "block"});
  const pid_t tool = WaitForPids(File("tool.pid"), 1).at(0);
  const pid_t grandchild = WaitForPids(File("grandchild.pid"), 1).at(0);
  kill(observer, SIGKILL);
  const int status = WaitObserver(observer);
  ASSERT_TRUE(WIFSIGNALED(status));
  ExpectAllGone({tool, grandchild});
}

// What the tool leaves running when it ends is traced: it cannot be set
// free, so it ends with the observer.
TEST_F(ObservedProcess, DescendantsLeftWhenTheToolEndsAreEnded) {
  const pid_t observer =
      Start({"bg", "{", "pid", File("grandchild.pid"), "ready", "block", "}",
             "pid", File("tool.pid")});
  const pid_t tool = WaitForPids(File("tool.pid"), 1).at(0);
  const pid_t grandchild = WaitForPids(File("grandchild.pid"), 1).at(0);
  EXPECT_EQ(WaitObserver(observer), 0);
  ExpectAllGone({tool, grandchild});
}

// SIGTERM to the whole session: the observer stays, the tool decides (it
// ends with status 7), and the observer writes the list and ends as it.
TEST_F(ObservedProcess, SessionSigtermGoesToTheTool) {
  const pid_t observer = Start({"onsig", "15", "7", "read", File("in.txt"),
                                "pid", File("tool.pid"), "block"});
  WaitForPids(File("tool.pid"), 1);
  kill(-observer, SIGTERM);
  const int status = WaitObserver(observer);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(Holds("R " + m_toolName + " " + File("in.txt")));
}

// A stopped tool stays stopped while traced, and SIGCONT lets it go on.
TEST_F(ObservedProcess, StopAndContinueStillWork) {
  const pid_t observer = Start({"pid", File("tool.pid"), "stop", "write",
                                File("after-stop"), "exit", "3"});
  const pid_t tool = WaitForPids(File("tool.pid"), 1).at(0);
  // Stopped and the observer back at its wait: on two looks in a row, so
  // not the moment between the stop and the observer waking up for it.
  int looks = 0;
  EXPECT_TRUE(WaitUntil([&] {
    const bool settled =
        ProcessState(tool) == 't' && ProcessState(observer) == 'S';
    looks = settled ? looks + 1 : 0;
    return looks >= 2;
  }));
  EXPECT_FALSE(std::filesystem::exists(File("after-stop")));
  EXPECT_EQ(ProcessState(tool), 't');
  kill(tool, SIGCONT);
  const int status = WaitObserver(observer);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(std::filesystem::exists(File("after-stop")));
}

struct MissingRow {
  const char* name;
  std::string program; // $D: the fixture directory
  std::string message;
  std::string line; // in the list, with $D
};

std::ostream& operator<<(std::ostream& out, const MissingRow& row) {
  return out << row.name;
}

class ObservedMissingProgram : public ObservedProcess,
                               public testing::WithParamInterface<MissingRow> {
};

// As a shell does: 127 and the reason; the list has what was looked up.
TEST_P(ObservedMissingProgram, Exits127) {
  std::string program = GetParam().program;
  if (program.starts_with("$D"))
    program.replace(0, 2, m_dir);
  const pid_t observer =
      StartObserver({{program}, List(), m_dir, {}, m_dir + "/stderr"});
  const int status = WaitObserver(observer);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 127);
  EXPECT_EQ(ReadBytes(File("stderr")),
            "kelt-observe: " + program + ": " + GetParam().message + "\n");
  const auto list = ReadAccessList(List());
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->observed);
  std::string line = GetParam().line;
  if (line.find("$D") != std::string::npos)
    line.replace(line.find("$D"), 2, m_dir);
  const std::vector<std::string> lines = AccessLines(*list);
  EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
      << line << " not in\n"
      << ReadBytes(List());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ObservedMissingProgram,
    testing::Values(MissingRow{"NoSuchFile", "$D/no-such-tool",
                               "No such file or directory",
                               "A kelt-observe $D/no-such-tool"},
                    MissingRow{"NotExecutable", "$D/in.txt",
                               "Permission denied", "X in.txt $D/in.txt"},
                    MissingRow{"NotOnPath", "no-such-tool-on-path",
                               "No such file or directory",
                               "A kelt-observe /usr/bin/no-such-tool-on-path"}),
    [](const testing::TestParamInfo<MissingRow>& row) {
      return std::string(row.param.name);
    });

// Where tracing is refused the tool runs all the same, untraced, and the
// list says only why it could not be observed.
TEST_F(ObservedProcess, UntracedWhereTracingIsRefused) {
  const int status = WaitObserver(
      Start({"read", File("in.txt"), "write", File("made.txt"), "exit", "4"},
            {"KELT_OBSERVE_REFUSE=1"}));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_TRUE(std::filesystem::exists(File("made.txt")));
  const auto list = ReadAccessList(List());
  ASSERT_TRUE(list.has_value());
  EXPECT_FALSE(list->observed);
  EXPECT_NE(list->why.find("ptrace"), std::string::npos) << list->why;
  EXPECT_TRUE(list->accesses.empty());
}

TEST_F(ObservedProcess, UntracedSignalEndStillPassedOn) {
  const int status =
      WaitObserver(Start({"raise", "10"}, {"KELT_OBSERVE_REFUSE=1"}));
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
  const auto list = ReadAccessList(List());
  ASSERT_TRUE(list.has_value());
  EXPECT_FALSE(list->observed);
}

TEST(ObserverUsage, WithoutAProgramSaysHow) {
  TempDir temp;
  const pid_t observer =
      StartObserver({{}, temp / "list", temp.Path(), {}, temp / "stderr"});
  const int status = WaitObserver(observer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(ReadBytes(temp / "stderr").find("usage: kelt-observe"),
            std::string::npos);
}

} // namespace
} // namespace kelt::test
