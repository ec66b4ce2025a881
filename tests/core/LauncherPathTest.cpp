// Program lookup on PATH: any case, with or without ".exe", exact name first,
// only program files.
#include "core/LauncherPath.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelt {
namespace {

class LauncherPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    first = dir.MakeDir("first");
    second = dir.MakeDir("sec ond");
    Program("first/kdesk");
    Program("first/Notepad.EXE");
    Program("sec ond/kdesk");
    Program("sec ond/qbuild");
    Program("sec ond/runTsim.bat", false);
    dir.Write("first/readme", "not a program");
    Program("sec ond/readme");
    path = first + ";" + second + ":" + dir / "missing";
  }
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
  for (const Case& c : cases) {
    EXPECT_EQ(FindOnPath(c.word, path), c.expected) << c.word;
  }
}

TEST_F(LauncherPathTest, WordWithDirectoryIsTakenAsPath) {
  EXPECT_EQ(FindOnPath(second + "/QBUILD.exe", ""), second + "/qbuild");
  EXPECT_EQ(FindOnPath(dir / "SEC OND/kdesk", ""), second + "/kdesk");
  EXPECT_EQ(FindOnPath(second + "/nothing", path), "");
}

TEST(SearchList, SplitsOnSemicolonsAndColons) {
  EXPECT_EQ(SplitSearchList("a;b:c;;d:"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(SplitSearchList("").empty());
}

} // namespace
} // namespace kelt
