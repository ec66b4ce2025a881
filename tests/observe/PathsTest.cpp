// The observer's lexical path normalisation.
#include <gtest/gtest.h>

#include "observe/Paths.h"

namespace kelt::observe {
namespace {

// Checks path normalisation by a table and the last name of a path by direct comparisons. Each row
// gives a base directory, a path and the exact text expected from joining and cleaning the two.
// The parameterised test runs once per row, under the row's name.
struct PathRow {
  const char* name;
  const char* base;
  const char* path;
  const char* normalised;
};

// GoogleTest prints the parameter through this operator, so a failure shows the row's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const PathRow& row) {
  return out << row.name;
}

class Normalising : public testing::TestWithParam<PathRow> {};

TEST_P(Normalising, TakesOutDotsAndSlashes) {
  EXPECT_EQ(Normalised(GetParam().base, GetParam().path),
            GetParam().normalised);
}

// In DotDotPastTheRootStays the first ".." takes "/p" back to "/", the other two change nothing,
// and "x" gives "/x". An absolute path ignores the base.
INSTANTIATE_TEST_SUITE_P(
    Rows, Normalising,
    testing::Values(PathRow{"AbsoluteKept", "/p", "/a/b", "/a/b"},
                    PathRow{"RelativeJoined", "/p/q", "a/b", "/p/q/a/b"},
                    PathRow{"DotsDropped", "/p", "./a/./b/.", "/p/a/b"},
                    PathRow{"DotDotTakesOneBack", "/p/q", "../r", "/p/r"},
                    PathRow{"DotDotPastTheRootStays", "/p", "../../../x", "/x"},
                    PathRow{"DoubleSlashes", "/p//", "a//b///c", "/p/a/b/c"},
                    PathRow{"TrailingSlashDropped", "/p", "a/", "/p/a"},
                    PathRow{"TheRootItself", "/", ".", "/"},
                    PathRow{"DotDotOfTheRoot", "/", "/..", "/"},
                    PathRow{"NameOfDotsKept", "/p", "...", "/p/..."},
                    PathRow{"EmptyIsTheBase", "/p/q", "", "/p/q"},
                    PathRow{"BlanksAndLineBreaksKept", "/p", "a b/c\nd",
                            "/p/a b/c\nd"}),
    [](const testing::TestParamInfo<PathRow>& row) {
      // The name becomes part of the test's name, so it must be unique among the rows and hold no
      // blanks or punctuation.
      return std::string(row.param.name);
    });

TEST(BaseNameOfAPath, IsTheLastName) {
  EXPECT_EQ(BaseName("/suite/bin/snl"), "snl");
  EXPECT_EQ(BaseName("runTsim.bat"), "runTsim.bat");
  EXPECT_EQ(BaseName("/suite/bin/"), "bin");
  EXPECT_EQ(BaseName("/"), "/");
}

} // namespace
} // namespace kelt::observe
