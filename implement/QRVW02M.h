// Logic of the EPLD options dialog QRVW02F ("Corvat EPLD Design
// Implementation"): the process-wide EPLD options record that EPFIT.OPT and
// the EPLD commands read, the signature kept in KELT.INI (epld_signature),
// the stem proposal, the pin freeze file rule and the accept routine that the
// implementation dialog's OK calls for every family.
#pragma once

#include "core/OptionTable.h"

#include <string>

namespace kelt {

struct EpldOptionsRecord {
  bool IgnorePinAss = false;
  bool FreezePins = false;
  int DriveUnusedIO = 0;
  std::string Signature;
  int ProduceStaticTimRep = 0;
  int ProducePinFreezeFile = 0;
  int ProduceDeviceProgData = 0;

  bool operator==(const EpldOptionsRecord&) const = default;
};

// The record's fields: name, KELT.INI key, the EPFIT.OPT line a set one
// writes (the others choose the fitter's targets), range; defaults as
// initialized above. The signature is kept as epld_signature by the
// dialog's OK and read by StartEPLDOptions.
const OptionTable<EpldOptionsRecord>& EpldOptionFields();

// The process-wide record.
EpldOptionsRecord& EpldOptions();

// Start values, once at start-up: every option off, the signature from the
// project's KELT.INI (epld_signature, trailing blanks removed), or empty
// when the project has no KELT.INI.
void StartEPLDOptions();

struct EpldControl {
  bool enabled = true;
  bool visible = true;
  int value = 0;
  std::string text;
};

struct EpldDialogState {
  EpldControl cbxProduceDeviceProgData;
  EpldControl lblSignature;
  EpldControl txtSignature;
  EpldControl cbxProducePinFreezeFile;
  EpldControl cbxProduceStaticTimRep;
  EpldControl obtFreezePins;
  EpldControl obtIgnorePinAss;
  EpldControl cbxIgnorePinAss; // over obtIgnorePinAss, shown without a .vmf
  EpldControl cbxDriveUnusedIO;
};

// Project directory + design stem + ".vmf", matched in any case.
std::string PinFreezeFilePath();

// The dialog as it loads: the record into the controls, the signature rule,
// the design stem proposed for an empty signature, and Freeze Pins cleared
// and disabled (the check box shown instead) when the design has no pin
// freeze file.
EpldDialogState LoadEPLDDialog();

// txtSignature and lblSignature enabled just while Produce Device
// Programming Data is ticked.
void SignatureRule(EpldDialogState& state);

// The dialog's controls into the record; the signature into KELT.INI's
// epld_signature when the project has a KELT.INI.
void AcceptEPLDOptions(const EpldDialogState& state);
// The same when no dialog is open: the dialog is loaded for it
// (LoadEPLDDialog) and accepted as it loads.
void AcceptEPLDOptions();
// The record as AcceptEPLDOptions() would leave it, without changing it or
// KELT.INI: the options an implementation run takes.
EpldOptionsRecord AcceptedEPLDOptions();

} // namespace kelt
