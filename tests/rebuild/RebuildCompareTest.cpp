// A rebuild's comparison of products, byte for byte with the first
// differing offset, and the files its scratch copy takes: never a product
// of the step, so a step that makes nothing cannot pass for reproducible.
#include "rebuild/Rebuild.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelt::flow {
namespace {

using Kind = ProductDifference::Kind;

// An empty found means the comparison must report no difference. For the two contents, an empty
// optional is an absent file, while an empty string is a file of zero bytes.
struct CompareRow {
  const char* name;
  std::optional<std::string> original; // none: no such file
  std::optional<std::string> rebuilt;
  std::optional<ProductDifference> found;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CompareRow.
// Without it, a failure would print the raw bytes of the row object instead of its name.
void PrintTo(const CompareRow& row, std::ostream* os) {
  *os << row.name;
}

class ProductCompare : public ::testing::TestWithParam<CompareRow> {};

// The files on disk are a.bit and b.bit; the product name passed in is only the one the difference
// has to carry back.
TEST_P(ProductCompare, NamesTheFirstDifference) {
  const CompareRow& row = GetParam();
  test::TempDir dir;
  const std::string a = dir.Path() + "/a.bit";
  const std::string b = dir.Path() + "/b.bit";
  if (row.original)
    dir.Write("a.bit", *row.original);
  if (row.rebuilt)
    dir.Write("b.bit", *row.rebuilt);
  EXPECT_EQ(CompareProduct("COUNTER.bit", a, b), row.found);
}

// Past the first block read at once (64 kB), so the offset counts across
// blocks.
std::string Big(std::size_t changedAt) {
  // The fill is overwritten by a pattern that repeats every 23 bytes. As 23 does not divide
  // 65,536, the second block starts with another letter than the first ('j' against 'a'), so
  // comparing the wrong blocks with each other would show.
  std::string bytes(200'000, 'k');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>('a' + i % 23);
  // An offset past the end, such as 1u << 30, leaves the pattern whole. The NUL byte is not in the
  // pattern, so a change inside the range is a real difference.
  if (changedAt < bytes.size())
    bytes[changedAt] = '\0';
  return bytes;
}

// When one file is the start of the other, the offset is the shorter length: "bits" against
// "bits\r\nmore" differs at 4. Missing and Extra carry offset 0, and two absent files count as
// equal. The NUL rows pass the length 3, since a plain literal would end at the NUL. Offset 70,001
// lies 4,465 bytes into the second block.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProductCompare,
    ::testing::Values(
        CompareRow{"Same", "bitstream\r\n", "bitstream\r\n", std::nullopt},
        CompareRow{"BothEmpty", "", "", std::nullopt},
        CompareRow{"Neither", std::nullopt, std::nullopt, std::nullopt},
        CompareRow{"FirstByte", "abc", "xbc",
                   ProductDifference{"COUNTER.bit", Kind::Differs, 0}},
        CompareRow{"LastByte", "abc", "abd",
                   ProductDifference{"COUNTER.bit", Kind::Differs, 2}},
        CompareRow{"RebuildLonger", "bits\r\n", "bits\r\nbuilt 17\r\n",
                   ProductDifference{"COUNTER.bit", Kind::Differs, 6}},
        CompareRow{"RebuildShorter", "bits\r\nmore", "bits",
                   ProductDifference{"COUNTER.bit", Kind::Differs, 4}},
        CompareRow{"NulBytesCount", std::string("a\0b", 3),
                   std::string("a\0c", 3),
                   ProductDifference{"COUNTER.bit", Kind::Differs, 2}},
        CompareRow{"SameBig", Big(1u << 30), Big(1u << 30), std::nullopt},
        CompareRow{"BigInSecondBlock", Big(1u << 30), Big(70'001),
                   ProductDifference{"COUNTER.bit", Kind::Differs, 70'001}},
        CompareRow{"NotMadeAgain", "bits", std::nullopt,
                   ProductDifference{"COUNTER.bit", Kind::Missing, 0}},
        CompareRow{"MadeOnlyByTheRebuild", std::nullopt, "bits",
                   ProductDifference{"COUNTER.bit", Kind::Extra, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

// Matches the whole name, so callers give the path relative to the project, with its folder.
bool Has(const std::vector<std::string>& files, const std::string& name) {
  return std::find(files.begin(), files.end(), name) != files.end();
}

// The timing step reads the implementation's products, which an
// exploration's copy leaves out; the implementation's own products never
// go in, and nothing outside the project or in explore/ does.
TEST(RebuildFiles, TakeTheStepsInputsAndNoneOfItsProducts) {
  test::TempDir dir;
  // All files get the same content, because the choice under test depends on names and recorded
  // inputs, not on bytes.
  for (const char* name :
       {"KELT.INI", "SKETCHER.INI", "SCH/COUNTER.1", "COUNTER.bit",
        "COUNTER.OUT", "COUNTER.QZB", "qdlba.qdl", "snl.log",
        "explore/1/COUNTER.1", "HTR.PRO"})
    dir.Write(name, "x");
  // This file really exists, so it cannot be left out merely for being absent.
  test::TempDir outside;
  outside.Write("lib.1", "x");
  const DesignFiles design{dir.Path(), "COUNTER.1", "SCHEMATIC", "QF1200"};
  StepFacts facts;
  // Recorded inputs are absolute paths, while RebuildFiles answers with names relative to the
  // project.
  for (const std::string& input :
       {dir.Path() + "/COUNTER.bit", dir.Path() + "/qdlba.qdl",
        dir.Path() + "/explore/1/COUNTER.1", outside.Path() + "/lib.1"}) {
    FileFacts f;
    f.path = input;
    f.exists = true;
    facts.inputs.push_back(f);
  }

  const UpdateNode* timing = RebuildNode("timesim");
  ASSERT_NE(timing, nullptr);
  const std::vector<std::string> forTiming =
      RebuildFiles(*timing, design, facts);
  // KELT.INI and SCH/COUNTER.1 are not among the recorded inputs, so the list cannot come from the
  // facts alone.
  for (const char* name :
       {"KELT.INI", "SCH/COUNTER.1", "COUNTER.bit", "qdlba.qdl"})
    EXPECT_TRUE(Has(forTiming, name)) << name;
  EXPECT_FALSE(Has(forTiming, "explore/1/COUNTER.1"));
  // A relative path to the outside library would have to climb out of the project with "..".
  for (const std::string& f : forTiming)
    EXPECT_EQ(f.find(".."), std::string::npos) << f;

  // The same facts are used again, and they name COUNTER.bit and qdlba.qdl as inputs. For the
  // implementation both are products, and being a product must win over being a recorded input.
  const UpdateNode* implementation = RebuildNode("implement");
  ASSERT_NE(implementation, nullptr);
  const std::vector<std::string> forImplementation =
      RebuildFiles(*implementation, design, facts);
  EXPECT_TRUE(Has(forImplementation, "SCH/COUNTER.1"));
  // COUNTER.OUT and COUNTER.QZB lie in the project without being recorded inputs, so they test
  // that a scan of the folder skips products too.
  for (const char* product :
       {"COUNTER.bit", "COUNTER.OUT", "COUNTER.QZB", "qdlba.qdl"})
    EXPECT_FALSE(Has(forImplementation, product)) << product;
}

// Unknown names, steps that cannot be rebuilt and the empty name all give null, so a caller must
// check before using the node. The name is compared as text, not by pointer.
TEST(RebuildNode, IsOneOfTheStepsThatMakeData) {
  for (const char* step : {"funcsim", "synth", "implement", "timesim"}) {
    const UpdateNode* node = RebuildNode(step);
    ASSERT_NE(node, nullptr) << step;
    EXPECT_STREQ(node->name, step);
  }
  for (const char* step : {"download", "route", ""})
    EXPECT_EQ(RebuildNode(step), nullptr) << step;
}

} // namespace
} // namespace kelt::flow
