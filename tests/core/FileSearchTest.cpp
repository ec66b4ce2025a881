// FileSearch over block boundaries, start positions and unreadable files.
#include "core/FileLayer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

struct SearchCase {
  const char* name;
  std::string content;
  std::string text;
  // Counted from 1, like the result. A result of 0 means the text is absent, -1 that the file
  // could not be opened.
  std::int64_t start;
  std::int64_t expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}

class FileSearchCases : public testing::TestWithParam<SearchCase> {};

TEST_P(FileSearchCases, FindsFirstOccurrence) {
  test::TempDir dir;
  const std::string file = dir.Write("log", GetParam().content);
  EXPECT_EQ(FileSearch(file, GetParam().text, GetParam().start),
            GetParam().expected);
  // File number 1 is free only when no file is open, so this also fails if an earlier test in the
  // process left one open.
  EXPECT_EQ(FreeFile(), 1) << "the file is closed again";
}

// Fills the file with dots, which occur in none of the texts placed, so there is just one match.
// The total must leave room for the text at its offset, or the result grows longer.
std::string At(std::size_t offset, const std::string& text, std::size_t total) {
  std::string s(total, '.');
  s.replace(offset, text.size(), text);
  return s;
}

// The offsets given to At count from 0 and the expected positions from 1, hence 4093 and 4094.
// That text covers bytes 4093 to 4102 and so lies across offset 4096, while the one at 4086 ends
// with byte 4095. With start 2 in "abcabc" the result is 4, counted from the beginning of the file
// and not from the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSearchCases,
    testing::Values(
        SearchCase{"InFirstBlock", "abc 0 error(s)", "0 error(s)", 1, 5},
        SearchCase{"Absent", "abc", "xyz", 1, 0},
        SearchCase{"FileShorterThanText", "ab", "abc", 1, 0},
        SearchCase{"StartBeyondEnd", "abcabc", "abc", 7, 0},
        SearchCase{"StartSkipsEarlier", "abcabc", "abc", 2, 4},
        SearchCase{"AcrossFirstBoundary", At(4093, "0 error(s)", 9000),
                   "0 error(s)", 1, 4094},
        SearchCase{"EndsExactlyAtBoundary", At(4086, "0 error(s)", 9000),
                   "0 error(s)", 1, 4087},
        SearchCase{"AcrossSecondBoundary", At(8180, "needle", 20000), "needle",
                   1, 8181},
        SearchCase{"LastBytesOfFile", At(9994, "needle", 10000), "needle", 1,
                   9995},
        SearchCase{"EmptyFile", "", "x", 1, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(FileSearch, UnopenableFileGivesMinusOne) {
  test::TempDir dir;
  EXPECT_EQ(FileSearch(dir / "missing.log", "x", 1), -1);
  // A directory counts as unopenable too; it must not pass for a file without the text, which
  // would give 0.
  EXPECT_EQ(FileSearch(dir.Path(), "x", 1), -1);
}

} // namespace
} // namespace kelt
