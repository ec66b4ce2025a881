// The Part, Package and Speed lists over the part table.
#include "project/DeviceLists.h"
#include "project/PartTable.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

// Fills the part, package and speed list boxes from a small in-memory table and checks their
// items, order and selection. The lists form a chain: the part list feeds the package list, and
// both feed the speed list. The table is shared state outside the fixture, so it is emptied before
// and after each test, and the loader is dropped as well because its lambda holds this fixture's
// address.
class DeviceLists : public testing::Test {
protected:
  void SetUp() override {
    table = {
        {"QF1402", "PL84", "-5"},  {"QF1402", "PL84", "-3"},
        {"QF1402", "PL84", "-4"},  {"QF1402", "PL84", "-3"},
        {"QF1402", "TQ100", "-2"}, {"QF1404", "PL84", "-4"},
        {"QF1402", "PL84", "-10"}, {"QF1402", "PL84", "-123456789012"},
    };
    SetPartTableLoader([this] {
      ++loads;
      PartTable() = table;
    });
    PartTable().clear();
  }
  void TearDown() override {
    SetPartTableLoader({});
    PartTable().clear();
  }

  std::vector<PartEntry> table;
  int loads = 0;
};

TEST_F(DeviceLists, PartsOnceInTableOrderAfterReload) {
  ListBox parts;
  FillPartList(parts);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(parts.items, (std::vector<std::string>{"QF1402", "QF1404"}));
  EXPECT_EQ(parts.Text(), "QF1402");
}

TEST_F(DeviceLists, PackagesOfTheSelectedPart) {
  PartTable() = table;
  ListBox parts{{"QF1402  "}, 0}; // trailing blanks of the list text ignored
  ListBox packages{{"OLD"}, 0};
  FillPackageList(packages, parts);
  EXPECT_EQ(packages.items, (std::vector<std::string>{"PL84", "TQ100"}));
  EXPECT_EQ(packages.selected, 0);
}

// Duplicates collapse and order is numeric: -3 comes before -10, which a plain text sort would put
// first. The -2 row belongs to TQ100 and stays out. The longest speed keeps its first ten
// characters, sign included: -123456789.
TEST_F(DeviceLists, SpeedsSortedByValueEachOnceAndCutToTenCharacters) {
  PartTable() = table;
  ListBox parts{{"QF1402"}, 0};
  ListBox packages{{"PL84"}, 0};
  ListBox speeds;
  FillSpeedList(packages, parts, speeds);
  EXPECT_EQ(speeds.items,
            (std::vector<std::string>{"-3", "-4", "-5", "-10", "-123456789"}));
  EXPECT_EQ(speeds.selected, 0);
}

TEST_F(DeviceLists, EmptyTableGivesEmptyListsWithoutSelection) {
  table.clear();
  ListBox parts{{"X"}, 0}, packages{{"Y"}, 0}, speeds{{"Z"}, 0};
  FillPartList(parts);
  FillPackageList(packages, parts);
  FillSpeedList(packages, parts, speeds);
  for (const ListBox* list : {&parts, &packages, &speeds}) {
    EXPECT_TRUE(list->items.empty());
    EXPECT_EQ(list->selected, -1);
    EXPECT_EQ(list->Text(), "");
  }
}

TEST(SelectListText, MatchOrNone) {
  ListBox list{{"PL84", "TQ100"}, -1};
  SelectListText(list, "TQ100");
  EXPECT_EQ(list.selected, 1);
  // PL is only the start of PL84, so it counts as no match and clears the earlier selection.
  SelectListText(list, "PL");
  EXPECT_EQ(list.selected, -1);
  SelectListText(list, "PL84");
  SelectListText(list, "");
  EXPECT_EQ(list.selected, -1);
}

} // namespace
} // namespace kelt
