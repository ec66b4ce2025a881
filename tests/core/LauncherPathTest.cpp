// Program lookup on PATH: any case, with or without ".exe", exact name first,
// only program files.
#include "core/LauncherPath.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace kelt {
namespace {

// Makes a directory current for its lifetime.
class CurrentDirectory {
public:
  // The old directory is recorded in the initializer list, before the body changes it; the other
  // way round the destructor would return to the wrong place.
  explicit CurrentDirectory(const std::string& path)
      : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentDirectory() { std::filesystem::current_path(m_previous); }
  // A copy would restore the directory a second time, possibly after something else has changed
  // it.
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
  std::filesystem::path m_previous;
};

// The files are laid out so that order matters: kdesk exists in both directories, and readme is a
// plain file in the first but a program in the second.
class LauncherPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    first = dir.MakeDir("first");
    // The blank in the name checks that a search list is not split at blanks.
    second = dir.MakeDir("sec ond");
    Program("first/kdesk");
    Program("first/Notepad.EXE");
    Program("sec ond/kdesk");
    Program("sec ond/qbuild");
    Program("sec ond/runTsim.bat", false);
    dir.Write("first/readme", "not a program");
    Program("sec ond/readme");
    // Mixes both separators and ends with a directory that does not exist, which a search has to
    // pass over. The slash binds tighter than the plus, so the last path is joined before it is
    // appended.
    path = first + ";" + second + ":" + dir / "missing";
  }
  // Writes the file and sets its mode; without the executable flag it gets 0644 and is no program
  // by its permissions.
  void Program(const std::string& name, bool executable = true) {
    const std::string file = dir.Write(name, "#!/bin/sh\n");
    ::chmod(file.c_str(), executable ? 0755 : 0644);
  }
  test::TempDir dir;
  std::string first, second, path;
};

TEST_F(LauncherPathTest, FindsNamesInAnyCaseWithOrWithoutExe) {
  struct Case {
    const char* word;
    std::string expected;
  };
  const Case cases[] = {
      {"kdesk", first + "/kdesk"},
      {"KDESK.EXE", first + "/kdesk"},
      {"kdesk.exe", first + "/kdesk"},
      {"notepad", first + "/Notepad.EXE"},
      {"NOTEPAD.EXE", first + "/Notepad.EXE"},
      {"QBuild", second + "/qbuild"},
      {"RUNTSIM.BAT", second + "/runTsim.bat"}, // batch files need no x bit
      {"readme", second + "/readme"},           // a plain file is skipped
      {"simora", ""},
      {"", ""},
  };
  // The result has the spelling on disk, not that of the word. KDESK.EXE finds "kdesk" once the
  // ending is left off, and notepad finds "Notepad.EXE" with the ending added.
  for (const Case& c : cases) {
    EXPECT_EQ(FindOnPath(c.word, path), c.expected) << c.word;
  }
}

TEST_F(LauncherPathTest, WordWithDirectoryIsTakenAsPath) {
  // The empty list shows that a word with a directory needs no search. Case and ".exe" are still
  // matched freely, in the directory part as well.
  EXPECT_EQ(FindOnPath(second + "/QBUILD.exe", ""), second + "/qbuild");
  EXPECT_EQ(FindOnPath(dir / "SEC OND/kdesk", ""), second + "/kdesk");
  EXPECT_EQ(FindOnPath(second + "/nothing", path), "");
}

// The current directory is searched only where the list names it: as "."
// or as an empty entry, the shell's spelling of it.
TEST_F(LauncherPathTest, CurrentDirectoryOnlyWhereTheListNamesIt) {
  Program("here/qbuild");
  // Needs a name: an unnamed object would be destroyed at the end of the statement and the
  // directory changed back before the lookups.
  const CurrentDirectory inHere(dir / "here");
  struct Case {
    const char* name;
    std::string list;
    std::string expected;
  };
  // A result that starts with "./" came from the current directory. Entries count in order, so "."
  // after the installed tool's directory does not win, while a trailing empty entry does, because
  // first holds no qbuild.
  const Case cases[] = {
      {"not named: the installed tool", second, second + "/qbuild"},
      {"not named, no other", first, ""},
      {"empty list", "", ""},
      {"dot first", ".:" + second, "./qbuild"},
      {"dot after", second + ":.", second + "/qbuild"},
      {"leading empty entry", ":" + second, "./qbuild"},
      {"trailing empty entry", first + ":", "./qbuild"},
      {"doubled separator", first + ";;" + second, "./qbuild"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindOnPath("qbuild", c.list), c.expected) << c.name;
  }
}

// ":a;;b:" has five entries, three of them empty: before the first separator, between the doubled
// ones and after the last. A wholly empty list gives no entry at all, so it does not stand for the
// current directory.
TEST(SearchList, ProgramPathKeepsEmptyEntriesAsTheCurrentDirectory) {
  EXPECT_EQ(SplitProgramPath(":a;;b:"),
            (std::vector<std::string>{".", "a", ".", "b", "."}));
  EXPECT_EQ(SplitProgramPath("a"), std::vector<std::string>{"a"});
  EXPECT_TRUE(SplitProgramPath("").empty());
}

// Unlike SplitProgramPath, this split drops empty entries, so a doubled or trailing separator adds
// nothing.
TEST(SearchList, SplitsOnSemicolonsAndColons) {
  EXPECT_EQ(SplitSearchList("a;b:c;;d:"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(SplitSearchList("").empty());
}

} // namespace
} // namespace kelt
