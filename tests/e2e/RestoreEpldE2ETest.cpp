// The result cache and the EPLD chain: QF1700's implementation runs the
// fitter and then, as its options ask, the static timing analyser, the pin
// keeper and the image maker. A restored fit runs none of them, so a second
// checkout, by `--run implement` or by `--update`, must get back every file
// the chain made, byte for byte, and be up to date by content afterwards.
#include "HeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

namespace fs = std::filesystem;

struct EpldRow {
  const char* name;
  std::vector<std::string> restore; // the command in the second checkout
};

void PrintTo(const EpldRow& row, std::ostream* os) {
  *os << row.name;
}

class RestoreEpldE2E : public HeadlessE2E,
                       public ::testing::WithParamInterface<EpldRow> {
protected:
  // The demo's COUNTER.1 on the EPLD family, with every tool of the chain
  // asked for (as the kept choices of the options dialog).
  void ConfigureEpld() {
    SetIni("family_type", "QF1700");
    SetIni("design_part", "QFQ1732-7PC44");
    SetIni("design_type", "SCHEMATIC");
    SetIni("design_name", "COUNTER.1");
    for (const char* kept :
         {"kept_ProduceStaticTimRep", "kept_ProducePinFreezeFile",
          "kept_ProduceDeviceProgData"})
      SetIni(kept, "1");
    std::string sketcher = ReadAll(project + "/SKETCHER.INI");
    for (std::size_t at = sketcher.find("qf1400"); at != std::string::npos;
         at = sketcher.find("qf1400", at))
      sketcher.replace(at, 6, "qf1700");
    std::ofstream(project + "/SKETCHER.INI", std::ios::binary) << sketcher;
  }

  // The project's files by name and content, those of KELT's own record
  // and settings left out.
  static std::map<std::string, std::string> Files(const std::string& in) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(in))
      if (entry.is_regular_file())
        files[entry.path().filename().string()] = ReadAll(entry.path());
    return files;
  }
};

TEST_P(RestoreEpldE2E, SecondCheckoutGetsEveryFileOfTheChain) {
  const EpldRow& row = GetParam();
  ConfigureEpld();
  const std::string second = dir / "elsewhere/second/demo";
  fs::create_directories(fs::path(second).parent_path());
  fs::copy(project, second, fs::copy_options::recursive);

  const auto before = Files(project);
  const Finished made = Run({"--run", "implement", "--project", project});
  ASSERT_EQ(made.status, 0) << made.err;
  std::multiset<std::string> chain;
  for (const StandinRun& run : standins->Runs())
    chain.insert(run.tool);
  for (const char* tool : {"epfit", "tanlz", "pinkeep", "mkimage"})
    ASSERT_EQ(chain.count(tool), 1u) << tool << "\n" << made.err;

  // What the chain made: every file new or changed by the run, but the
  // files KELT itself writes (its settings, the run record, the fitter's
  // option file it writes before the run, its copies of logs, and the
  // statement of what made the products, which names the restore).
  const std::set<std::string> keltsOwn = {"KELT.INI", "EPFIT.OPT"};
  std::vector<std::string> products;
  for (const auto& [name, bytes] : Files(project)) {
    const auto was = before.find(name);
    if ((was != before.end() && was->second == bytes) || keltsOwn.count(name) ||
        name.rfind("kelt", 0) == 0 || name.ends_with(".wrn") ||
        name.ends_with(".intoto.jsonl"))
      continue;
    products.push_back(name);
  }
  for (const char* expected : {"COUNTER.QZB", "sptime.qdl", "COUNTER.tim",
                               "COUNTER.vmf", "COUNTER.img"})
    ASSERT_NE(std::find(products.begin(), products.end(), expected),
              products.end())
        << expected;

  const std::size_t from = standins->Runs().size();
  std::vector<std::string> restore = row.restore;
  restore.insert(restore.end(), {"--project", second});
  const Finished restored = Run(restore);
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(restored.err.find("restored from the local cache (made "),
            std::string::npos)
      << restored.err;
  const std::vector<StandinRun> runs = standins->Runs();
  for (std::size_t i = from; i < runs.size(); ++i)
    for (const char* tool : {"epfit", "tanlz", "pinkeep", "mkimage"})
      EXPECT_NE(runs[i].tool, tool) << restored.err;
  for (const std::string& name : products)
    EXPECT_TRUE(ReadAll(second + "/" + name) == ReadAll(project + "/" + name))
        << name << " differs or is missing";

  const Finished dry = Run({"--update", "--dry-run", "--project", second});
  EXPECT_NE(dry.err.find("kelt: implement: up to date"), std::string::npos)
      << dry.err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreEpldE2E,
    ::testing::Values(EpldRow{"RunImplement", {"--run", "implement"}},
                      EpldRow{"Update", {"--update"}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::test
