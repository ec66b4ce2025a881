// Reading the suite's project list: the current project's number, its
// directory, and every way the file can be wrong.
#include "VerificationFixture.h"

#include "core/Environment.h"
#include "project/ProjectStatus.h"
#include "verify/Verification.h"

#include <filesystem>
#include <ostream>

namespace kelt::test {
namespace {

const char* const kNoProject =
    "No project defined in PROJECT.LST.\r\nInvoking Project Manager ...";

struct ListCase {
  std::string name;
  std::string firstLine;          // current-project line
  std::vector<std::string> lines; // project lines; "@n..." = existing dir n...
  bool ok;
  std::string project; // expected STATUS_PROJECT ("@n" as above)
  std::string box;     // expected box text, "" for none
};
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class ProjectListTest : public VerificationTest,
                        public ::testing::WithParamInterface<ListCase> {
protected:
  std::string Expand(const std::string& text) const {
    if (text.size() >= 2 && text[0] == '@') {
      return dir / ("proj" + text.substr(1, 1)) + text.substr(2);
    }
    return text;
  }
};

TEST_P(ProjectListTest, SetsTheProjectOrReports) {
  const ListCase& c = GetParam();
  for (int n = 1; n <= 3; ++n) {
    dir.MakeDir("proj" + std::to_string(n));
  }
  std::string bytes = c.firstLine;
  for (const std::string& line : c.lines) {
    bytes += "\r\n" + Expand(line);
  }
  dir.Write("sdir/VF/PROJECT.LST", bytes);
  SetSdirList(dir / "sdir");

  EXPECT_EQ(ReadProjectList(PROJECT_LIST_REPORT), c.ok);
  EXPECT_EQ(ProjectStatus(STATUS_PROJECT), Expand(c.project));
  if (c.box.empty()) {
    EXPECT_TRUE(user.boxes.empty());
  } else {
    ASSERT_EQ(user.boxes.size(), 1U);
    EXPECT_EQ(user.boxes[0].text, c.box);
    EXPECT_EQ(user.boxes[0].title, "Project Verification");
    EXPECT_EQ(user.boxes[0].icon, Icon::Stop);
  }
  if (c.ok) {
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(),
                                            Expand(c.project)));
  }
}

const std::string kLong(200, 'd');

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectListTest,
    ::testing::Values(
        ListCase{"second of three", "2", {"@1", "@2", "@3"}, true, "@2", ""},
        ListCase{"number with blanks and text after it",
                 "  3 current",
                 {"@1", "@2", "@3"},
                 true,
                 "@3",
                 ""},
        ListCase{"trailing blanks and separator dropped",
                 "1",
                 {"@1/   ", "@2"},
                 true,
                 "@1",
                 ""},
        ListCase{"only the number line", "1", {}, false, "", kNoProject},
        ListCase{"empty file", "", {}, false, "", kNoProject},
        ListCase{"number beyond the list",
                 "4",
                 {"@1", "@2", "@3"},
                 false,
                 "",
                 kNoProject},
        ListCase{"number zero", "0", {"@1"}, false, "", kNoProject},
        ListCase{"negative number", "-1", {"@1"}, false, "", kNoProject},
        ListCase{"first line not a number",
                 "current",
                 {"@1"},
                 false,
                 "",
                 kNoProject},
        ListCase{"huge number",
                 "99999999999999999999999",
                 {"@1"},
                 false,
                 "",
                 kNoProject},
        ListCase{"directory that does not exist",
                 "1",
                 {"/no/such/kelt/project"},
                 false,
                 "/no/such/kelt/project",
                 "Could not change to the project directory."},
        ListCase{"line longer than its buffer is cut at 150",
                 "1",
                 {"/" + kLong},
                 false,
                 "/" + kLong.substr(0, 149),
                 "Could not change to the project directory."},
        ListCase{"NUL byte in the directory is no way to the root",
                 "1",
                 {std::string("/\0etc", 5)},
                 false,
                 std::string("/\0etc", 5),
                 "Could not change to the project directory."},
        ListCase{"binary bytes",
                 std::string("1\0\xFF", 3),
                 {std::string("\x01\x02\0\x7F", 4)},
                 false,
                 std::string("\x01\x02\0\x7F", 4),
                 "Could not change to the project directory."}),
    [](const ::testing::TestParamInfo<ListCase>& testInfo) {
      std::string name;
      for (char c : testInfo.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST_F(VerificationTest, MissingProjectListIsReportedUnlessSilent) {
  SetSdirList(dir / "sdir");
  EXPECT_FALSE(ReadProjectList(PROJECT_LIST_REPORT));
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"PROJECT.LST file was not found."});
  EXPECT_FALSE(ReadProjectList(PROJECT_LIST_SILENT));
  EXPECT_EQ(user.boxes.size(), 1U);
}

TEST_F(VerificationTest, SilentModeShowsNoMessageOfItsOwn) {
  dir.Write("sdir/VF/PROJECT.LST", "1\r\n");
  SetSdirList(dir / "sdir");
  EXPECT_FALSE(ReadProjectList(PROJECT_LIST_SILENT));
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(VerificationTest, TakesTheFirstSdirEntryThatHasAProjectList) {
  dir.MakeDir("proj");
  dir.MakeDir("other");
  dir.MakeDir("s1/VF");
  dir.Write("s2/vf/project.lst", "1\r\n" + dir / "proj" + "\r\n");
  dir.Write("s3/VF/PROJECT.LST", "1\r\n" + dir / "other" + "\r\n");
  SetSdirList(dir / "s1" + ";" + dir / "s2" + ";" + dir / "s3");
  EXPECT_TRUE(ReadProjectList(PROJECT_LIST_REPORT));
  EXPECT_EQ(ProjectStatus(STATUS_PROJECT), dir / "proj");
  EXPECT_EQ(ProjectListFile(), dir / "s2/vf/project.lst");
}

TEST_F(VerificationTest, UnreadableProjectListFailsAfterTheDosErrorBox) {
  dir.MakeDir("sdir/VF/PROJECT.LST"); // a directory where the file should be
  SetSdirList(dir / "sdir");
  // Not a file: there is no project list at all.
  EXPECT_FALSE(ReadProjectList(PROJECT_LIST_REPORT));
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"PROJECT.LST file was not found."});
}

} // namespace
} // namespace kelt::test
