// Family selection: the dialog's rules, SelectFamily, the design-entry
// family change and the Family line of ZPF.PRO.
#include "FamilySelection.h"

#include "DeviceData.h"
#include "VendorLibraryCheck.h"
#include "core/Environment.h"
#include "core/ErrorReporting.h"
#include "core/Launcher.h"
#include "core/UserPort.h"
#include "project/ProfileLines.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <utility>

namespace kelt {
namespace {

constexpr int kIniBuffer = 100;

FamilyDialogRunner& Runner() {
  // Built on first use, so a runner can be installed at any point of start-up. It stays empty
  // until SetFamilyDialogRunner is called.
  static FamilyDialogRunner runner;
  return runner;
}

std::string FamilyType() {
  return ReadIni(kSettingsSection, "family_type", "", kIniBuffer,
                 ProjectIniPath());
}

// SelectFamily with the dialog's outcome: accepted is false after Cancel or
// when no dialog was shown.
std::string RunSelectFamily(bool& accepted) {
  // Cleared first, so both a failed library check and a cancel report false.
  accepted = false;
  if (!VendorLibraryCheck())
    return {};
  FamilyDialogState state = OpenFamilyDialog();
  // The first test guards the call, since invoking an empty std::function throws.
  if (Runner() && Runner()(state)) {
    AcceptFamilyDialog(state);
    accepted = true;
  }
  return ProjectStatus(STATUS_FAMILY);
}

// Pointer back to normal when the rewrite leaves, whatever the path.
class BusyGuard {
public:
  BusyGuard() { User().SetBusy(true); }
  ~BusyGuard() { User().SetBusy(false); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
};

// Nothing is written unless the file was read and SearchZPFPRO succeeded, so a failure in either
// step leaves ZPF.PRO untouched.
bool RewriteFamilyLine() {
  const BusyGuard busy;
  const std::string family = ProjectFamily();
  const std::string path = ProjectZpfProPath();
  ProfileLines lines;
  if (!ReadProfileLines(path, "ModifyZPFPROFILE: Opening: " + path, lines))
    return false;
  if (!SearchZPFPRO(lines, kFamilyKey, FamilyLine(family)))
    return false;
  return WriteProfileLines(
      path, lines, "ModifyZPFPROFILE: Creating prior to writing: " + path);
}

} // namespace

void SetFamilyDialogRunner(FamilyDialogRunner runner) {
  Runner() = std::move(runner);
}

void SelectFamilyOption(FamilyDialogState& state, const std::string& name) {
  for (int i = 0; i < kFamilyCount; ++i) {
    if (name == kFamilyNames[i]) {
      state.selected = i;
      return;
    }
  }
}

FamilyDialogState OpenFamilyDialog() {
  FamilyDialogState state;
  state.epldEnabled = !EnvironmentValue("KDEVEPLD").empty();
  User().Beep();
  const std::string status = ProjectStatus(STATUS_FAMILY);
  // QF1200 in the status may stand for a QF1200A project, so family_type decides. With status
  // "QF1200" and family_type "QF1200A" option 2 is selected; if family_type is empty no name
  // matches and option 3 stays.
  if (status == "QF1200" || status == "qf1200")
    SelectFamilyOption(state, FamilyType());
  else
    SelectFamilyOption(state, status);
  return state;
}

void AcceptFamilyDialog(const FamilyDialogState& state) {
  if (state.selected >= 0 && state.selected < kFamilyCount)
    ProjectStatus(STATUS_FAMILY, kFamilyNames[state.selected]);
}

std::string SelectFamily() {
  bool accepted = false;
  return RunSelectFamily(accepted);
}

std::string ProjectFamily() {
  const std::string family = FamilyType();
  return family.empty() ? ProjectStatus(STATUS_FAMILY) : family;
}

bool ChangeFamily(const FamilyLabelRefresh& refreshLabel) {
  const std::string current = ProjectFamily();
  bool accepted = false;
  const std::string family = RunSelectFamily(accepted);
  if (family == current)
    return false;
  // A cancelled dialog hands back the status family, which differs from
  // family_type for a QF1200A project read as QF1200: that is no choice.
  if (!accepted && !family.empty())
    return false;
  // The translator readies the vendor's libraries for the family: when it
  // fails (not there, an error, stopped) the family stays as it was, and
  // the message line says why.
  const ToolResult translator =
      ShellAndWait(Command("quvex.exe"), WindowStyle::Normal);
  if (translator.Failed()) {
    ShowMessage(translator.FailureText());
    return false;
  }
  if (family.empty())
    return false;
  WriteIni(kSettingsSection, "family_type", family, ProjectIniPath());
  ProjectStatus(STATUS_PART, STATUS_RESET);
  ProjectStatus(STATUS_DEVICE, STATUS_RESET);
  ModifyZPFPROFILE();
  if (refreshLabel)
    refreshLabel(family);
  return true;
}

bool ModifyZPFPROFILE() {
  // The busy pointer is already back to normal when the box appears, because the guard ends with
  // RewriteFamilyLine.
  if (RewriteFamilyLine())
    return true;
  User().Beep();
  ShowBox("ZPF.PRO file could not be generated. ", Icon::Stop, Buttons::Ok,
          "KELT.INI MODIFICATION");
  return false;
}

} // namespace kelt
