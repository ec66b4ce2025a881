// The implementation options record and the rules of its dialog.
#include "QRVW01M.h"

#include "core/UserPort.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelt {
namespace {

// Clears the value as well as the enabled flag, so that SaveOptions stores 0 for a box the family
// does not offer. Controls that must keep their value are only disabled instead.
void ForceOff(OptionControl& control) {
  control.value = 0;
  control.enabled = false;
}

// The value of a whole number typed into an effort entry, blanks around it
// allowed; false for anything else. The value is capped at 1000000, so a
// huge text never overflows a conversion.
bool ParseEffort(const std::string& text, int& value) {
  // An empty or all-blank text has no first character to find and is refused here. For two blanks,
  // a 3 and a blank, begin is 2 and end is 3, one past the digit.
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos)
    return false;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  int number = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    // Signs and decimal points are refused too, so -1 and 2.5 count as not a number rather than as
    // out of range.
    if (c < '0' || c > '9')
      return false;
    // The cap is applied after each digit, so the largest intermediate result is 10000009, which
    // fits an int.
    number = std::min(number * 10 + (c - '0'), 1000000);
  }
  // Written only on success; a caller's value stays untouched when the text is refused.
  value = number;
  return true;
}

OptionControl& Entry(ImplementationOptionsState& state, Effort effort) {
  return effort == Effort::Placement ? state.intPlacement : state.intRouting;
}

OptionControl& Bar(ImplementationOptionsState& state, Effort effort) {
  return effort == Effort::Placement ? state.sldPlacement : state.sldRouting;
}

// The dialog's check boxes of the 0/1 fields: "cbx" + the field's name,
// with the caption the dialog shows.
struct SwitchBoxRow {
  const char* name;
  const char* caption;
  OptionControl ImplementationOptionsState::*box;
};

// Links a field name to its box in the state. Placement, Routing and CLBS have no row on purpose,
// since no check box shows them, and the functions that load and save treat them separately.
const std::vector<SwitchBoxRow>& SwitchBoxes() {
  using S = ImplementationOptionsState;
  static const std::vector<SwitchBoxRow> boxes = {
      {"KDEVPerformance", "Use KDEV-Performance", &S::cbxKDEVPerformance},
      {"PackDesign", "Pack Design", &S::cbxPackDesign},
      {"TrimUnconnected", "Trim Unconnected Signals", &S::cbxTrimUnconnected},
      {"MergeFFIO", "Merge Flipflops Into I/O", &S::cbxMergeFFIO},
      {"UseGlobalBuffers", "Use Global Buffers For High Fanout Signals",
       &S::cbxUseGlobalBuffers},
      {"CreateRPMS", "Create RPMs for K-MODS Registered Logic",
       &S::cbxCreateRPMS},
      {"UnusedGlobalBuffers", "Unused Global Buffers",
       &S::cbxUnusedGlobalBuffers}};
  return boxes;
}

// Returns null for a field without a check box; callers rely on that to skip such fields, so they
// must test the result.
OptionControl* SwitchBox(ImplementationOptionsState& state,
                         const std::string& name) {
  for (const SwitchBoxRow& row : SwitchBoxes())
    if (name == row.name)
      return &(state.*row.box);
  return nullptr;
}

const OptionControl* SwitchBox(const ImplementationOptionsState& state,
                               const std::string& name) {
  // The cast only lets the two overloads share one search: nothing is written through it, and the
  // result is const again.
  return SwitchBox(const_cast<ImplementationOptionsState&>(state), name);
}

} // namespace

// The names tie this table to SwitchBoxes. A new 0/1 field needs a row in both, or LoadOptions and
// SaveOptions pass over it.
const OptionTable<ImplementationOptionsRecord>& ImplementationOptionFields() {
  using R = ImplementationOptionsRecord;
  // The profile lines as the QF1200A and QF1400 families write them; the
  // QF1100 and QF1200 families turn the efforts into VGN switches.
  static const OptionTable<R> table = {
      {.name = "Placement",
       .key = "kept_Placement",
       .produces = "HTR.PRO placer_effort=N; VGN -Q or -Y",
       .number = &R::Placement,
       .low = kEffortMinimum,
       .high = kEffortMaximum},
      {.name = "Routing",
       .key = "kept_Routing",
       .produces = "HTR.PRO router_effort=N; VGN -A N -R N",
       .number = &R::Routing,
       .low = kEffortMinimum,
       .high = kEffortMaximum},
      {.name = "KDEVPerformance",
       .key = "kept_KDEVPerformance",
       .produces = "HTR.PRO path_timing=false when off",
       .number = &R::KDEVPerformance},
      {.name = "PackDesign",
       .key = "kept_PackDesign",
       .produces = "QDLMAP -F",
       .number = &R::PackDesign},
      {.name = "TrimUnconnected",
       .key = "kept_TrimUnconnected",
       .produces = "QDLPREP savesig=true when off",
       .number = &R::TrimUnconnected},
      {.name = "MergeFFIO",
       .key = "kept_MergeFFIO",
       .produces = "KMODS mergeio=true|false; qbuild -b",
       .number = &R::MergeFFIO},
      {.name = "UseGlobalBuffers",
       .key = "kept_UseGlobalBuffers",
       .produces = "KMODS archopt=true|false; qbuild -b",
       .number = &R::UseGlobalBuffers},
      {.name = "CreateRPMS",
       .key = "kept_CreateRPMS",
       .produces = "KMODS reg_rlocs=true|false; qbuild -b",
       .number = &R::CreateRPMS},
      {.name = "UnusedGlobalBuffers",
       .key = "kept_UnusedGlobalBuffers",
       .produces = "HTR.PRO route_thru_bufg=ok|never",
       .number = &R::UnusedGlobalBuffers},
      {.name = "CLBS",
       .key = "kept_CLBS",
       .produces = "HTR.PRO route_thru_blks=never|limit|ok",
       .number = &R::CLBS,
       .low = 0,
       .high = 2},
  };
  return table;
}

// Handed out by reference, so what SaveOptions or the Defaults button writes is what every later
// caller reads.
ImplementationOptionsRecord& ImplementationOptions() {
  static ImplementationOptionsRecord record;
  return record;
}

void InitImplementationOptions() {
  // The defaults are the member initializers of the record type, so changing one there changes it
  // here too.
  ImplementationOptions() = ImplementationOptionsRecord{};
}

std::string IniFamilyType() {
  return ReadIni(kSettingsSection, "family_type", "", 100, ProjectIniPath());
}

void LoadOptions(ImplementationOptionsState& state,
                 const ImplementationOptionsRecord& record,
                 const std::string& statusFamily,
                 const std::string& iniFamily) {
  EffortScrolled(state, Effort::Routing, record.Routing);
  EffortScrolled(state, Effort::Placement, record.Placement);
  // KELT.INI wins over the status table for this test: with status QF1400 and an INI family of
  // QF1200A, Create RPMs is forced off.
  const std::string family = iniFamily.empty() ? statusFamily : iniFamily;
  const bool noRpms = family == "qf1200a" || family == "QF1200A";
  for (const auto& field : ImplementationOptionFields()) {
    OptionControl* box = SwitchBox(state, field.name);
    if (box == nullptr)
      continue;
    // The address tells which box this is. For the other boxes only the value is set; their
    // enabled flag stays as it was.
    if (noRpms && box == &state.cbxCreateRPMS)
      ForceOff(*box);
    else
      box->value = record.*field.number;
  }
  // A CLBS outside 0 to 2 selects nothing and leaves the option buttons as they are.
  if (record.CLBS >= 0 &&
      record.CLBS < static_cast<int>(state.optCLBS.size())) {
    OptionControl& element =
        state.optCLBS[static_cast<std::size_t>(record.CLBS)];
    // A reload by the Defaults button works on a state already adapted to its family, where an
    // element may be disabled. Such an element is not selected again.
    if (element.enabled) {
      // Option buttons of one group: selecting one clears the others.
      for (OptionControl& other : state.optCLBS)
        other.value = 0;
      element.value = 1;
    }
  }
}

void AdaptToFamily(ImplementationOptionsState& state,
                   const std::string& statusFamily,
                   const std::string& iniFamily) {
  // The INI family can refine a status of QF1200 but not replace another one: QF1200 with QF1200A
  // in the INI gives QF1200A, QF1200 with an empty INI stays QF1200, and QF1400 stays QF1400
  // whatever the INI holds.
  const bool useIni = statusFamily == "qf1200" ||
                      (statusFamily == "QF1200" && !iniFamily.empty());
  const std::string& family = useIni ? iniFamily : statusFamily;
  if (family == "QF1100" || family == "QF1200") {
    // Pack Design and Trim Unconnected Signals are not in this list and stay usable for both
    // families.
    for (OptionControl* box :
         {&state.cbxKDEVPerformance, &state.cbxUnusedGlobalBuffers,
          &state.cbxMergeFFIO, &state.cbxUseGlobalBuffers,
          &state.cbxCreateRPMS})
      ForceOff(*box);
    for (OptionControl& element : state.optCLBS)
      ForceOff(element);
    // Only disabled, not cleared, so the bars keep the record's efforts and OK writes the same
    // numbers back.
    for (OptionControl* control :
         {&state.Mh3dFrame2, &state.lblLeft, &state.lblRight,
          &state.sldPlacement, &state.intPlacement, &state.sldRouting,
          &state.intRouting})
      control->enabled = false;
  } else if (family == "QF1200A") {
    for (OptionControl& element : state.optCLBS)
      element.enabled = true;
  } else if (family == "QF1400") {
    // With CLBS 0 in the record, LoadOptions selects None and this clears it, so no element is
    // selected at all. The form's Push has to be able to show that.
    ForceOff(state.optCLBS[0]);
    ForceOff(state.cbxPackDesign);
  }
}

namespace {

// LoadOptions, then AdaptToFamily, for the status table's family and
// KELT.INI's.
void LoadForCurrentFamily(ImplementationOptionsState& state) {
  // Both families are read once into local strings, so the two steps judge the same pair even
  // though events are processed between them.
  const std::string statusFamily = ProjectStatus(STATUS_FAMILY);
  const std::string iniFamily = IniFamilyType();
  LoadOptions(state, ImplementationOptions(), statusFamily, iniFamily);
  User().ProcessEvents();
  AdaptToFamily(state, statusFamily, iniFamily);
}

} // namespace

// Starts from a fresh state in which every control is enabled; the family rules then take away
// what is not offered.
ImplementationOptionsState OpenImplementationOptions() {
  ImplementationOptionsState state;
  LoadForCurrentFamily(state);
  return state;
}

// Resets the process-wide record at once, not only when OK is pressed, because
// LoadForCurrentFamily reads its values from there.
void ImplementationOptionsDefaults(ImplementationOptionsState& state) {
  InitImplementationOptions();
  LoadForCurrentFamily(state);
}

void SaveOptions(const ImplementationOptionsState& state,
                 ImplementationOptionsRecord& record) {
  // The bars are the source, not the entry texts: after a rejected text the entry shows 1 while
  // the bar still holds the last valid effort.
  record.Placement = state.sldPlacement.value;
  record.Routing = state.sldRouting.value;
  for (const auto& field : ImplementationOptionFields())
    if (const OptionControl* box = SwitchBox(state, field.name))
      record.*field.number = box->value;
  // The first selected element wins. When a family has forced all three off, the loop finds none
  // and the record's earlier CLBS survives for a later family that offers it.
  for (std::size_t i = 0; i < state.optCLBS.size(); ++i) {
    if (state.optCLBS[i].value == 1) {
      record.CLBS = static_cast<int>(i);
      break;
    }
  }
}

// Keeps bar and entry in step and checks no range. The form's bar is limited to 1 to 4 already,
// and LoadOptions passes the record's numbers as they are.
void EffortScrolled(ImplementationOptionsState& state, Effort effort,
                    int value) {
  Bar(state, effort).value = value;
  Entry(state, effort).text = std::to_string(value);
}

bool EffortEntered(ImplementationOptionsState& state, Effort effort,
                   const std::string& text) {
  int value = 0;
  // The range is tested only after the text has parsed: 4 is taken, while 0, 5 and an empty text
  // fall through to the message.
  if (ParseEffort(text, value) && value >= kEffortMinimum &&
      value <= kEffortMaximum) {
    Bar(state, effort).value = value;
    Entry(state, effort).text = std::to_string(value);
    return true;
  }
  const bool placement = effort == Effort::Placement;
  ShowBox(placement ? "Placement must be in the range 1 to 4"
                    : "Routing must be in the range 1 to 4",
          Icon::Information, Buttons::Ok, placement ? "Placement" : "Routing");
  // The entry's own reset of an invalid value: back to its minimum. The
  // scroll bar, and with it the value OK saves, keeps the last valid one.
  Entry(state, effort).text = std::to_string(kEffortMinimum);
  return false;
}

// Runs the dialog's own loading rules on a scratch state, so the answer cannot drift from what the
// dialog shows, and the record is not changed. With CreateRPMS 1, status QF1400 and an empty INI
// family gives true; status QF1200 with QF1200A in the INI gives false.
bool CreateRPMsBoxOn(const ImplementationOptionsRecord& record,
                     const std::string& statusFamily,
                     const std::string& iniFamily) {
  ImplementationOptionsState state;
  LoadOptions(state, record, statusFamily, iniFamily);
  AdaptToFamily(state, statusFamily, iniFamily);
  return state.cbxCreateRPMS.value == 1;
}

std::string SwitchCaption(const std::string& field) {
  for (const SwitchBoxRow& row : SwitchBoxes())
    if (field == row.name)
      return row.caption;
  return {};
}

bool SwitchOffered(const std::string& field, const std::string& statusFamily,
                   const std::string& iniFamily) {
  ImplementationOptionsState state;
  // A default record is enough, because the enabled flags depend on the families and not on the
  // stored values. PackDesign gives false for QF1400 and true for QF1200A; CLBS gives false
  // because it has no check box.
  LoadOptions(state, ImplementationOptionsRecord{}, statusFamily, iniFamily);
  AdaptToFamily(state, statusFamily, iniFamily);
  const OptionControl* box = SwitchBox(state, field);
  return box != nullptr && box->enabled;
}

// Reads the status table and KELT.INI on every call, so the answer follows a change of family
// without the dialog being opened.
bool CreateRPMsBoxOn() {
  return CreateRPMsBoxOn(ImplementationOptions(), ProjectStatus(STATUS_FAMILY),
                         IniFamilyType());
}

} // namespace kelt
