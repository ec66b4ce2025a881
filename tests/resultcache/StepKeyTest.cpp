// The step key: its text is fixed (a golden key), it travels between
// checkouts and users, and every change of what goes into a step changes
// it (no false hits), while undoing the change gives the old key back.
#include "Checkout.h"

#include "simulate/NetlistBranch.h"
#include "simulate/SimulationOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;
using test::Checkout;
using test::kSheetA;
using test::kSheetASha;

// Fills a key by hand, with no checkout behind it, so the text and its hash depend on KeyText and
// KeyOf alone. The final read back checks the other direction: ReadKeyText must rebuild an equal
// key.
TEST(StepKeyText, GoldenKeyOfAFixedKey) {
  StepKey key;
  key.step = "implement";
  key.design = "cpu.1";
  key.designType = "SCHEMATIC";
  key.family = "QF1200";
  key.part = "QF1204-84-3";
  // The value holds the characters that would break a line-based text. KeyText writes the percent
  // sign as %25, the carriage return as %0D and the line feed as %0A, so the note comes out as
  // 50%25%0D%0A on one line. The space in the option's name stays as it is.
  key.options = {{"placer effort", "2"}, {"note", "50%\r\n"}};
  // An empty hash stands for a file that is not there. It becomes a "missing" line without a hash,
  // so a step that ran without the file gets another key than one that had it.
  key.inputs = {{"SCH/CPU.1", std::string(64, 'a')}, {"SCH/GONE.1", ""}};
  key.tools = {{"qbuild", std::string(64, 'b')}};
  // A variable without a value gets an "unset" line with no equals sign, which keeps it apart from
  // a variable that is set.
  key.environment = {{"QBUILD_OPTIONS", "-v"}, {"EPFIT_OPTIONS", std::nullopt}};
  const std::string text = KeyText(key);
  EXPECT_EQ(text, "KELT step key 2\n"
                  "step implement\n"
                  "design cpu.1\n"
                  "design-type SCHEMATIC\n"
                  "family QF1200\n"
                  "part QF1204-84-3\n"
                  "option placer effort=2\n"
                  "option note=50%25%0D%0A\n"
                  "input " +
                      std::string(64, 'a') +
                      " SCH/CPU.1\n"
                      "missing SCH/GONE.1\n"
                      "tool " +
                      std::string(64, 'b') +
                      " qbuild\n"
                      "env QBUILD_OPTIONS=-v\n"
                      "env EPFIT_OPTIONS unset\n"
                      "end\n");
  // Changing the text above without the version is what this catches.
  EXPECT_EQ(KeyOf(text),
            "f798a24ef3495e1806500324858b46dc4375a21682a05b6db173f4e05347a31d");
  // Equality covers what the text writes in a special form: the escaped note, the missing input's
  // empty hash and the unset variable must all come back.
  EXPECT_EQ(ReadKeyText(text), key);
}

// Each text breaks one rule: nothing at all, an older and a newer version, no end line, an unknown
// word, a hash of two digits instead of 64, a line after the end, and an escape cut short (a%2).
// ReadKeyText must refuse the whole text rather than return the part it could read.
TEST(StepKeyText, OtherTextsAreNoKeys) {
  for (const std::string text :
       {"", "KELT step key 1\nend\n", "KELT step key 3\nend\n",
        "KELT step key 2\nstep x\n", "KELT step key 2\nwhat x\nend\n",
        "KELT step key 2\ninput 12 A\nend\n", "KELT step key 2\nend\nstep x\n",
        "KELT step key 2\nstep a%2\nend\n"})
    EXPECT_FALSE(ReadKeyText(text)) << text;
}

TEST(StepKey, FixtureKeyNamesFilesByContentBelowTheirPlaces) {
  Checkout c;
  const std::string text =
      c.Key(flow::UpdateStage::Implementation, c.Schematic());
  // The checkout's own directory may not show up anywhere in the text, since one absolute path
  // would give every checkout its own key.
  EXPECT_EQ(text.find(c.dir.Path()), std::string::npos) << text;
  // The hash is that of the sheet's content, and the path is relative to the project directory.
  EXPECT_NE(text.find("input " + std::string(kSheetASha) + " SCH/A.1\n"),
            std::string::npos)
      << text;
  // Files outside the project are named below a variable instead of their real place. The search
  // text starts at the blank after the hash, so these checks fix the name and leave the content
  // open.
  EXPECT_NE(text.find(" $KDEV/data/partlist.kdv\n"), std::string::npos);
  EXPECT_NE(text.find(" $SDIR/qmdevs.ptl\n"), std::string::npos);
  EXPECT_NE(text.find(" qbuild\n"), std::string::npos);
  // An unset variable is still recorded, so setting it later changes the key.
  EXPECT_NE(text.find("env QBUILD_OPTIONS unset\n"), std::string::npos);
}

TEST(StepKey, SameDesignInAnotherCheckoutHasTheSameKey) {
  Checkout first;
  const std::string one =
      first.Key(flow::UpdateStage::Implementation, first.Schematic());
  const std::string vhdl =
      first.Key(flow::UpdateStage::Synthesis, first.Vhdl());
  Checkout second;
  // Both checkouts are alive here, so their directories must differ. If they were the same, the
  // equal keys below would prove nothing.
  ASSERT_NE(first.dir.Path(), second.dir.Path());
  EXPECT_EQ(second.Key(flow::UpdateStage::Implementation, second.Schematic()),
            one);
  EXPECT_EQ(second.Key(flow::UpdateStage::Synthesis, second.Vhdl()), vhdl);
}

// Each row changes one thing that goes into the step and undoes it.
struct ChangeRow {
  // Used in failure messages and, with other characters turned into underscores, as the test's
  // name, so two rows must still differ after that replacement.
  const char* what;
  flow::UpdateStage stage;
  bool vhdl;
  // May touch the checkout's files, its fields or the global simulation options. Whatever it
  // alters, undo must put back exactly, because the test compares the whole key text afterwards.
  std::function<void(Checkout&)> change;
  std::function<void(Checkout&)> undo;
  // The step's option record as KELT keeps it, not the fixture's.
  bool keptOptions = false;
};

class ZeroFalseHits : public ::testing::TestWithParam<ChangeRow> {};

TEST_P(ZeroFalseHits, EachChangeMissesAndUndoingItHitsAgain) {
  const ChangeRow& row = GetParam();
  Checkout c;
  // Takes the design's files anew on each call, so no key is built from a list collected before
  // the change.
  auto key = [&] {
    const flow::DesignFiles design = row.vhdl ? c.Vhdl() : c.Schematic();
    return row.keptOptions ? c.KeptKey(row.stage, design)
                           : c.Key(row.stage, design);
  };
  const std::string before = key();
  row.change(c);
  const std::string changed = key();
  EXPECT_NE(KeyOf(changed), KeyOf(before)) << row.what;
  // A miss must also be explainable: a change that gives another hash but no named field fails
  // here.
  const auto fields =
      KeyDifferences(*ReadKeyText(before), *ReadKeyText(changed));
  EXPECT_FALSE(fields.empty()) << row.what;
  row.undo(c);
  // Compares the full text, not just the hash, so a failure shows which line did not come back.
  EXPECT_EQ(key(), before) << row.what;
}

const std::string kOtherA = "-- sheet A\r\nwire a c\r\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, ZeroFalseHits,
    ::testing::Values(
        ChangeRow{
            "one byte of a sheet", flow::UpdateStage::Implementation, false,
            [](Checkout& c) { c.dir.Write("work/proj/SCH/A.1", kOtherA); },
            [](Checkout& c) { c.dir.Write("work/proj/SCH/A.1", kSheetA); }},
        ChangeRow{
            "a new sheet", flow::UpdateStage::Implementation, false,
            [](Checkout& c) { c.dir.Write("work/proj/SCH/C.1", "c\r\n"); },
            [](Checkout& c) { fs::remove(c.dir / "work/proj/SCH/C.1"); }},
        ChangeRow{"the VHDL source", flow::UpdateStage::Synthesis, true,
                  [](Checkout& c) {
                    // Only a second blank is added. The source counts by its bytes, not by its
                    // meaning, so even this must miss.
                    c.dir.Write("work/proj/cpu.vhd", "entity cpu is  end;\n");
                  },
                  [](Checkout& c) {
                    c.dir.Write("work/proj/cpu.vhd", "entity cpu is end;\n");
                  }},
        ChangeRow{"an option", flow::UpdateStage::Implementation, false,
                  [](Checkout& c) { c.options[0].value = "3"; },
                  [](Checkout& c) { c.options[0].value = "2"; }},
        ChangeRow{"the device", flow::UpdateStage::Implementation, false,
                  [](Checkout& c) { c.device.part = "QF1204-84-4"; },
                  [](Checkout& c) { c.device.part = "QF1204-84-3"; }},
        ChangeRow{"the device data", flow::UpdateStage::Implementation, false,
                  [](Checkout& c) {
                    c.dir.Write("inst/kdev/data/partlist.kdv",
                                "QF1204-84-4\r\n");
                  },
                  [](Checkout& c) {
                    c.dir.Write("inst/kdev/data/partlist.kdv",
                                "QF1204-84-3\r\n");
                  }},
        ChangeRow{
            "a tool replaced under the same name",
            flow::UpdateStage::Implementation, false,
            [](Checkout& c) { c.Tool("qbuild", "#!/bin/sh\necho qbuild 2\n"); },
            [](Checkout& c) {
              // Writing the old script again gives a file with a newer time. The old key returns
              // only if the tool is identified by its content and not by when it was written.
              c.Tool("qbuild", "#!/bin/sh\necho qbuild 1\n");
            }},
        ChangeRow{"a declared environment variable",
                  flow::UpdateStage::Implementation, false,
                  [](Checkout& c) { c.variables["QBUILD_OPTIONS"] = "-fast"; },
                  [](Checkout& c) { c.variables.erase("QBUILD_OPTIONS"); }},
        // The modules choice picks simprep over snl.
        ChangeRow{
            "the netlist's modules choice", flow::UpdateStage::Netlist, false,
            [](Checkout&) { SimulationOptions().functional.modulesFlag = 1; },
            [](Checkout&) { SimulationOptions().functional.modulesFlag = 0; },
            true},
        // The FUNCSIM mark picks simprep or the timing batch.
        ChangeRow{"the timing step's TNL mark", flow::UpdateStage::TimingData,
                  false,
                  [](Checkout& c) {
                    // The mark names the fixture's own design, b. A mark for another design would
                    // leave the key unchanged and the row would fail.
                    c.dir.Write("work/proj/KELT.INI",
                                "[settings]\r\nFUNCSIM=TNL:b\r\n");
                  },
                  [](Checkout& c) { fs::remove(c.dir / "work/proj/KELT.INI"); },
                  true}),
    [](const ::testing::TestParamInfo<ChangeRow>& row) {
      // Test names may hold only letters, digits and underscores, so "a new sheet" becomes
      // a_new_sheet. The cast is needed because isalnum is undefined for negative char values.
      std::string name;
      for (const char* p = row.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The dialog remembers its modules choice only after its run: while the
// run asks the cache, the key takes the choice it runs with.
TEST(StepKey, NetlistKeyTakesTheChoiceTheRunningDialogRunsWith) {
  Checkout c;
  // These options belong to the process and not to the checkout, so the test sets its own starting
  // value and puts 0 back at the end for the tests that follow.
  SimulationOptions().functional.modulesFlag = 0;
  const std::string snl = c.KeptKey(flow::UpdateStage::Netlist, c.Schematic());
  std::string simprep;
  {
    // The remembered flag is still 0 here, so simprep can come only from this object. The block
    // ends its life before the flag itself is tried.
    const FunctionalRunChoice running(1);
    simprep = c.KeptKey(flow::UpdateStage::Netlist, c.Schematic());
  }
  EXPECT_NE(simprep, snl);
  EXPECT_NE(simprep.find("option netlister=simprep\n"), std::string::npos)
      << simprep;
  EXPECT_NE(snl.find("option netlister=snl\n"), std::string::npos) << snl;
  SimulationOptions().functional.modulesFlag = 1;
  // Once the choice is remembered, the key must be the same text as during the run. Otherwise the
  // result stored by that run would not be found next time.
  EXPECT_EQ(c.KeptKey(flow::UpdateStage::Netlist, c.Schematic()), simprep);
  SimulationOptions().functional.modulesFlag = 0;
}

// KELT.INI holds one mark for the project: another design's, or an SNL
// mark, leaves this design's timing step on the timing batch, as does no
// mark (the step then asks first, and goes on with the batch or makes
// nothing); only this design's TNL mark takes simprep.
TEST(StepKey, OnlyTheDesignsOwnTnlMarkTakesTheTimingStepElsewhere) {
  Checkout c;
  // Each call replaces the whole KELT.INI, so just the given mark is in force and the order of the
  // calls does not matter.
  auto keyWith = [&](const std::string& mark) {
    c.dir.Write("work/proj/KELT.INI", "[settings]\r\nFUNCSIM=" + mark + "\r\n");
    return c.KeptKey(flow::UpdateStage::TimingData, c.Schematic());
  };
  // The baseline has the right design but the wrong kind of mark. It is first checked to be the
  // batch, runtsim, so that the comparisons in the loop mean more than "all alike".
  const std::string batch = keyWith("SNL:b");
  EXPECT_NE(batch.find("option netlister=runtsim\n"), std::string::npos)
      << batch;
  for (const char* mark : {"", "SNL:decoder", "TNL:decoder"})
    EXPECT_EQ(keyWith(mark), batch) << mark;
  // Kind and design must both match: TNL:decoder above fails on the design, SNL:b on the kind.
  EXPECT_NE(keyWith("TNL:b"), batch);
}

TEST(StepKey, DifferencesNameTheFields) {
  StepKey a;
  a.step = "implement";
  // SCH/B.1 is missing in both keys, so it is no difference and must not be listed.
  a.inputs = {{"SCH/A.1", std::string(64, 'a')}, {"SCH/B.1", ""}};
  a.options = {{"effort", "2"}};
  StepKey b = a;
  b.inputs[0].sha256 = std::string(64, 'c');
  b.inputs.push_back({"SCH/C.1", std::string(64, 'd')});
  b.options[0].value = "3";
  b.family = "QF1700";
  // The order is fixed as well: device, options, then inputs, although the edits above were made
  // in another order. A changed family is reported as the device, and an input found only in the
  // second key is marked as new.
  EXPECT_EQ(KeyDifferences(a, b),
            (std::vector<std::string>{"the device", "the option effort",
                                      "the input SCH/A.1",
                                      "the input SCH/C.1 (new)"}));
  EXPECT_TRUE(KeyDifferences(a, a).empty());
}

TEST(StepKey, OnlyDataStepsAreCached) {
  EXPECT_TRUE(Cacheable(flow::NodeOf(flow::UpdateStage::Netlist)));
  EXPECT_TRUE(Cacheable(flow::NodeOf(flow::UpdateStage::Implementation)));
  // Download is refused, so no stored result can take the place of running it.
  EXPECT_FALSE(Cacheable(flow::NodeOf(flow::UpdateStage::Download)));
}

} // namespace
} // namespace kelt::resultcache
