// What the observer records of a tool's file calls, for the dynamic build
// of the same test tool (seen by the preload library, and traced at its
// calls with the library turned off) and the static build (traced): each
// row runs the tool on a small fixture directory and names lines the list
// must and must not hold. In the rows, $D is the fixture directory, $T the
// tool's name and $P its path, $U and $Q those of the other build.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "ObserverRun.h"
#include "observe/Paths.h"
#include "tests/support/TempDir.h"

namespace kelt::test {
namespace {

struct AccessRow {
  const char* name;
  std::vector<std::string> words;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

std::ostream& operator<<(std::ostream& out, const AccessRow& row) {
  return out << row.name;
}

const AccessRow kRows[] = {
    {"ReadOfAFile",
     {"read", "$D/in.txt"},
     {"R $T $D/in.txt"},
     {"W $T $D/in.txt"}},
    {"WriteCreates",
     {"write", "$D/out.txt"},
     {"W $T $D/out.txt"},
     {"R $T $D/out.txt", "A $T $D/out.txt"}},
    {"OpenOfAMissingName",
     {"read", "$D/missing.txt"},
     {"A $T $D/missing.txt"},
     {"R $T $D/missing.txt"}},
    {"StatOfAMissingName", {"stat", "$D/gone"}, {"A $T $D/gone"}, {}},
    {"StatOfAnExistingNameIsNoAccess",
     {"stat", "$D/in.txt"},
     {},
     {"A $T $D/in.txt", "R $T $D/in.txt"}},
    {"MissingDirectoryOnTheWay",
     {"read", "$D/in.txt/below"},
     {"A $T $D/in.txt/below"},
     {}},
    {"DirectoryOpenedIsNotRecorded",
     {"openat", "$D/sub", "in2.txt"},
     {"R $T $D/sub/in2.txt"},
     {"R $T $D/sub"}},
    {"RelativeToTheStartingDirectory",
     {"read", "in.txt", "read", "./sub/../sub/in2.txt"},
     {"R $T $D/in.txt", "R $T $D/sub/in2.txt"},
     {}},
    {"RelativeAfterChdir",
     {"chdir", "sub", "read", "in2.txt", "read", "../in.txt", "stat", "nope"},
     {"R $T $D/sub/in2.txt", "R $T $D/in.txt", "A $T $D/sub/nope"},
     {"R $T $D/in2.txt"}},
    {"ChdirInAChildLeavesTheParent",
     {"read", "in.txt", "child", "{", "chdir", "sub", "read", "in2.txt", "}",
      "read", "in.txt"},
     {"R $T $D/sub/in2.txt", "R $T $D/in.txt"},
     {"A $T $D/sub/in.txt"}},
    {"DirfdRelativeOpenat",
     {"openat", "$D/sub", "in2.txt", "openat", "$D/sub", "none.txt"},
     {"R $T $D/sub/in2.txt", "A $T $D/sub/none.txt"},
     {}},
    {"NamesWithBlanksAndLineBreaks",
     {"read", "$D/a b.txt", "read", "$D/line\nbreak.txt"},
     {"R $T $D/a b.txt", "R $T $D/line\nbreak.txt"},
     {}},
    {"DotsAndDoubleSlashesTakenOut",
     {"read", "$D//sub/./../in.txt"},
     {"R $T $D/in.txt"},
     {}},
    {"LinkKeptAsNamed",
     {"read", "$D/link.txt"},
     {"R $T $D/link.txt"},
     {"R $T $D/in.txt"}},
    {"RenameWritesBothNames",
     {"rename", "$D/in.txt", "$D/moved.txt"},
     {"W $T $D/in.txt", "W $T $D/moved.txt"},
     {}},
    {"UnlinkWrites", {"unlink", "$D/in.txt"}, {"W $T $D/in.txt"}, {}},
    {"GrandchildrensReadsCount",
     {"child", "{", "child", "{", "read", "$D/sub/in2.txt", "}", "}"},
     {"R $T $D/sub/in2.txt"},
     {}},
    {"ThreadsReadsCount",
     {"thread", "{", "read", "$D/sub/in2.txt", "}"},
     {"R $T $D/sub/in2.txt"},
     {}},
    {"ChdirInAThreadMovesItsProcess",
     {"read", "in.txt", "thread", "{", "chdir", "sub", "}", "read", "in2.txt"},
     {"R $T $D/in.txt", "R $T $D/sub/in2.txt"},
     {"A $T $D/in2.txt"}},
    {"ExecFromAThread",
     {"thread", "{", "exec", "$Q", "read", "in.txt", "}", "block"},
     {"X $U $Q", "R $U $D/in.txt"},
     {}},
    {"ProgramKnownByTheNameItWasStartedBy",
     {"exec", "$D/snl", "read", "$D/in.txt"},
     {"X snl $D/snl", "R snl $D/in.txt"},
     {}},
    {"ExecOfAnotherProgram",
     {"exec", "$Q", "read", "$D/in.txt"},
     {"X $U $Q", "R $U $D/in.txt"},
     {"R $T $D/in.txt"}},
    {"ExecOfAMissingProgram",
     {"child", "{", "exec", "$D/no-such-tool", "}"},
     {"A $T $D/no-such-tool"},
     {"X $T $D/no-such-tool"}},
    {"GrandchildOfTheOtherBuild",
     {"child", "{", "child", "{", "exec", "$Q", "read", "$D/in.txt", "write",
      "$D/out.txt", "}", "}"},
     {"X $U $Q", "R $U $D/in.txt", "W $U $D/out.txt"},
     {"R $T $D/in.txt"}},
    {"ItsChildOfThisBuildAgain",
     {"child", "{", "exec", "$Q", "child", "{", "exec", "$P", "read",
      "$D/in.txt", "}", "}"},
     {"X $U $Q", "X $T $P", "R $T $D/in.txt"},
     {"R $U $D/in.txt"}},
    {"EnvironmentClearedBeforeExec",
     {"clearenv", "child", "{", "exec", "$P", "read", "$D/in.txt", "}", "child",
      "{", "exec", "$Q", "read", "$D/sub/in2.txt", "}"},
     {"X $T $P", "R $T $D/in.txt", "X $U $Q", "R $U $D/sub/in2.txt"},
     {}},
    {"SpawnedPrograms",
     {"child", "{", "spawn", "$P", "read", "$D/in.txt", "}", "spawn", "$Q",
      "read", "$D/sub/in2.txt"},
     {"X $T $P", "R $T $D/in.txt", "X $U $Q", "R $U $D/sub/in2.txt"},
     {}},
    {"SearchOfPath",
     {"path", "$D/nobin:$D", "execp", "snl", "read", "$D/in.txt"},
     {"A $T $D/nobin/snl", "X snl $D/snl", "R snl $D/in.txt"},
     {}},
    {"StdioOpens",
     {"fopen", "r", "$D/in.txt", "fopen", "a", "$D/log.txt", "fopen", "r",
      "$D/none.txt", "fopen", "r+", "$D/sub/in2.txt"},
     {"R $T $D/in.txt", "W $T $D/log.txt", "A $T $D/none.txt",
      "W $T $D/sub/in2.txt"},
     {"R $T $D/sub/in2.txt"}},
    {"DirectoriesListed",
     {"opendir", "$D/sub", "opendir", "$D/nodir", "opendir", "$D/in.txt"},
     {"A $T $D/nodir", "R $T $D/in.txt"},
     {"R $T $D/sub", "A $T $D/sub"}},
};

// How the observer sees the tool.
enum class Build {
  Dynamic,       // the preload library
  Static,        // traced at its calls
  DynamicTraced, // the library turned off
};

bool IsStatic(Build build) {
  return build == Build::Static;
}

std::vector<std::string> EnvironmentFor(Build build) {
  if (build == Build::DynamicTraced)
    return {"KELT_OBSERVE_PRELOAD=0"};
  return {};
}

class ObservedAccess
    : public testing::TestWithParam<std::tuple<AccessRow, Build>> {
protected:
  ObservedAccess() {
    m_dir = std::filesystem::canonical(m_temp.Path()).string();
    m_temp.Write("in.txt", "input\n");
    m_temp.Write("sub/in2.txt", "more input\n");
    m_temp.Write("a b.txt", "blank\n");
    m_temp.Write("line\nbreak.txt", "break\n");
    std::filesystem::create_symlink(m_dir + "/in.txt", m_dir + "/link.txt");
    // A tool behind a link of another name, as the stand-in tools are.
    std::filesystem::create_symlink(ToolProgram(false), m_dir + "/snl");
  }

  std::string Expand(std::string text, bool staticBuild) const {
    const std::string tool = ToolProgram(staticBuild);
    const std::string other = ToolProgram(!staticBuild);
    const std::pair<std::string, std::string> names[] = {
        {"$D", m_dir},
        {"$P", tool},
        {"$T", std::string(observe::BaseName(tool))},
        {"$Q", other},
        {"$U", std::string(observe::BaseName(other))}};
    for (const auto& [from, to] : names)
      for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;
           at += to.size())
        text.replace(at, from.size(), to);
    return text;
  }

  TempDir m_temp;
  std::string m_dir;
};

TEST_P(ObservedAccess, ListsWhatTheToolDid) {
  const auto& [row, build] = GetParam();
  const bool staticBuild = IsStatic(build);
  const std::string tool = ToolProgram(staticBuild);
  std::vector<std::string> command{tool};
  for (const std::string& word : row.words)
    command.push_back(Expand(word, staticBuild));
  const std::string out = m_dir + "/list.txt";
  const pid_t pid =
      StartObserver({command, out, m_dir, EnvironmentFor(build), {}});
  ASSERT_GT(pid, 0);
  const int status = WaitObserver(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const auto list = ReadAccessList(out);
  ASSERT_TRUE(list.has_value()) << ReadBytes(out);
  EXPECT_TRUE(list->observed) << list->why;
  const std::vector<std::string> lines = AccessLines(*list);
  auto holds = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (const std::string& line : row.present)
    EXPECT_TRUE(holds(Expand(line, staticBuild)))
        << "missing: " << Expand(line, staticBuild) << "\nin:\n"
        << ReadBytes(out);
  for (const std::string& line : row.absent)
    EXPECT_FALSE(holds(Expand(line, staticBuild)))
        << "unexpected: " << Expand(line, staticBuild);
  // Every access is listed once, with an absolute, normalised name.
  std::vector<std::string> sorted = lines;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (const FileAccess& a : list->accesses)
    EXPECT_EQ(observe::Normalised("/", a.path), a.path);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ObservedAccess,
    testing::Combine(testing::ValuesIn(kRows),
                     testing::Values(Build::Dynamic, Build::Static,
                                     Build::DynamicTraced)),
    [](const testing::TestParamInfo<ObservedAccess::ParamType>& row) {
      const Build build = std::get<1>(row.param);
      return std::string(std::get<0>(row.param).name) +
             (build == Build::Static    ? "_Static"
              : build == Build::Dynamic ? "_Dynamic"
                                        : "_DynamicTraced");
    });

// Beyond the rows: the static tool's list of the fixture's files is the
// dynamic tool's, line for line (the dynamic one also lists its libraries,
// outside the fixture).
TEST(ObservedStaticBuild, SeenAsTheDynamicBuildIs) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.Path()).string();
  temp.Write("in.txt", "input\n");
  temp.Write("sub/in2.txt", "more\n");
  auto observed = [&dir](bool staticBuild) {
    const std::string out =
        dir + (staticBuild ? "/static.list" : "/dynamic.list");
    const pid_t pid = StartObserver(
        {{ToolProgram(staticBuild), "read", "in.txt", "write", "made.txt",
          "stat", "nothing", "child", "{", "chdir", "sub", "read", "in2.txt",
          "openat", dir, "absent.txt", "}"},
         out,
         dir,
         {},
         {}});
    EXPECT_EQ(WaitObserver(pid), 0);
    std::vector<std::string> lines;
    for (const FileAccess& a :
         ReadAccessList(out).value_or(AccessList{}).accesses)
      if (a.path.starts_with(dir + "/"))
        lines.push_back(std::string(1, static_cast<char>(a.kind)) + " " +
                        a.path);
    return lines;
  };
  const std::vector<std::string> dynamic = observed(false);
  EXPECT_EQ(dynamic.size(), 5u);
  EXPECT_EQ(observed(true), dynamic);
}

// The dynamic tool is seen from inside by the library, not stopped at its
// calls: a name it opens by a bare system call, past the C library, is
// missed there (the library's known limit) and seen by the tracer, which
// the static build and the library turned off get. Its C library's open
// of the same name is seen either way.
TEST(ObservedDynamicBuild, SeenByTheLibraryNotTheTracer) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.Path()).string();
  temp.Write("raw.txt", "raw\n");
  temp.Write("in.txt", "input\n");
  for (const Build build :
       {Build::Dynamic, Build::Static, Build::DynamicTraced}) {
    const std::string tool = ToolProgram(IsStatic(build));
    const std::string out = dir + "/list";
    const pid_t pid = StartObserver(
        {{tool, "rawopen", dir + "/raw.txt", "read", dir + "/in.txt"},
         out,
         dir,
         EnvironmentFor(build),
         {}});
    ASSERT_EQ(WaitObserver(pid), 0);
    const std::vector<std::string> lines =
        AccessLines(ReadAccessList(out).value_or(AccessList{}));
    const std::string name(observe::BaseName(tool));
    auto holds = [&lines](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(holds("R " + name + " " + dir + "/in.txt"));
    EXPECT_EQ(holds("R " + name + " " + dir + "/raw.txt"),
              build != Build::Dynamic)
        << static_cast<int>(build);
  }
}

// The loader ignores LD_PRELOAD for a set-user-ID program, so such a
// program is traced at its calls instead, started by the observer or by
// a dynamic tool: its bare system call is seen.
TEST(ObservedSetUserIdProgram, TracedInstead) {
  TempDir temp;
  const std::string dir = std::filesystem::canonical(temp.Path()).string();
  temp.Write("raw.txt", "raw\n");
  const std::string setuid = dir + "/setuid-tool";
  std::filesystem::copy_file(ToolProgram(false), setuid);
  std::filesystem::permissions(setuid, std::filesystem::perms::set_uid |
                                           std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
  const std::vector<std::string> rawOpen{setuid, "rawopen", dir + "/raw.txt"};
  std::vector<std::string> fromTool{ToolProgram(false), "exec"};
  fromTool.insert(fromTool.end(), rawOpen.begin(), rawOpen.end());
  for (const std::vector<std::string>& command : {rawOpen, fromTool}) {
    const std::string out = dir + "/list";
    ASSERT_EQ(WaitObserver(StartObserver({command, out, dir, {}, {}})), 0);
    const std::vector<std::string> lines =
        AccessLines(ReadAccessList(out).value_or(AccessList{}));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "R setuid-tool " + dir + "/raw.txt"),
              lines.end())
        << command.front() << " " << ReadBytes(out);
  }
}

} // namespace
} // namespace kelt::test
