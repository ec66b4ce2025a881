// Logic of the implementation options dialog QRVW01F ("Corvat Implementation
// Options"): the process-wide FPGA options record that the profile writers
// and the make command read, which controls a family offers, the effort
// range check, and what OK stores. The form mirrors
// ImplementationOptionsState into its widgets; every rule lives here.
#pragma once

#include "core/OptionTable.h"

#include <array>
#include <string>

namespace kelt {

// The FPGA implementation options, kept for the program run only.
struct ImplementationOptionsRecord {
  int Placement = 2; // effort 1 (fastest) to 4 (best results)
  int Routing = 2;
  int KDEVPerformance = 1;
  int PackDesign = 0;
  int TrimUnconnected = 1;
  int MergeFFIO = 0;
  int UseGlobalBuffers = 0;
  int CreateRPMS = 0;
  int UnusedGlobalBuffers = 1;
  int CLBS = 2; // 0 None, 1 Partially Used, 2 Any

  bool operator==(const ImplementationOptionsRecord&) const = default;
};

// The record's fields: name, KELT.INI key, what each writes into HTR.PRO or
// ZPF.PRO, range; defaults as initialized above. The 0/1 fields are the
// switches an exploration may turn.
const OptionTable<ImplementationOptionsRecord>& ImplementationOptionFields();

// The process-wide record.
ImplementationOptionsRecord& ImplementationOptions();
// Sets the record to its defaults: at start-up and by the Defaults button.
void InitImplementationOptions();

inline constexpr int kEffortMinimum = 1;
inline constexpr int kEffortMaximum = 4;

// One control: check boxes and option buttons use value 0/1, scroll bars
// their position, entries their text.
struct OptionControl {
  bool enabled = true;
  int value = 0;
  std::string text;
};

struct ImplementationOptionsState {
  OptionControl Mh3dFrame2; // "Implementation Effort"
  OptionControl lblLeft;
  OptionControl lblRight;
  OptionControl intPlacement;
  OptionControl sldPlacement;
  OptionControl intRouting;
  OptionControl sldRouting;
  OptionControl cbxKDEVPerformance;
  OptionControl cbxPackDesign;
  OptionControl cbxTrimUnconnected;
  OptionControl cbxMergeFFIO;
  OptionControl cbxUseGlobalBuffers;
  OptionControl cbxCreateRPMS;
  OptionControl cbxUnusedGlobalBuffers;
  std::array<OptionControl, 3> optCLBS; // value 1: the selected element
};

// The family of the project's KELT.INI (family_type), empty when unset.
std::string IniFamilyType();

// Record into controls. iniFamily is KELT.INI's family_type; when empty the
// status family decides whether Create RPMs is forced off (QF1200A).
void LoadOptions(ImplementationOptionsState& state,
                 const ImplementationOptionsRecord& record,
                 const std::string& statusFamily, const std::string& iniFamily);

// The family table: which controls the family forces off, disables or
// enables. Families are compared letter for letter.
void AdaptToFamily(ImplementationOptionsState& state,
                   const std::string& statusFamily,
                   const std::string& iniFamily);

// The dialog as it loads for the current project: LoadOptions, then
// AdaptToFamily, from the record, the status table and KELT.INI.
ImplementationOptionsState OpenImplementationOptions();

// Defaults button: the record to its defaults, then LoadOptions and
// AdaptToFamily on the open dialog.
void ImplementationOptionsDefaults(ImplementationOptionsState& state);

// Controls into the record (OK). Disabled boxes count with their value; CLBS
// stays as it was when no element is selected.
void SaveOptions(const ImplementationOptionsState& state,
                 ImplementationOptionsRecord& record);

enum class Effort { Placement, Routing };

// A scroll bar moved: its entry shows the new value.
void EffortScrolled(ImplementationOptionsState& state, Effort effort,
                    int value);

// The text typed into an effort entry. A whole number from 1 to 4 moves the
// scroll bar; anything else (out of range, empty, not a number, too long)
// shows "Placement must be in the range 1 to 4" titled "Placement" (or the
// routing text); the entry is set back to its minimum, 1, while the scroll
// bar keeps its value. True when the value was taken.
bool EffortEntered(ImplementationOptionsState& state, Effort effort,
                   const std::string& text);

// Whether the Create RPMs box is on as the dialog presents it for the
// family: ticked in the record and not forced off (QF1100, QF1200 and
// QF1200A show it off). The make command's -b switch depends on it.
bool CreateRPMsBoxOn(const ImplementationOptionsRecord& record,
                     const std::string& statusFamily,
                     const std::string& iniFamily);
// The same for the current record, status table and KELT.INI.
bool CreateRPMsBoxOn();

// The caption of the dialog's check box for a 0/1 field of the options
// table ("Merge Flipflops Into I/O" for MergeFFIO); empty for a field the
// dialog shows no box for.
std::string SwitchCaption(const std::string& field);
// Whether the dialog, as it opens for the family, lets the user turn the
// field's box (a box the family disables or forces off is not offered).
bool SwitchOffered(const std::string& field, const std::string& statusFamily,
                   const std::string& iniFamily);

} // namespace kelt
