// The demo installation's invented device data: every family, parts that
// split back out of a Part line, the QF1200A rule, and files the device-data
// readers take as they are.
#include "entry/DENT01M.h"
#include "entry/DeviceData.h"
#include "tests/support/TempDir.h"
#include "tools/demo/DemoInstallation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace kelt::demo {
namespace {

// Checks the generated demo data against DemoDevices(), the list the tests take as the truth, by
// reading the texts back with the program's own device-data functions. The installation tests then
// write a whole tree to a temporary directory and look at the files. SplitLines serves both
// groups: it returns the lines without their CR LF, and text after the last CR LF fails the test
// and ends the split, so the position never moves on from a failed search. Empty text gives no
// lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    if (end == std::string::npos) {
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

TEST(DemoDeviceData, EveryFamilyHasSeveralPartsWithPackagesAndSpeeds) {
  std::map<std::string, int> parts;
  for (const DemoDevice& device : DemoDevices()) {
    ++parts[device.family];
    EXPECT_GE(device.packages.size(), 2U) << device.part;
    EXPECT_FALSE(device.speeds.empty()) << device.part;
  }
  for (const char* family :
       {"QF1100", "QF1200", "QF1400", "QF1520", "QF1700", "QF1810"}) {
    // A family with no device at all is created here with a count of 0, so it fails the check like
    // any other shortage.
    EXPECT_GE(parts[family], 2) << family;
  }
  // QF1200A is the QF1200 parts whose name ends in "A" or "L".
  std::set<char> endings;
  for (const DemoDevice& device : DemoDevices()) {
    if (device.family == "QF1200") {
      endings.insert(device.part.back());
    }
  }
  // Both endings must occur, or the QF1200A rule tested further down would be only partly
  // exercised.
  EXPECT_TRUE(endings.count('A') && endings.count('L'));
}

TEST(DemoDeviceData, PartLinesSplitBackIntoPartAndPackage) {
  for (const DemoDevice& device : DemoDevices()) {
    for (const std::string& package : device.packages) {
      const std::string value = device.part + package;
      // The position counts from 1 and names the first character of the package. For a part "AB12"
      // with package "CD" it is 5, so the part is the first 4 characters and the package starts at
      // index 4.
      const std::size_t p = PartSplitPosition(value);
      EXPECT_EQ(value.substr(0, p - 1), device.part) << value;
      EXPECT_EQ(value.substr(p - 1), package) << value;
    }
  }
}

TEST(DemoDeviceData, DeviceTableGivesOneEntryPerSpeedWithTheQf1200aRule) {
  // A multiset, so an entry that is listed twice or dropped once shows up as a difference; the
  // order does not matter.
  std::multiset<std::string> expected;
  for (const DemoDevice& device : DemoDevices()) {
    const char last = device.part.back();
    const std::string family =
        device.family == "QF1200" && (last == 'A' || last == 'L')
            ? "QF1200A"
            : device.family;
    for (const std::string& package : device.packages) {
      // Each package is combined with each speed: 2 packages and 3 speeds give 6 entries for one
      // part.
      for (const std::string& speed : device.speeds) {
        expected.insert(family + " " + device.part + " " + package + " " +
                        speed);
      }
    }
  }
  const std::vector<std::string> entries =
      FamilyPackageEntries(QmdevsPtlText());
  EXPECT_EQ(std::multiset<std::string>(entries.begin(), entries.end()),
            expected);
}

TEST(DemoDeviceData, PartListHasALineForEveryDevicePackage) {
  // A plain set here: the comparison is about which combinations occur, not how often a line is
  // repeated.
  std::set<std::string> expected;
  std::set<std::string> families;
  for (const DemoDevice& device : DemoDevices()) {
    for (const std::string& package : device.packages) {
      expected.insert(device.family + " " + device.part + " " + package);
    }
  }
  std::set<std::string> read;
  for (const std::string& line : SplitLines(PartListText())) {
    PartListLine parsed;
    bool malformed = false;
    if (ParsePartListLine(line, parsed, malformed)) {
      read.insert(parsed.family + " " + parsed.part + " " + parsed.package);
      families.insert(parsed.family);
    }
    // Checked outside the branch above, so a line that yields no part may pass, but not one
    // flagged as malformed.
    EXPECT_FALSE(malformed) << line;
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(families.size(), 6U); // QF1200A reads the QF1200 lines
}

TEST(DemoDeviceData, ProfileTemplateNamesAKnownDevice) {
  const std::string text = ZpfProTemplateText();
  EXPECT_EQ(ValueAfterKey(text, "Family "), "QF1400");
  const std::string part = ValueAfterKey(text, "Part ");
  const std::string speed = ValueAfterKey(text, "Speed ");
  const std::size_t p = PartSplitPosition(part);
  bool known = false;
  for (const DemoDevice& device : DemoDevices()) {
    for (const std::string& package : device.packages) {
      // Keeps a match once found. The family, part, package and speed must all belong to the same
      // device, and the speed must be listed exactly once.
      known =
          known ||
          (device.family == "QF1400" && device.part == part.substr(0, p - 1) &&
           package == part.substr(p - 1) &&
           std::count(device.speeds.begin(), device.speeds.end(), speed) == 1);
    }
  }
  EXPECT_TRUE(known) << part << " " << speed;
}

TEST(DemoInstallation, ProjectHasDesignsOfAllThreeTypes) {
  test::TempDir dir;
  const DemoLayout layout = LayoutFor(dir / "demo", "/opt/standin");
  std::string error;
  ASSERT_TRUE(WriteDemoInstallation(layout, error)) << error;
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::is_regular_file(layout.project + "/SCH/COUNTER.1"));
  EXPECT_TRUE(fs::is_regular_file(layout.project + "/DECODER.VHD"));
  EXPECT_TRUE(fs::is_regular_file(layout.project + "/BLINK.ABL"));
  EXPECT_TRUE(fs::is_directory(layout.kdevepld + "/LIB/STDLIBS/qf1810"));
  // The project path is expected on the second line; at() throws if the list is shorter.
  EXPECT_EQ(SplitLines(test::ReadBytes(layout.sdir + "/VF/PROJECT.LST")).at(1),
            layout.project);
  // A second run replaces the files and drops what start-up derives.
  dir.Write("demo/sdir/devfam.dat", "old");
  // Both old files are planted where the first run put its tree, so their absence afterwards
  // proves the second run removed them.
  dir.Write("demo/projects/demo/ZPF.PRO", "old");
  ASSERT_TRUE(WriteDemoInstallation(layout, error)) << error;
  EXPECT_FALSE(fs::exists(layout.sdir + "/devfam.dat"));
  EXPECT_FALSE(fs::exists(layout.project + "/ZPF.PRO"));
  // The timing batch is found in the suite directory, the stand-in's.
  EXPECT_EQ(fs::read_symlink(layout.sdir + "/runTsim.bat"),
            "/opt/standin/runTsim.bat");
}

TEST(DemoInstallation, EnvironmentSnippetQuotesEveryValue) {
  const DemoLayout layout = LayoutFor("/tmp/it's a demo", "/opt/stand in");
  const std::string snippet = EnvironmentSnippet(layout);
  // A single quote cannot stand inside single quotes in a shell, so it is written as '\'' (close,
  // escaped quote, reopen): "it's" becomes 'it'\''s'.
  EXPECT_NE(snippet.find("export SDIR='/tmp/it'\\''s a demo/sdir'\n"),
            std::string::npos);
  // $PATH stays in double quotes so that the shell still expands it; in single quotes it would be
  // literal text.
  EXPECT_NE(snippet.find("export PATH='/opt/stand in':\"$PATH\"\n"),
            std::string::npos);
}

TEST(DemoInstallation, UnwritableDirectoryIsReported) {
  std::string error;
  // /proc takes no new directories, even from root, so this fails whichever user runs the tests.
  EXPECT_FALSE(
      WriteDemoInstallation(LayoutFor("/proc/kelt-demo", "/bin"), error));
  EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace kelt::demo
