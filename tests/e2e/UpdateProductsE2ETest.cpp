// Every product of every data-making step, for both families and every
// design type of the demo: after a first good `kelt --update`, the product
// deleted or with one byte changed makes the next update rerun the step
// that makes it and exit 0; the update after that starts no program at all,
// and the dry run finds everything up to date.
#include "tests/e2e/HeadlessFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

// A design of the demo in a family, with the part the project names.
struct DemoFlow {
  const char* name;
  const char* family;
  const char* part;
  const char* type;
  const char* design;
};

constexpr DemoFlow kSchematicQF1200{"QF1200 schematic", "QF1200", "Q1203PC68-4",
                                    "SCHEMATIC", "COUNTER.1"};
constexpr DemoFlow kVhdlQF1200{"QF1200 VHDL", "QF1200", "Q1203PC68-4", "VHDL",
                               "DECODER.VHD"};
constexpr DemoFlow kAbelQF1700{"QF1700 ABEL", "QF1700", "QFQ1732-7PC44", "ABEL",
                               "BLINK.ABL"};
constexpr DemoFlow kSchematicQF1700{"QF1700 schematic", "QF1700",
                                    "QFQ1732-7PC44", "SCHEMATIC", "COUNTER.1"};
constexpr DemoFlow kAbelQF1810{"QF1810 ABEL", "QF1810", "Q1836PC44-10", "ABEL",
                               "BLINK.ABL"};
constexpr DemoFlow kSchematicQF1810{"QF1810 schematic", "QF1810",
                                    "Q1836PC44-10", "SCHEMATIC", "COUNTER.1"};

enum class Damage { Deleted, OneByteChanged };

struct ProductCase {
  DemoFlow flow;
  const char* product; // in the project, as the tools write it
  const char* maker;   // the step's tool that makes it
  // A kept choice the flow runs with ("key=value"), or nullptr.
  const char* kept = nullptr;
  Damage damage = Damage::Deleted;
};

void PrintTo(const ProductCase& c, std::ostream* os) {
  *os << c.flow.name << ": " << c.product
      << (c.damage == Damage::Deleted ? " deleted" : " one byte changed");
}

// The demo project set to the flow's family, part and design; the family's
// libraries in SKETCHER.INI too, where start-up reads the family.
class ProductsE2E : public HeadlessE2E {
protected:
  void SetUp() override {
    // Which steps' tools run again is what these tests follow: the result
    // cache, which would restore a step instead, is off.
    SetEnvironment("KELT_CACHE", "off");
    HeadlessE2E::SetUp();
  }
  void Configure(const DemoFlow& flow) {
    SetIni("family_type", flow.family);
    SetIni("design_part", flow.part);
    SetIni("design_type", flow.type);
    SetIni("design_name", flow.design);
    const std::string lower = "qf" + std::string(flow.family).substr(2);
    std::string sketcher = ReadAll(project + "/SKETCHER.INI");
    for (std::size_t at = sketcher.find("qf1400"); at != std::string::npos;
         at = sketcher.find("qf1400", at))
      sketcher.replace(at, 6, lower);
    std::ofstream(project + "/SKETCHER.INI", std::ios::binary) << sketcher;
  }

  // The tools started since the journal was last read.
  std::set<std::string> ToolsRun() {
    const std::vector<StandinRun> runs = standins->Runs();
    std::set<std::string> ran;
    for (std::size_t i = m_seen; i < runs.size(); ++i)
      ran.insert(runs[i].tool);
    m_seen = runs.size();
    return ran;
  }

private:
  std::size_t m_seen = 0;
};

class EveryProduct : public ProductsE2E,
                     public ::testing::WithParamInterface<ProductCase> {};

std::string Joined(const std::set<std::string>& tools) {
  std::string text;
  for (const std::string& tool : tools)
    text += tool + " ";
  return text;
}

TEST_P(EveryProduct, IsMadeAgainByItsStepThenNothingRuns) {
  const ProductCase& c = GetParam();
  Configure(c.flow);
  if (c.kept != nullptr) {
    const std::string kept = c.kept;
    SetIni(kept.substr(0, kept.find('=')), kept.substr(kept.find('=') + 1));
  }
  Finished done = Run({"--update"});
  ASSERT_EQ(done.status, 0) << done.err;
  ASSERT_EQ(ToolsRun().count(c.maker), 1u) << done.err;
  const std::string path = project + "/" + c.product;
  ASSERT_TRUE(std::filesystem::is_regular_file(path))
      << c.product << " was not made";
  done = Run({"--update"});
  ASSERT_EQ(done.status, 0) << done.err;
  ASSERT_TRUE(ToolsRun().empty()) << "the flow did not settle\n" << done.err;

  if (c.damage == Damage::Deleted) {
    std::filesystem::remove(path);
  } else {
    std::string bytes = ReadAll(path);
    ASSERT_FALSE(bytes.empty());
    bytes[0] = bytes[0] == '#' ? '%' : '#';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  const std::set<std::string> rerun = ToolsRun();
  EXPECT_EQ(rerun.count(c.maker), 1u)
      << c.maker << " did not run; ran: " << Joined(rerun) << "\n"
      << done.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << c.product;

  done = Run({"--update", "--dry-run"});
  EXPECT_EQ(done.status, 0) << done.err;
  done = Run({"--update"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(ToolsRun().empty()) << done.err;
}

std::vector<ProductCase> AllProducts() {
  const std::vector<ProductCase> products = {
      // The netlist's log, the configuration data, the translation, the
      // timing data and the timing network's log.
      {kSchematicQF1200, "snl.log", "snl"},
      {kSchematicQF1200, "COUNTER.bit", "qbuild"},
      {kSchematicQF1200, "COUNTER.QZB", "qbuild"},
      {kSchematicQF1200, "qdlba.qdl", "qbuild"},
      {kSchematicQF1200, "COUNTER.log", "runTsim.bat"},
      // Without configuration data asked for, the make tool writes its
      // bitstream under the other name.
      {kSchematicQF1200, "COUNTER.qbt", "qbuild", "kept_ProduceConfig=0"},
      // The synthesis netlist, the compiled entity and the generated sheet.
      {kVhdlQF1200, "wir/DECODER.1", "snth"},
      {kVhdlQF1200, "synth/decoder/decoder.gnl", "snth"},
      {kVhdlQF1200, "SCH/DECODER.1", "snth"},
      {kVhdlQF1200, "DECODER.bit", "qbuild"},
      {kVhdlQF1200, "DECODER.QZB", "qbuild"},
      {kVhdlQF1200, "qdlba.qdl", "qbuild"},
      // The fitter's programming data, or its fuse map without them.
      {kAbelQF1700, "wir/BLINK.1", "snth"},
      {kAbelQF1700, "SCH/BLINK.1", "snth"},
      {kAbelQF1700, "BLINK.prg", "epfit"},
      {kAbelQF1700, "BLINK.jed", "epfit", "kept_ProduceConfig=0"},
      {kAbelQF1700, "BLINK.QZB", "epfit"},
      {kAbelQF1700, "sptime.qdl", "epfit"},
      // simprep's report, written by the functional and the timing run.
      {kSchematicQF1700, "simprep.out", "simprep"},
      {kSchematicQF1700, "COUNTER.prg", "epfit"},
      {kSchematicQF1700, "COUNTER.QZB", "epfit"},
      {kSchematicQF1700, "sptime.qdl", "epfit"},
      // QF1810's make tool is qbuild, with its translation and timing data.
      {kAbelQF1810, "wir/BLINK.1", "snth"},
      {kAbelQF1810, "BLINK.bit", "qbuild"},
      {kAbelQF1810, "BLINK.QZB", "qbuild"},
      {kAbelQF1810, "qdlba.qdl", "qbuild"},
      // snl's log, written by the functional and the timing run.
      {kSchematicQF1810, "snl.log", "snl"},
      {kSchematicQF1810, "COUNTER.bit", "qbuild"},
      {kSchematicQF1810, "COUNTER.QZB", "qbuild"},
  };
  std::vector<ProductCase> rows;
  for (const ProductCase& product : products)
    for (Damage damage : {Damage::Deleted, Damage::OneByteChanged}) {
      ProductCase row = product;
      row.damage = damage;
      rows.push_back(row);
    }
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<ProductCase>& info) {
  std::string name =
      std::string(info.param.flow.name) + "_" + info.param.product +
      (info.param.damage == Damage::Deleted ? "_deleted" : "_changed");
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Products, EveryProduct,
                         ::testing::ValuesIn(AllProducts()), RowName);

} // namespace
} // namespace kelt::test
