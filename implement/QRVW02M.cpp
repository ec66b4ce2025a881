// The EPLD options record, its signature in KELT.INI and the rules of its
// dialog.
#include "QRVW02M.h"

#include "core/FileLayer.h"
#include "core/UserPort.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

namespace kelt {
namespace {

// Holds one process-wide record of EPLD options and converts it to and from a plain dialog state,
// so the dialog's rules also work with no window open. DialogOf turns the record into controls and
// applies the loading rules; RecordOf turns controls back into a record. Loading, accepting and
// previewing are all built from that pair, so whatever loading changes, such as a proposed
// signature, reaches the record on accepting. StartEPLDOptions has to run before the others for a
// stored signature to be seen.
inline constexpr const char* kSignatureKey = "epld_signature";

std::string DesignStemAtFirstDot() {
  return CutAtFirstDot(ProjectStatus(STATUS_DESIGN_NAME));
}

} // namespace

const OptionTable<EpldOptionsRecord>& EpldOptionFields() {
  using R = EpldOptionsRecord;
  // Row order matters: EpfitOptText walks this table, so the lines of EPFIT.OPT come out as -i,
  // -f, -u.
  static const OptionTable<R> table = {
      {.name = "IgnorePinAss",
       .key = "kept_IgnorePinAss",
       .produces = "Options FITTER -i",
       .flag = &R::IgnorePinAss},
      {.name = "FreezePins",
       .key = "kept_FreezePins",
       .produces = "Options FITTER -f",
       .flag = &R::FreezePins},
      {.name = "DriveUnusedIO",
       .key = "kept_DriveUnusedIO",
       .produces = "Options FITTER -u",
       .number = &R::DriveUnusedIO},
      {.name = "Signature", .label = "signature", .text = &R::Signature},
      {.name = "ProduceStaticTimRep",
       .key = "kept_ProduceStaticTimRep",
       .label = "static timing report",
       .number = &R::ProduceStaticTimRep},
      {.name = "ProducePinFreezeFile",
       .key = "kept_ProducePinFreezeFile",
       .label = "pin freeze file",
       .number = &R::ProducePinFreezeFile},
      {.name = "ProduceDeviceProgData",
       .key = "kept_ProduceDeviceProgData",
       .label = "device programming data",
       .number = &R::ProduceDeviceProgData},
  };
  return table;
}

EpldOptionsRecord& EpldOptions() {
  static EpldOptionsRecord record;
  return record;
}

void StartEPLDOptions() {
  EpldOptionsRecord& record = EpldOptions();
  // A second call would drop accepted options; only the signature can come back, from KELT.INI.
  record = EpldOptionsRecord{};
  const std::string ini = ProjectIniPath();
  if (Exist(ini))
    record.Signature =
        RTrim(ReadIni(kSettingsSection, kSignatureKey, "", 100, ini));
}

std::string PinFreezeFilePath() {
  return ResolvePath(
      JoinPath(ProjectStatus(STATUS_PROJECT), DesignStemAtFirstDot() + ".vmf"));
}

namespace {

// The dialog as it loads, before events are let through.
EpldDialogState DialogOf(const EpldOptionsRecord& record) {
  EpldDialogState state;
  state.cbxIgnorePinAss.visible = false;
  state.obtIgnorePinAss.value = record.IgnorePinAss ? 1 : 0;
  state.cbxIgnorePinAss.value = record.IgnorePinAss ? 1 : 0;
  state.obtFreezePins.value = record.FreezePins ? 1 : 0;
  state.cbxDriveUnusedIO.value = record.DriveUnusedIO;
  state.txtSignature.text = record.Signature;
  state.cbxProduceStaticTimRep.value = record.ProduceStaticTimRep;
  state.cbxProduceDeviceProgData.value = record.ProduceDeviceProgData;
  state.cbxProducePinFreezeFile.value = record.ProducePinFreezeFile;
  // Reads cbxProduceDeviceProgData, so it must follow the line that sets it; earlier it would see
  // 0 and disable the signature.
  SignatureRule(state);
  // A signature of blanks counts as empty. The stem is filled in even while the box is disabled,
  // and accepting stores it.
  if (RTrim(record.Signature).empty())
    state.txtSignature.text = DesignStemAtFirstDot();
  if (!Exist(PinFreezeFilePath())) {
    state.obtFreezePins.value = 0;
    // RecordOf later reads this flag to learn which Ignore control counts.
    state.obtFreezePins.enabled = false;
    state.cbxIgnorePinAss.visible = true;
  }
  return state;
}

// The dialog's controls over the record.
EpldOptionsRecord RecordOf(const EpldDialogState& state,
                           EpldOptionsRecord record) {
  // Takes the value from the Ignore control that was on view. With Freeze Pins disabled, a check
  // box of 0 gives false even if the radio button still holds 1.
  record.IgnorePinAss = state.obtFreezePins.enabled
                            ? state.obtIgnorePinAss.value == 1
                            : state.cbxIgnorePinAss.value == 1;
  record.FreezePins = state.obtFreezePins.value == 1;
  record.DriveUnusedIO = state.cbxDriveUnusedIO.value;
  record.Signature = state.txtSignature.text;
  record.ProduceStaticTimRep = state.cbxProduceStaticTimRep.value;
  record.ProduceDeviceProgData = state.cbxProduceDeviceProgData.value;
  record.ProducePinFreezeFile = state.cbxProducePinFreezeFile.value;
  return record;
}

} // namespace

EpldDialogState LoadEPLDDialog() {
  EpldDialogState state = DialogOf(EpldOptions());
  User().ProcessEvents();
  return state;
}

void SignatureRule(EpldDialogState& state) {
  // Any value other than 1 disables both controls.
  const bool on = state.cbxProduceDeviceProgData.value == 1;
  state.txtSignature.enabled = on;
  state.lblSignature.enabled = on;
}

void AcceptEPLDOptions(const EpldDialogState& state) {
  EpldOptionsRecord& record = EpldOptions();
  record = RecordOf(state, record);
  const std::string ini = ProjectIniPath();
  if (Exist(ini))
    WriteIni(kSettingsSection, kSignatureKey, record.Signature, ini);
}

void AcceptEPLDOptions() {
  AcceptEPLDOptions(LoadEPLDDialog());
}

EpldOptionsRecord AcceptedEPLDOptions() {
  // Calls DialogOf directly, because LoadEPLDDialog would also process events.
  return RecordOf(DialogOf(EpldOptions()), EpldOptions());
}

} // namespace kelt
