// The exploration's command line: what is refused as bad usage, with which
// message, and a whole choice taken.
#include "cli/ExploreCommandLine.h"

#include <gtest/gtest.h>

namespace kelt::cli {
namespace {

// ---- bad usage ------------------------------------------------------------

struct UsageRow {
  const char* name;
  std::vector<std::string> args;
  const char* message; // part of the error
};

class ExploreUsage : public ::testing::TestWithParam<UsageRow> {};

TEST_P(ExploreUsage, IsRefusedWithAClearMessage) {
  // The rows list only what follows --explore; it is put in front here, so that each row is taken
  // as an exploration and refused for its own fault.
  std::vector<std::string> args = {"--explore"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ExploreArguments parsed = ParseExploreArguments(args);
  // A refused exploration still has isExplore set, with the reason in error.
  ASSERT_TRUE(parsed.isExplore);
  // An empty message would be found in any error, so a row needs some text to check anything.
  EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos)
      << parsed.error;
}

// MoreThan64 multiplies four placement efforts, four routing efforts and two states for each of
// three switches: 4 * 4 * 8 = 128. It also exceeds the two-switch limit, yet the count is what
// must be reported. SwitchTwice shows that switch names are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExploreUsage,
    ::testing::Values(
        UsageRow{"EmptyRange", {"--placement", "-"}, "is empty"},
        UsageRow{"RangeWithoutEnd", {"--routing", "2-"}, "is empty"},
        UsageRow{"ReversedRange", {"--placement", "3-1"}, "is reversed"},
        UsageRow{"EffortFive", {"--routing", "1-5"}, "within efforts 1 to 4"},
        UsageRow{"EffortZero", {"--placement", "0-2"}, "within efforts 1 to 4"},
        UsageRow{"NotANumber", {"--placement", "a-b"}, "within efforts 1 to 4"},
        UsageRow{"MoreThan64",
                 {"--placement", "1-4", "--routing", "1-4", "--switch",
                  "PackDesign", "--switch", "MergeFFIO", "--switch",
                  "CreateRPMS"},
                 "128 variants are too many"},
        UsageRow{"ThreeSwitches",
                 {"--switch", "PackDesign", "--switch", "MergeFFIO", "--switch",
                  "CreateRPMS"},
                 "at most two switches"},
        UsageRow{
            "UnknownSwitch", {"--switch", "Turbo"}, "unknown switch 'Turbo'"},
        UsageRow{"SwitchTwice",
                 {"--switch", "PackDesign", "--switch", "packdesign"},
                 "given twice"},
        UsageRow{"UnknownEngine", {"--engine", "lsf"}, "unknown engine 'lsf'"},
        UsageRow{
            "LicenceWithoutCount", {"--licenses", "qbuild"}, "has no count"},
        UsageRow{
            "LicenceCountZero", {"--licenses", "qbuild:0"}, "has no count"},
        UsageRow{
            "LicenceWithoutName", {"--licenses", ":2"}, "names no licence"},
        UsageRow{"NoSlots", {"--slots", "0"}, "at least 1"},
        UsageRow{"MissingValue", {"--placement"}, "needs a value"},
        UsageRow{"UnknownOption", {"--fast"}, "unknown option"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExploreArguments, AWholeChoiceIsTaken) {
  const ExploreArguments parsed = ParseExploreArguments(
      {"--explore", "--placement", "1-4", "--routing", "3", "--switch",
       "mergeffio", "--engine", "slurm", "--slots", "4", "--partition", "big",
       "--licenses", "qbuild:2", "--project", "/p", "--design", "TOP.1"});
  // Fatal, because the checks below mean nothing for a refused line.
  ASSERT_EQ(parsed.error, "");
  // The range 1-4 gives four placement efforts, the single 3 gives one routing effort, and the
  // switch is tried off and on: 4 * 1 * 2 = 8.
  EXPECT_EQ(VariantCount(parsed.choice), 8);
  EXPECT_EQ(parsed.engine, "slurm");
  EXPECT_EQ(parsed.slotCount, 4);
  EXPECT_EQ(parsed.partition, "big");
  EXPECT_EQ(parsed.licenses, "qbuild:2");
  EXPECT_EQ(parsed.design, "TOP.1");
  // Without --explore the line is not an exploration, whatever else it asks for.
  EXPECT_FALSE(ParseExploreArguments({"--run", "implement"}).isExplore);
}

} // namespace
} // namespace kelt::cli
