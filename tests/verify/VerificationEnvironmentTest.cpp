// The directory lists, the lookups over them and the directories found.
#include "VerificationFixture.h"

#include "core/Environment.h"

#include <filesystem>

namespace kelt::test {
namespace {

using EnvironmentTest = VerificationTest;

TEST_F(EnvironmentTest, ListsSkipEmptyEntriesAndKeepOrderAndSpelling) {
  SetSdirList("/opt/Suite;;/srv/sdir;");
  EXPECT_EQ(SdirList(), (std::vector<std::string>{"/opt/Suite", "/srv/sdir"}));
  SetPathList("/bin:/usr/Bin;;/sbin");
  EXPECT_EQ(PathList(),
            (std::vector<std::string>{"/bin", "/usr/Bin", "/sbin"}));
  SetKdevList("");
  EXPECT_TRUE(KdevList().empty());
}

TEST_F(EnvironmentTest, LoadsTheFourListsFromTheEnvironment) {
  SetEnv("SDIR", "/s1;/s2");
  SetEnv("PATH", "/p");
  SetEnv("KDEV", std::nullopt);
  SetEnv("KDEVEPLD", "/e");
  LoadEnvironmentLists();
  EXPECT_EQ(SdirList().size(), 2U);
  EXPECT_EQ(PathList(), std::vector<std::string>{"/p"});
  EXPECT_TRUE(KdevList().empty());
  EXPECT_EQ(KdevepldList(), std::vector<std::string>{"/e"});
}

TEST_F(EnvironmentTest, FindInSdirAndKdevGiveTheFirstEntryHoldingTheFile) {
  dir.Write("a/other.txt", "x");
  dir.Write("b/QMDEVS.PTL", "x"); // any case matches
  dir.Write("c/qmdevs.ptl", "x");
  SetSdirList(dir / "missing" + ";" + dir / "a" + ";" + dir / "b" + ";" +
              dir / "c");
  EXPECT_EQ(FindInSDIR("qmdevs.ptl"), dir / "b");
  EXPECT_EQ(FindInSDIR("absent.ptl"), "NOT_FOUND");

  dir.Write("k1/DATA/partlist.kdv", "x");
  dir.MakeDir("k0/data/zpf.pro"); // a directory is no file
  SetKdevList(dir / "k0" + ";" + dir / "k1");
  EXPECT_EQ(FindInKDEV("data\\partlist.kdv"), dir / "k1");
  EXPECT_EQ(FindInKDEV("data\\zpf.pro"), "NOT_FOUND");
}

TEST_F(EnvironmentTest, FindInPathFindsProgramsAsTheLauncherDoes) {
  WriteProgram("bin/planix");
  WriteProgram("bin2/KDESK");
  dir.Write("bin/qbuild", "not executable");
  SetPathList(dir / "nowhere" + ":" + dir / "bin" + ":" + dir / "bin2");
  EXPECT_TRUE(FindInPATH("planix.exe"));
  EXPECT_TRUE(FindInPATH("kdesk.exe"));
  EXPECT_FALSE(FindInPATH("qbuild.exe"));
  EXPECT_FALSE(FindInPATH("simora.exe"));
  SetPathList("");
  EXPECT_FALSE(FindInPATH("planix.exe"));
}

TEST_F(EnvironmentTest, FindsTheInstallationDirectoriesInTheirOwnSpelling) {
  dir.MakeDir("kdev0");
  dir.MakeDir("kdev1/Unified");
  dir.MakeDir("kdev2/unified");
  dir.Write("kdev1/Data/ZPF.PRO", "x");
  dir.Write("kdev2/data/partlist.kdv", "x");
  dir.MakeDir("epld0/LIB");
  dir.MakeDir("epld1/lib/stdlibs");
  dir.Write("sdir0/qmdevs.ptl", "x");
  dir.Write("sdir1/vf/project.lst", "1\r\n");
  dir.Write("sdir1/Sketcher.ini", "x");
  SetSdirList(dir / "sdir0" + ";" + dir / "sdir1");
  SetKdevList(dir / "kdev0" + ";" + dir / "kdev1" + ";" + dir / "kdev2");
  SetKdevepldList(dir / "epld0" + ";" + dir / "epld1");

  FindInstallationDirectories();
  EXPECT_EQ(DeviceTableDirectory(), dir / "sdir0");
  EXPECT_EQ(KdevLibraryDirectory(), dir / "kdev1/Unified");
  EXPECT_EQ(KdevepldLibraryDirectory(), dir / "epld1/lib/stdlibs");
  EXPECT_EQ(VendorDataDirectory(), dir / "kdev1/Data");
  EXPECT_EQ(VendorZpfProPath(), dir / "kdev1/Data/zpf.pro");
  EXPECT_EQ(PartListDirectory(), dir / "kdev2/data");
  EXPECT_EQ(ProjectListFile(), dir / "sdir1/vf/project.lst");
  EXPECT_EQ(SuiteSketcherIni(), dir / "sdir1/Sketcher.ini");
}

TEST_F(EnvironmentTest, WithoutKdevLibrariesNoVendorDataIsLookedFor) {
  dir.Write("kdev/data/zpf.pro", "x");
  SetKdevList(dir / "kdev");
  FindInstallationDirectories();
  EXPECT_EQ(KdevLibraryDirectory(), "");
  EXPECT_EQ(VendorDataDirectory(), "");
  EXPECT_EQ(VendorZpfProPath(), "");
  EXPECT_EQ(DeviceTableDirectory(), "NOT_FOUND");
  EXPECT_EQ(ProjectListFile(), "");
}

} // namespace
} // namespace kelt::test
