// The EPLD options record: its start values and the signature in KELT.INI,
// the dialog as it loads (stem proposal, pin freeze file rule, signature
// rule) and the accept routine the implementation dialog calls on every OK.
#include "ImplementationFixture.h"

#include "implement/QRVW02M.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

// The family with the EPLD tool chain, shared by the tests here.
const DeviceChoice kEpld{"QF1700", "7032", "PC44", "-10"};

// The signature line sits between two other keys. It must bring its own line end, or be empty to
// leave the key out, so comparing with Ini() also shows whether a rewrite kept the key's place.
std::string Ini(const std::string& signatureLine) {
  return "[settings]\r\ndesign_type=SCHEMATIC\r\n" + signatureLine +
         "family_type=QF1700\r\n";
}

TEST(StartEPLDOptions, SignatureFromKeltIniWithoutTrailingBlanks) {
  // The inner blank is part of the signature and only the three trailing ones go: "CAFE 01   "
  // becomes "CAFE 01".
  ImplementationProject project(kEpld, "top.1",
                                Ini("epld_signature=CAFE 01   \r\n"));
  // The fixture has already run StartEPLDOptions once. Filling every field with another value
  // makes the second call prove that it resets them all.
  EpldOptions() = {true, true, 1, "old", 1, 1, 1};
  StartEPLDOptions();
  EXPECT_EQ(EpldOptions(),
            (EpldOptionsRecord{false, false, 0, "CAFE 01", 0, 0, 0}));
}

TEST(StartEPLDOptions, NoKeltIniGivesAnEmptySignatureAndNoBox) {
  // An empty text means no KELT.INI is written; the old signature must still be cleared rather
  // than kept.
  ImplementationProject project(kEpld, "top.1", "");
  EpldOptions().Signature = "old";
  StartEPLDOptions();
  EXPECT_EQ(EpldOptions().Signature, "");
  EXPECT_TRUE(project.user.boxes.empty());
}

// The stem is the design name without its extension, top.1 to top. The proposal is filled in even
// though the entry is disabled.
TEST(LoadEPLDDialog, EmptySignatureProposesTheDesignStem) {
  ImplementationProject project(kEpld, "top.1", Ini(""));
  const EpldDialogState state = LoadEPLDDialog();
  EXPECT_EQ(state.txtSignature.text, "top");
  // Produce Device Programming Data is off: the entry is disabled.
  EXPECT_FALSE(state.txtSignature.enabled);
  EXPECT_FALSE(state.lblSignature.enabled);
}

TEST(LoadEPLDDialog, RecordIntoControlsWithAPinFreezeFile) {
  ImplementationProject project(kEpld, "top.1", Ini(""));
  project.Write("TOP.VMF", "pins\r\n"); // found in any case
  // Freeze pins is on and programming data is on, so both the option button and the signature
  // entry are expected to be usable.
  EpldOptions() = {false, true, 1, "SIG7", 1, 0, 1};
  const EpldDialogState state = LoadEPLDDialog();
  EXPECT_TRUE(state.obtFreezePins.enabled);
  EXPECT_EQ(state.obtFreezePins.value, 1);
  EXPECT_EQ(state.obtIgnorePinAss.value, 0);
  // While a pin freeze file exists the choice is made with the two option buttons, and the check
  // box that replaces them stays hidden.
  EXPECT_FALSE(state.cbxIgnorePinAss.visible);
  EXPECT_EQ(state.cbxDriveUnusedIO.value, 1);
  EXPECT_EQ(state.txtSignature.text, "SIG7");
  EXPECT_TRUE(state.txtSignature.enabled);
  EXPECT_EQ(state.cbxProduceStaticTimRep.value, 1);
  EXPECT_EQ(state.cbxProducePinFreezeFile.value, 0);
  EXPECT_EQ(state.cbxProduceDeviceProgData.value, 1);

  // Accepting an untouched dialog must give back exactly the record it was loaded from.
  AcceptEPLDOptions(state);
  EXPECT_EQ(EpldOptions(),
            (EpldOptionsRecord{false, true, 1, "SIG7", 1, 0, 1}));
}

TEST(LoadEPLDDialog, NoPinFreezeFileTurnsFreezePinsIntoTheCheckBox) {
  ImplementationProject project(kEpld, "top.1", Ini(""));
  // A choice recorded earlier, when there may have been a pin freeze file; this project has none,
  // so loading must drop it.
  EpldOptions().FreezePins = true;
  EpldOptions().IgnorePinAss = false;
  EpldDialogState state = LoadEPLDDialog();
  EXPECT_FALSE(state.obtFreezePins.enabled);
  EXPECT_EQ(state.obtFreezePins.value, 0);
  EXPECT_TRUE(state.cbxIgnorePinAss.visible);

  // IgnorePinAss follows the check box, whatever the option button shows.
  state.obtIgnorePinAss.value = 0;
  state.cbxIgnorePinAss.value = 1;
  AcceptEPLDOptions(state);
  EXPECT_TRUE(EpldOptions().IgnorePinAss);
  // Accepting writes the switched-off button back, so the recorded freeze choice is lost and not
  // just hidden.
  EXPECT_FALSE(EpldOptions().FreezePins);
}

TEST(SignatureRule, TurningProgrammingDataOffKeepsTheTextThatOkStores) {
  ImplementationProject project(kEpld, "top.1", Ini("epld_signature=AB12\r\n"));
  StartEPLDOptions();
  // Switched on so that the dialog loads with the signature entry enabled and the rule has
  // something to turn off.
  EpldOptions().ProduceDeviceProgData = 1;
  EpldDialogState state = LoadEPLDDialog();
  EXPECT_TRUE(state.txtSignature.enabled);
  state.txtSignature.text = "NEW9";
  state.cbxProduceDeviceProgData.value = 0;
  // Changing a field of the state triggers nothing by itself, so the rule is called by hand, after
  // the box has its new value.
  SignatureRule(state);
  EXPECT_FALSE(state.txtSignature.enabled);
  EXPECT_FALSE(state.lblSignature.enabled);
  EXPECT_EQ(state.txtSignature.text, "NEW9");

  AcceptEPLDOptions(state);
  EXPECT_EQ(EpldOptions().Signature, "NEW9");
  EXPECT_EQ(EpldOptions().ProduceDeviceProgData, 0);
  // The new value replaces the old one in place, and the keys around it keep their order.
  EXPECT_EQ(project.Read("KELT.INI"), Ini("epld_signature=NEW9\r\n"));
}

// Called without a state, the routine works from the record alone: the empty signature becomes the
// stem of cpu.abl. KELT.INI has no such key yet, so it is added after the last one.
TEST(AcceptEPLDOptions, WithoutTheDialogStoresTheStemOnFirstOk) {
  ImplementationProject project(kEpld, "cpu.abl", Ini(""));
  AcceptEPLDOptions();
  EXPECT_EQ(EpldOptions().Signature, "cpu");
  EXPECT_EQ(project.Read("KELT.INI"),
            "[settings]\r\ndesign_type=SCHEMATIC\r\nfamily_type=QF1700\r\n"
            "epld_signature=cpu\r\n");
  EXPECT_TRUE(project.user.boxes.empty());
}

// The record gets the stem all the same; an absent KELT.INI is neither created nor reported.
TEST(AcceptEPLDOptions, NoKeltIniIsNotCreated) {
  ImplementationProject project(kEpld, "cpu.abl", "");
  AcceptEPLDOptions();
  EXPECT_EQ(EpldOptions().Signature, "cpu");
  EXPECT_EQ(project.Listing(), "");
  EXPECT_TRUE(project.user.boxes.empty());
}

} // namespace
} // namespace kelt::test
