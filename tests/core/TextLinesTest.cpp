// The one line splitter: every line end the suite's files and the tools'
// logs have, under both rules for a lone CR, with the ends kept so a
// reader can write the text back unchanged.
#include "core/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelt {
namespace {

struct SplitRow {
  const char* name;
  std::string bytes;
  LineRule rule;
  std::vector<std::string> texts;
  std::vector<std::string> ends;
};

void PrintTo(const SplitRow& row, std::ostream* os) {
  *os << row.name;
}

class TextLinesRows : public testing::TestWithParam<SplitRow> {};

TEST_P(TextLinesRows, SplitsAtTheRulesEnds) {
  const SplitRow& row = GetParam();
  std::vector<std::string> texts;
  std::vector<std::string> ends;
  std::string again;
  for (const TextLine& line : SplitLines(row.bytes, row.rule)) {
    texts.emplace_back(line.text);
    ends.emplace_back(line.end);
    again.append(line.text).append(line.end);
  }
  EXPECT_EQ(texts, row.texts);
  EXPECT_EQ(ends, row.ends);
  EXPECT_EQ(LineTexts(row.bytes, row.rule), row.texts);
  // Without dropping blanks, the lines and their ends are the text.
  if (!row.rule.dropTrailingSpaces) {
    EXPECT_EQ(again, row.bytes);
  }
}

constexpr LineRule kLoneCrEnds{true, false};
constexpr LineRule kLoneCrStays{false, false};
constexpr LineRule kProfile{true, true};

INSTANTIATE_TEST_SUITE_P(
    Rows, TextLinesRows,
    testing::Values(
        SplitRow{
            "CrLf", "a\r\nb\r\n", kLoneCrEnds, {"a", "b"}, {"\r\n", "\r\n"}},
        SplitRow{"Lf", "a\nb\n", kLoneCrEnds, {"a", "b"}, {"\n", "\n"}},
        SplitRow{"LoneCrEnds", "a\rb\r", kLoneCrEnds, {"a", "b"}, {"\r", "\r"}},
        SplitRow{"LoneCrStays",
                 "50%\r100%\r\ndone\n",
                 kLoneCrStays,
                 {"50%\r100%", "done"},
                 {"\r\n", "\n"}},
        SplitRow{"LastLineWithoutEnd",
                 "a\r\nlast",
                 kLoneCrEnds,
                 {"a", "last"},
                 {"\r\n", ""}},
        SplitRow{"CrEndsTheTextLoneCrStays",
                 "a\nlast\r",
                 kLoneCrStays,
                 {"a", "last"},
                 {"\n", "\r"}},
        SplitRow{"Empty", "", kLoneCrEnds, {}, {}},
        SplitRow{"OnlyAnEnd", "\r\n", kLoneCrEnds, {""}, {"\r\n"}},
        SplitRow{"BlankLines",
                 "a\r\n\r\n\nb",
                 kLoneCrEnds,
                 {"a", "", "", "b"},
                 {"\r\n", "\r\n", "\n", ""}},
        SplitRow{"CrCrLf", "a\r\r\n", kLoneCrEnds, {"a", ""}, {"\r", "\r\n"}},
        SplitRow{
            "CrCrLfLoneCrStays", "a\r\r\n", kLoneCrStays, {"a\r"}, {"\r\n"}},
        SplitRow{
            "LfCr", "a\n\rb", kLoneCrEnds, {"a", "", "b"}, {"\n", "\r", ""}},
        SplitRow{"NulBytes",
                 std::string("a\0b\r\n\0\n", 7),
                 kLoneCrEnds,
                 {std::string("a\0b", 3), std::string(1, '\0')},
                 {"\r\n", "\n"}},
        SplitRow{"TrailingSpacesKept",
                 "key = 1  \r\n",
                 kLoneCrEnds,
                 {"key = 1  "},
                 {"\r\n"}},
        SplitRow{"TrailingSpacesDropped",
                 "key = 1  \r\n   \r\n\tx \t \n",
                 kProfile,
                 {"key = 1", "", "\tx \t"},
                 {"\r\n", "\r\n", "\n"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TextLines, TakeStopsWhenItSaysSo) {
  std::vector<std::string> seen;
  ForEachLine("1\n2\n3\n", LineRule{}, [&](const TextLine& line) {
    seen.emplace_back(line.text);
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}

} // namespace
} // namespace kelt
