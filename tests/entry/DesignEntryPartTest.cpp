// Part and speed from the project's ZPF.PRO (ReadPartAndSpeed with
// ValueAfterKey and PartSplitPosition) on a table of profile fixtures.
#include "entry/DENT01M.h"

#include "DesignEntryFixture.h"

#include <ostream>

namespace kelt {
namespace {

// Writes one profile per row, runs ReadPartAndSpeed on it and compares the status table, the part
// hook and the message boxes with the row. Storing is all or nothing, so a row with an empty
// device expects earlier values to survive. Two plain tests then pin down the helper rules that
// the rows depend on: how a value is cut from its line and where a part number splits.
struct ProfileCase {
  const char* name;
  const char* profile; // nullptr: no ZPF.PRO at all
  const char* device;  // "" when nothing is stored
  const char* package;
  const char* speed;
};
void PrintTo(const ProfileCase& c, std::ostream* os) {
  *os << c.name;
}

class PartAndSpeed : public test::DesignEntryFixture,
                     public testing::WithParamInterface<ProfileCase> {};

TEST_P(PartAndSpeed, FromZpfPro) {
  const ProfileCase& c = GetParam();
  // The fixture's own file has to go first; where names are case-sensitive, the zpf.pro written
  // next would otherwise lie beside it.
  std::filesystem::remove(dir / "Proj/ZPF.PRO");
  if (c.profile != nullptr)
    dir.Write("Proj/zpf.pro", c.profile); // any case of the name is found
  // Marker values tell "left alone" from "overwritten with nothing".
  ProjectStatus(STATUS_PART, "KEPT");
  ProjectStatus(STATUS_DEVICE, "KEPTDEV");
  int hookCalls = 0;
  SetImplementationPartHook([&](const std::string&, const std::string&,
                                const std::string&) { ++hookCalls; });

  ReadPartAndSpeed();

  const bool stored = *c.device != '\0';
  EXPECT_EQ(ProjectStatus(STATUS_DEVICE), stored ? c.device : "KEPTDEV");
  // The stored part is the three pieces joined again: "1410E" + "PG156" + "-3" gives
  // "1410EPG156-3".
  EXPECT_EQ(ProjectStatus(STATUS_PART),
            stored ? std::string(c.device) + c.package + c.speed : "KEPT");
  if (stored) {
    EXPECT_EQ(ProjectStatus(STATUS_PACKAGE), c.package);
    EXPECT_EQ(ProjectStatus(STATUS_SPEED), c.speed);
  }
  EXPECT_EQ(hookCalls, stored ? 1 : 0);
  // Only a missing file is reported; a profile that cannot be used is passed over silently.
  if (c.profile == nullptr) {
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_NE(
        user.boxes[0].text.find("ZPF.PRO Fopens for Part and Speed search"),
        std::string::npos)
        << user.boxes[0].text;
  } else {
    EXPECT_TRUE(user.boxes.empty());
  }
}

// The first lines are valid, so only the size can cause the refusal. The row keeps just a pointer
// into this string, which must therefore outlive the tests.
const std::string kLarge = "Family QF1400\r\nPart 1410EPG156\r\nSpeed -3\r\n" +
                           std::string(8000, ';') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Profiles, PartAndSpeed,
    testing::Values(
        ProfileCase{"PartAndSpeed",
                    "Family QF1400\r\nPart 1410EPG156\r\n"
                    "Speed -3\r\n",
                    "1410E", "PG156", "-3"},
        ProfileCase{"SpeedBeforePart", "Speed -4\r\nPart 1520XPQ208\r\nX\r\n",
                    "1520X", "PQ208", "-4"},
        ProfileCase{"UnderscoreCountsAsDigit",
                    "Part 14_10EPG156\r\nSpeed -3\r\n", "14_10E", "PG156",
                    "-3"},
        ProfileCase{"PartLineLastWithoutLineEnd", "Speed -3\r\nPart 1410EPG156",
                    "", "", ""},
        ProfileCase{"SpeedLineLastWithoutLineEnd",
                    "Part 1410EPG156\r\nSpeed -3", "", "", ""},
        ProfileCase{"LoneLineFeedsAreNoLineEnd", "Part 1410EPG156\nSpeed -3\n",
                    "", "", ""},
        ProfileCase{"ShortPartValue", "Part 14E\r\nSpeed -3\r\n", "", "", ""},
        ProfileCase{"DigitsOnly", "Part 1410\r\nSpeed -3\r\n", "", "", ""},
        ProfileCase{"KeyCaseCounts", "PART 1410EPG156\r\nSpeed -3\r\n", "", "",
                    ""},
        ProfileCase{"EmptySpeed", "Part 1410EPG156\r\nSpeed \r\n", "", "", ""},
        ProfileCase{"LargerThan8000Bytes", kLarge.c_str(), "", "", ""},
        ProfileCase{"NoProfile", nullptr, "", "", ""}),
    [](const testing::TestParamInfo<ProfileCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The key may start in mid-line, as in "xPart A1", and the value counts only if a CR LF ends the
// line.
TEST(ValueAfterKeyRule, RestOfTheFirstMatchingLine) {
  EXPECT_EQ(ValueAfterKey("xPart A1\r\nPart B2\r\n", "Part "), "A1");
  EXPECT_EQ(ValueAfterKey("Part \r\n", "Part "), "");
  EXPECT_EQ(ValueAfterKey("Speed -3", "Speed "), "");
  EXPECT_EQ(ValueAfterKey("", "Part "), "");
}

// Positions count from 1. In "1410EPG156" E is the first such character and P, at 6, the second,
// so the device is the five characters before it. With fewer than two, the result is the length
// plus one: "1_2_3A" gives 7.
TEST(PartSplitPositionRule, SecondCharacterOtherThanDigitOrUnderscore) {
  EXPECT_EQ(PartSplitPosition("1410EPG156"), 6u);
  EXPECT_EQ(PartSplitPosition("AB"), 2u);
  EXPECT_EQ(PartSplitPosition("1_2_3A"), 7u);
  EXPECT_EQ(PartSplitPosition(""), 1u);
}

} // namespace
} // namespace kelt
