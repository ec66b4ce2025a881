// The design-entry dialog's rules and the module's remembered state.
#include "DENT01M.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Help.h"
#include "core/Launcher.h"
#include "core/UserPort.h"
#include "core/VerificationHook.h"
#include "entry/DeviceData.h"
#include "entry/FamilySelection.h"
#include "project/DesignEntryFileList.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <utility>

namespace kelt {
namespace {

// DesignTypeRowFor falls back to the last row by its index, so ABEL must stay third when rows are
// added or moved. An empty sub-directory means that the design files lie in the project directory
// itself.
constexpr DesignTypeRow kDesignTypes[] = {
    {DESIGN_TYPE_SCHEMATIC, "optSchematic", "SCH", "*.1", "Start Scriba"},
    {DESIGN_TYPE_VHDL, "optVHDL", "", "*.VHD", "Start Synthar"},
    {DESIGN_TYPE_ABEL, "OptABEL", "", "*.ABL", "Start Abelix"},
};

// Vendor profiles larger than this are not searched for part and speed.
constexpr std::int64_t kMaxProfileBytes = 8000;
// The project label shows directories up to this length whole.
constexpr std::size_t kProjectLabelWhole = 36;
constexpr int kIniBuffer = 100;

// What outlives a single dialog. subDirectory and pattern follow the design type chosen last, and
// lastFilter is the filter the current selection belongs to, which is how a refresh tells a new
// filter from a repeated one.
struct ModuleState {
  DesignEntryState remembered;
  std::string lastFilter;
  std::string subDirectory;
  std::string pattern;
  bool startToolFlag = false;
  ImplementationPartHook implementationPart;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// For the project /p, the schematic row's SCH gives the SCH directory below /p; the other types
// give /p.
std::string DesignDirectory(const std::string& subDirectory) {
  const std::string project = ProjectStatus(STATUS_PROJECT);
  return subDirectory.empty() ? project : JoinPath(project, subDirectory);
}

// The list of the design directory; false with the error number when the
// directory cannot be listed.
bool ListDesignFiles(DesignEntryDialog& dialog, const std::string& pattern,
                     int& error) {
  dialog.listPath = DesignDirectory(State().subDirectory);
  dialog.listPattern = pattern;
  dialog.files = ListMatchingFiles(dialog.listPath, pattern);
  // The error number is taken straight after the listing, before another file operation can
  // replace it. The dialog's path, pattern and files have been overwritten by then, even when the
  // listing failed.
  error = DosError() ? WhichError() : 0;
  return error == 0;
}

} // namespace

// An empty or unknown type gets the ABEL row, so callers need no check of their own. The reference
// points into the constant table and stays valid.
const DesignTypeRow& DesignTypeRowFor(const std::string& type) {
  for (const DesignTypeRow& row : kDesignTypes)
    if (type == row.status)
      return row;
  return kDesignTypes[2];
}

// --- process-wide state
// -------------------------------------------------------

DesignEntryState& RememberedDesignEntry() {
  return State().remembered;
}

// The sub-directory, the pattern and the installed hook are left as they are; the next
// SetDesignType sets the first two.
void DesignEntryDefaults() {
  ModuleState& state = State();
  state.remembered = DesignEntryState{};
  state.lastFilter.clear();
  state.startToolFlag = false;
}

const std::string& LastFilter() {
  return State().lastFilter;
}
bool StartToolFlag() {
  return State().startToolFlag;
}
void SetStartToolFlag(bool start) {
  State().startToolFlag = start;
}
const std::string& DesignSubDirectory() {
  return State().subDirectory;
}
const std::string& DesignFilePattern() {
  return State().pattern;
}

// Replaces the hook installed before; with an empty one, ReadPartAndSpeed only updates the status
// table.
void SetImplementationPartHook(ImplementationPartHook hook) {
  State().implementationPart = std::move(hook);
}

// --- the dialog
// ------------------------------------------------------------------

void DENT01FFormLoad(DesignEntryDialog& dialog) {
  const std::string project = ProjectStatus(STATUS_PROJECT);
  const std::string type = ProjectStatus(STATUS_DESIGN_TYPE);
  // The type is put right in the status table first, because SetDesignType below reads it from
  // there.
  if (type != DESIGN_TYPE_SCHEMATIC && type != DESIGN_TYPE_VHDL)
    ProjectStatus(STATUS_DESIGN_TYPE, DESIGN_TYPE_ABEL);
  dialog.startTool = State().remembered.startTool;

  // SetDesignType records the first listed file as the design name, which would lose the project's
  // own choice. The name is therefore kept here and put back afterwards; without one, the first
  // file stands.
  const std::string kept = ProjectStatus(STATUS_DESIGN_NAME);
  SetDesignType(dialog, ProjectStatus(STATUS_DESIGN_TYPE));
  if (!kept.empty())
    ProjectStatus(STATUS_DESIGN_NAME, kept);
  dialog.designSelected = ProjectStatus(STATUS_DESIGN_NAME);

  FamilyFromSketcherLines(project);
  dialog.familyLabel = FamilyLabel();
  dialog.projectLabel = ProjectLabel(project);
  // With the filter noted as already used, a refresh under the same filter keeps the design shown
  // instead of jumping to the first file.
  State().lastFilter = dialog.filter;
  dialog.compileVisible = false;
}

// Makes the type current in the dialog, the module state and the status table together. It also
// replaces the recorded design name with the first file found, or resets it when there is none, so
// a caller that needs the old name must save it first.
void SetDesignType(DesignEntryDialog& dialog, const std::string& type) {
  const DesignTypeRow& row = DesignTypeRowFor(type);
  dialog.selectedOption = row.option;
  State().subDirectory = row.subDirectory;
  State().pattern = row.pattern;
  ProjectStatus(STATUS_DESIGN_TYPE, row.status);
  dialog.checkBoxCaption = row.caption;
  dialog.filter = row.pattern;
  // A design directory that cannot be listed shows an empty list here; the
  // refresh that follows a type click reports it.
  int error = 0;
  ListDesignFiles(dialog, row.pattern, error);
  if (!dialog.files.empty()) {
    dialog.designSelected = dialog.files.front();
    ProjectStatus(STATUS_DESIGN_NAME, dialog.files.front());
  } else {
    dialog.designSelected.clear();
    ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
  }
  // Comes last, so that events handled here find the type, the list and the selection already in
  // agreement.
  User().ProcessEvents();
}

void RefreshDesignList(DesignEntryDialog& dialog) {
  int error = 0;
  // On failure lastFilter is left alone, so a changed filter still counts as new once the
  // directory can be listed.
  if (!ListDesignFiles(dialog, dialog.filter, error)) {
    if (error == DOSERR_PATH_NOT_FOUND)
      ShowBox("Error: Project directory does not exist", Icon::Exclamation,
              Buttons::Ok, kDesignEntryTitle);
    else
      ShowBox("Error: " + FormatNumber(error) + " occurred DENT01FFormLoad",
              Icon::Stop, Buttons::Ok, kDesignEntryTitle);
    return;
  }
  // Only a changed filter moves the selection: going from *.1 to *.2 selects the first *.2 file,
  // while a repeated *.1 keeps the name, even one typed for a design that does not exist yet. The
  // status table gets the name on OK.
  if (dialog.filter != State().lastFilter) {
    dialog.designSelected =
        dialog.files.empty() ? std::string() : dialog.files.front();
    State().lastFilter = dialog.filter;
  }
}

void DENT01FoptClick(DesignEntryDialog& dialog, const std::string& type) {
  const DesignTypeRow& row = DesignTypeRowFor(type);
  if (std::string(row.status) != DESIGN_TYPE_VHDL)
    dialog.compileVisible = false;
  SetDesignType(dialog, row.status);
  // Set before the refresh, so that it sees an unchanged filter and keeps the selection
  // SetDesignType just made. The second listing is there to report a directory that cannot be
  // read.
  State().lastFilter = row.pattern;
  dialog.filter = row.pattern;
  RefreshDesignList(dialog);
}

void DENT01FtxtFilterEnter(DesignEntryDialog& dialog) {
  RefreshDesignList(dialog);
}

void DENT01FcmbFileListClick(DesignEntryDialog& dialog,
                             const std::string& fileName) {
  dialog.designSelected = fileName;
}

// Returns true when the dialog may close. Otherwise it beeps, says why and leaves the dialog open
// for another try.
bool DENT01FcmdOK(DesignEntryDialog& dialog) {
  const std::string project = ProjectStatus(STATUS_PROJECT);
  const std::string type = ProjectStatus(STATUS_DESIGN_TYPE);
  const std::string family = ProjectStatus(STATUS_FAMILY);
  const std::string designPart = ProjectStatus(STATUS_PART);

  // A name of blanks only counts as no name.
  std::string name = RTrim(dialog.designSelected);
  if (name.empty())
    ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
  else
    ProjectStatus(STATUS_DESIGN_NAME, name);
  // The design file need not exist yet: a new name is how a new design is
  // started in its editor, so the name is recorded either way.

  bool mayClose = false;
  std::string message;
  if (!family.empty() && !project.empty() && !type.empty() && !name.empty()) {
    const std::string ini = ProjectIniPath();
    // The settings are written only into an existing project file, and its absence does not keep
    // the dialog from closing. They are written before the device data is loaded, so they stay
    // even if that fails.
    if (Exist(ini))
      WriteIni(kSettingsSection, "design_type", type, ini);
    if (Exist(ini))
      WriteIni(kSettingsSection, "design_name", name, ini);
    if (Exist(ini))
      WriteIni(kSettingsSection, "design_part", designPart, ini);
    if (LoadDeviceData())
      mayClose = true;
    else
      message = "Problem loading Corvat Device Data";
    // The outcome here does not decide whether the dialog closes: a missing or unusable profile
    // leaves the part data as it was.
    ReadPartAndSpeed();
    State().remembered.startTool = dialog.startTool;
  } else {
    // This message covers project, name and type. If it comes back empty, the family is the one
    // thing missing.
    message = IncompleteChoiceMessage(project, name, type);
    if (message.empty())
      message = kMissingFamilyMessage;
  }

  if (mayClose) {
    State().startToolFlag = dialog.startTool == 1;
    dialog.downloadEnabled = family != "QF1700";
    return true;
  }
  User().Beep();
  ShowBox(message, Icon::Exclamation, Buttons::Ok, kDesignEntryTitle);
  return false;
}

void DENT01FcmdCancel(DesignEntryDialog& /*dialog*/) {
  // The remembered check box is not touched, so the next dialog opens with the state last
  // accepted.
  State().startToolFlag = false;
}

void DENT01FcmdProjMgr(DesignEntryDialog& dialog) {
  // The project manager's status is not ours to see; the verification
  // after it judges what it left.
  (void)WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal, {},
                   true);
  RunProjectVerification(2);
  // The verification may have switched the type (to SCHEMATIC): the
  // options, the pattern and the list follow the status table, so that the
  // list never offers files of another type than the one recorded.
  const DesignTypeRow& row =
      DesignTypeRowFor(ProjectStatus(STATUS_DESIGN_TYPE));
  // Set field by field, because SetDesignType would also overwrite the recorded design name.
  dialog.selectedOption = row.option;
  State().subDirectory = row.subDirectory;
  State().pattern = row.pattern;
  dialog.checkBoxCaption = row.caption;
  dialog.filter = row.pattern;
  RefreshDesignList(dialog);
  // The project may have changed under the same filter, in which case the refresh keeps the old
  // selection; the first file of the new list is therefore chosen here.
  dialog.designSelected =
      dialog.files.empty() ? std::string() : dialog.files.front();
  dialog.familyLabel = FamilyLabel();
  dialog.projectLabel = ProjectLabel(ProjectStatus(STATUS_PROJECT));
  const std::string part = UpperCase(RTrim(ReadIni(
      kSettingsSection, "design_part", "", kIniBuffer, ProjectIniPath())));
  ProjectStatus(STATUS_PART, part.empty() ? std::string(STATUS_RESET) : part);
}

void DENT01FcmdLibraryListEditor() {
  // An editor the designer closes: a failed start has had its box.
  (void)WinLaunch2(APP_LIBRIX, Command("librix"), WindowStyle::Normal, {},
                   true);
}

void DENT01FcmdSelectFamily(DesignEntryDialog& dialog) {
  ChangeFamily(
      [&dialog](const std::string&) { dialog.familyLabel = FamilyLabel(); });
  // Set once more after the call, so the label is right even if the callback did not run.
  dialog.familyLabel = FamilyLabel();
}

void DENT01FcmdHelp() {
  ShowHelpTopic(HELP_DESIGN_ENTRY);
}

// --- texts and rules
// ---------------------------------------------------------------

std::string ProjectLabel(const std::string& projectDirectory) {
  std::string shown = projectDirectory;
  // A path of 50 characters is shown as 40: its first 3, three dots and its last 34, so that both
  // the root and the project's own directory can be read.
  if (shown.size() > kProjectLabelWhole)
    shown = shown.substr(0, 3) + "..." + shown.substr(shown.size() - 34);
  return "Project: " + shown;
}

std::string FamilyLabel() {
  // The project file's family goes before the status table, which serves only when the file gives
  // none.
  const std::string family = ReadIni(kSettingsSection, "family_type", "",
                                     kIniBuffer, ProjectIniPath());
  return "Family: " + (family.empty() ? ProjectStatus(STATUS_FAMILY) : family);
}

std::string IncompleteChoiceMessage(const std::string& projectDirectory,
                                    const std::string& designName,
                                    const std::string& designType) {
  // The first missing item stands alone and later ones are joined with "and a". An empty result
  // means that all three are present.
  std::string message;
  if (projectDirectory.empty())
    message += " Project ";
  if (designName.empty())
    message += message.empty() ? " Design Name " : " and a Design Name ";
  if (designType.empty())
    message += message.empty() ? " Type " : " and a Type";
  if (message.empty())
    return {};
  return "You must select a " + RTrim(message) + ".";
}

// Takes part, package and speed from the project's ZPF.PRO, all three or none: any failure or
// missing value leaves the status table unchanged and the hook uncalled.
void ReadPartAndSpeed() {
  const std::string project = ProjectStatus(STATUS_PROJECT);
  const std::string path = JoinPath(project, "ZPF.PRO");
  const int number = FreeFile();
  FOpens(path, number);
  if (CheckDosError("opening " + path + " Fopens for Part and Speed search"))
    return;
  const std::int64_t length = FLof(number);
  // An oversized profile is passed over without a message, but the file number is still given
  // back.
  if (DosError() || length > kMaxProfileBytes) {
    FClose(number);
    return;
  }
  const std::string buffer = FGet(number, static_cast<std::size_t>(length));
  // The result is only kept here, so that the file is closed before a failed read ends the search.
  const bool readFailed =
      CheckDosError("reading " + path + " FGet for Part and Speed search");
  const std::string partValue = ValueAfterKey(buffer, "Part ");
  const std::string speed = ValueAfterKey(buffer, "Speed ");
  FClose(number);
  // The close check stands first because a failed read would otherwise skip it.
  if (CheckDosError("closing " + path + " FClose") || readFailed)
    return;

  // The position counts from 1, hence the split - 1 below. X12P34 gives 4, so the part is X12 and
  // the package P34.
  const std::size_t split = PartSplitPosition(partValue);
  const std::string part = partValue.substr(0, split - 1);
  const std::string package = partValue.substr(split - 1);
  if (part.empty() || package.empty() || speed.empty())
    return;
  ProjectStatus(STATUS_PART, part + package + speed);
  ProjectStatus(STATUS_DEVICE, part);
  ProjectStatus(STATUS_PACKAGE, package);
  ProjectStatus(STATUS_SPEED, speed);
  // Called through a copy, so a hook that installs another one keeps running.
  ImplementationPartHook hook = State().implementationPart;
  if (hook)
    hook(part, package, speed);
}

// Gives the text between the first occurrence of the key and the next CR LF: "Part X12P34" and a
// CR LF yield X12P34 for the key "Part ". A last line without CR LF counts as not found.
std::string ValueAfterKey(const std::string& buffer, const std::string& key) {
  const std::size_t p = buffer.find(key);
  if (p == std::string::npos)
    return {};
  const std::size_t q = buffer.find("\r\n", p);
  if (q == std::string::npos)
    return {};
  // A key whose own text holds the CR LF leaves nothing after it.
  if (q < p + key.size())
    return {};
  return buffer.substr(p + key.size(), q - p - key.size());
}

// Finds the second character that is neither a digit nor an underscore, where the package begins.
std::size_t PartSplitPosition(const std::string& value) {
  int count = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if ((c >= '0' && c <= '9') || c == '_')
      continue;
    if (++count == 2)
      return i + 1;
  }
  // One past the end: the whole value becomes the part and the package is empty, which makes
  // ReadPartAndSpeed record nothing.
  return value.size() + 1;
}

} // namespace kelt
