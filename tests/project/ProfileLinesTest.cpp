// The ZPF.PRO line list and the replace-or-append rule.
#include "project/ProfileLines.h"

#include "core/FileLayer.h"
#include "project/ProjectStatus.h"
#include "tests/support/Mounts.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace kelt::test {
namespace {

// Runs the profile line functions over tables of cases, then over real files in a temporary
// directory. The usual path is to read the file into lines, replace or append one line by key, and
// write all lines back. Splitting is tested apart from that, on raw bytes. A recording user port
// takes the message boxes, so a test can tell a silent success from a reported failure. The
// current project is shared state: the test that sets it also resets it.
struct SearchCase {
  const char* name;
  ProfileLines lines;
  std::string key;
  std::string line;
  ProfileLines expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SearchCase. A failed case then prints its name.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchZPFPROTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchZPFPROTest, ReplacesTheFirstLineContainingTheKeyOrAppends) {
  const RecordingUserPort user;
  // Clears any error state left by earlier code, so that the case starts from a known point.
  ClearDosError();
  ProfileLines lines = GetParam().lines;
  EXPECT_TRUE(SearchZPFPRO(lines, GetParam().key, GetParam().line));
  EXPECT_EQ(lines, GetParam().expected);
  EXPECT_TRUE(user.boxes.empty());
}

// The key may stand anywhere in a line, and the whole line is replaced, not just the key. With the
// lines "; Speed is set below" and "Speed -3", the new line "Speed -4" lands on the comment and
// the real entry stays at -3. Partition 2 is passed over because the part key includes the blank
// after Part. An empty replacement blanks the line without removing it, so the later lines keep
// their positions.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchZPFPROTest,
    ::testing::Values(SearchCase{"family_line_replaced",
                                 {"; profile", "Family QF1100", "Part X10PC84"},
                                 kFamilyKey,
                                 FamilyLine("QF1400"),
                                 {"; profile", "Family QF1400",
                                  "Part X10PC84"}},
                      SearchCase{"first_mention_wins_even_in_a_comment",
                                 {"; Speed is set below", "Speed -3"},
                                 kSpeedKey,
                                 SpeedLine("-4"),
                                 {"Speed -4", "Speed -3"}},
                      SearchCase{"no_family_line_appends_at_the_end",
                                 {"Part X10PC84", "Speed -3"},
                                 kFamilyKey,
                                 FamilyLine("QF1520"),
                                 {"Part X10PC84", "Speed -3", "Family QF1520"}},
                      SearchCase{"letters_match_in_the_same_case_only",
                                 {"family QF1100"},
                                 kFamilyKey,
                                 FamilyLine("QF1700"),
                                 {"family QF1100", "Family QF1700"}},
                      SearchCase{"part_key_needs_its_blank",
                                 {"Partition 2", "Part X10PC84"},
                                 kPartKey,
                                 PartLine("X40", "PQ208"),
                                 {"Partition 2", "Part X40PQ208"}},
                      SearchCase{"empty_replacement_keeps_an_empty_line",
                                 {"a", "Speed -3", "b"},
                                 kSpeedKey,
                                 "",
                                 {"a", "", "b"}},
                      SearchCase{"empty_list_gets_the_line",
                                 {},
                                 kFamilyKey,
                                 "Family QF1100",
                                 {"Family QF1100"}}),
    [](const ::testing::TestParamInfo<SearchCase>& testInfo) {
      // The name becomes part of the test name, so it must be unique within the suite and hold
      // only letters, digits and underscores.
      return testInfo.param.name;
    });

struct SplitCase {
  const char* name;
  std::string bytes;
  ProfileLines lines;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitProfileLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitProfileLinesTest, SplitsAndTrimsLines) {
  EXPECT_EQ(SplitProfileLines(GetParam().bytes), GetParam().lines);
}

// CRLF counts as one line end, while a lone CR or LF is an end of its own: a CR CR b CRLF gives a,
// an empty line and b. Only trailing spaces are cut, and a tab stops the cutting. The NUL case
// passes its length, 5 bytes in and 3 out, because a string built from the bare literal would end
// at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitProfileLinesTest,
    ::testing::Values(
        SplitCase{"crlf_lines", "a\r\nb\r\n", {"a", "b"}},
        SplitCase{"lf_cr_and_an_unended_last_line", "a\nb\rc", {"a", "b", "c"}},
        SplitCase{"empty_lines_kept", "\r\n\r\na\r\n\n", {"", "", "a", ""}},
        SplitCase{"lone_cr_before_crlf", "a\r\rb\r\n", {"a", "", "b"}},
        SplitCase{
            "trailing_blanks_removed_others_kept", " a \t  \r\n", {" a \t"}},
        SplitCase{"long_line_kept_whole",
                  std::string(400, 'x') + "\r\n",
                  {std::string(400, 'x')}},
        SplitCase{"nul_bytes_are_text",
                  std::string("a\0b\r\n", 5),
                  {std::string("a\0b", 3)}},
        SplitCase{"empty_file", "", {}}),
    [](const ::testing::TestParamInfo<SplitCase>& testInfo) {
      return testInfo.param.name;
    });

TEST(ProfileFileTest, ReadsAndReplacesTheFileInAnyCase) {
  const RecordingUserPort user;
  const TempDir dir;
  dir.Write("zpf.pro", "; vendor\r\nFamily QF1100   \r\nOptions HTR -x\r\n");
  // ProjectZpfProPath takes its directory from the status table, so the project must be set before
  // the path is asked for.
  ProjectStatus(STATUS_PROJECT, dir.Path());
  const std::string path = ProjectZpfProPath();
  // The path comes back in the spelling found on disk, which is why the later write replaces this
  // file.
  EXPECT_EQ(path, dir / "zpf.pro");
  ProfileLines lines;
  ASSERT_TRUE(ReadProfileLines(path, "opening", lines));
  ASSERT_TRUE(SearchZPFPRO(lines, kFamilyKey, FamilyLine("QF1810")));
  ASSERT_TRUE(WriteProfileLines(path, lines, "creating"));
  EXPECT_EQ(dir.Read("zpf.pro"),
            "; vendor\r\nFamily QF1810\r\nOptions HTR -x\r\n");
  // Rewritten under its own name: no second spelling, no temporary left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(user.boxes.empty());
  ProjectStatus(STATUS_PROJECT, STATUS_RESET);
}

TEST(ProfileFileTest, FailuresAreReportedWithTheCallersTexts) {
  const RecordingUserPort user;
  const TempDir dir;
  // The list starts with an entry so that a failed read can be seen to leave it untouched.
  ProfileLines lines{"kept"};
  EXPECT_FALSE(ReadProfileLines(dir / "ZPF.PRO", "my opening text", lines));
  EXPECT_EQ(lines, ProfileLines{"kept"});
  const std::string original = "Family QF1100\r\n";
  dir.Write("ZPF.PRO", original);
  const ReadOnlyDir readOnly(dir.Path());
  // Where the directory cannot be made read-only, only the write half is left out; the
  // missing-file half still counts.
  if (readOnly.Available()) {
    EXPECT_FALSE(WriteProfileLines(dir / "ZPF.PRO", {"Family QF1400"},
                                   "my creating text"));
    EXPECT_EQ(dir.Read("ZPF.PRO"), original);
  }
  // The read failure gives the first box on every system. The second one depends on the read-only
  // directory, so the exact count is checked further down.
  ASSERT_GE(user.boxes.size(), 1U);
  EXPECT_NE(user.boxes[0].text.find("File not found, my opening text"),
            std::string::npos)
      << user.boxes[0].text;
  if (readOnly.Available()) {
    ASSERT_EQ(user.boxes.size(), 2U);
    EXPECT_NE(user.boxes[1].text.find(", my creating text"), std::string::npos);
  }
}

} // namespace
} // namespace kelt::test
