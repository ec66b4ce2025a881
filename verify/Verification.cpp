// The start-up checks of the installation and the current project.
#include "Verification.h"

#include "VerificationLines.h"
#include "core/Environment.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/UserPort.h"
#include "core/VerificationHook.h"
#include "core/VerificationReport.h"

#include "entry/DeviceData.h"
#include "entry/FamilySelection.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <cctype>
#include <climits>

namespace kelt {
namespace {

// Lines of PROJECT.LST are read with a buffer of this size.
constexpr int kProjectListBuffer = 150;
// ReadIni's value buffer.
constexpr int kIniLength = 100;

void Append(const ReportLines& lines) {
  for (const std::string& line : lines) {
    AppendReportLine(line);
  }
}

// An empty value would only read the entry: clearing needs STATUS_RESET.
void SetStatus(int key, const std::string& value) {
  ProjectStatus(key, value.empty() ? std::string(STATUS_RESET) : value);
}

// The family_type of a project's KELT.INI when it is one of the families,
// else empty.
std::string OwnFamilyType(const std::string& ini) {
  const std::string value =
      RTrim(ReadIni(kSettingsSection, "family_type", "", kIniLength, ini));
  for (const char* name : kFamilyNames) {
    if (value == name) {
      return value;
    }
  }
  return {};
}

// The leading numeric value of a text (blanks skipped, an optional sign,
// then digits); 0 when it starts with none. Saturates instead of overflowing.
long long LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
       ++i) {
    if (value < LLONG_MAX / 10) {
      value = value * 10 + (text[i] - '0');
    }
  }
  return negative ? -value : value;
}

// A project directory as the status table keeps it: no trailing blanks and
// no trailing separator (the root itself stays).
std::string ProjectDirectoryFromLine(const std::string& line) {
  std::string directory = RTrim(line);
  while (directory.size() > 1 &&
         (directory.back() == '/' || directory.back() == '\\')) {
    directory.pop_back();
  }
  return directory;
}

std::string UpperTrimmed(const std::string& text) {
  return UpperCase(RTrim(text));
}

bool ProjectUsable(bool listRead) {
  return listRead &&
         Exist(JoinPath(ProjectStatus(STATUS_PROJECT), "sketcher.ini"));
}

std::string ProjectListBytes() {
  const std::string& file = ProjectListFile();
  if (file.empty()) {
    return {};
  }
  std::string bytes = ReadFileBytes(file);
  ClearDosError();
  return bytes;
}

// Reads PROJECT.LST: the current project number from line 1 and the
// directory of that number. Empty message with false: a DOS error box was
// already shown.
bool ReadProjectDirectory(const std::string& file, std::string& directory,
                          std::string& message) {
  const int number = FreeFile();
  FOpens(file, number);
  if (CheckDosError("Fopens opening " + file)) {
    return false;
  }
  const auto failClosed = [number] {
    FClose(number);
    ClearDosError();
    return false;
  };
  long long wanted = 0;
  long long projectLines = 0;
  bool haveFirst = false;
  bool found = false;
  for (;;) {
    const bool atEnd = FEof(number);
    if (CheckDosError("FEof checking " + file)) {
      return failClosed();
    }
    if (atEnd) {
      break;
    }
    const std::string line = FLInput(number, kProjectListBuffer);
    if (CheckDosError("FLInput reading " + file)) {
      return failClosed();
    }
    if (!haveFirst) {
      haveFirst = true;
      wanted = LeadingNumber(line);
      continue;
    }
    ++projectLines;
    if (projectLines == wanted) {
      directory = ProjectDirectoryFromLine(line);
      found = true;
    }
  }
  FClose(number);
  if (CheckDosError("FClose closing " + file)) {
    return false;
  }
  // A current-project number outside the list names no project either: the
  // designer then picks one in the project manager.
  if (projectLines == 0 || !found) {
    message = "No project defined in PROJECT.LST." + CRLF() +
              "Invoking Project Manager ...";
    return false;
  }
  return true;
}

// The checks of the project say what they found wrong in `problem`, for
// whoever reads the facts of start-up without the boxes (the run without
// windows); the hooks and the other callers only need whether it passed.
bool ReadList(int mode, std::string& problem);
bool EnsureFamily(const std::string& projectDirectory, std::string& problem);

bool VerificationFailed(std::string& problem, const std::string& message) {
  problem = message;
  User().Beep();
  ShowBox("Project Verification Error: " + message, Icon::Stop, Buttons::Ok,
          kProjectVerificationTitle);
  return false;
}

bool FamilyError(std::string& problem, const std::string& message) {
  problem = message;
  User().Beep();
  ShowBox("ERROR: " + message, Icon::Stop, Buttons::Ok,
          kProjectVerificationTitle);
  return false;
}

// Makes the current project one the flow can use; starts the project
// manager as long as it is not and the designer changes something there.
bool MakeProjectUsable(std::string& problem) {
  for (;;) {
    const bool listRead = ReadList(PROJECT_LIST_REPORT, problem);
    if (ProjectUsable(listRead)) {
      return true;
    }
    const std::string listBefore = ProjectListBytes();
    const std::string projectBefore = ProjectStatus(STATUS_PROJECT);
    User().Beep();
    // What the project manager left is judged by reading the list again.
    (void)WinLaunch2(APP_PLANIX, Command("planix"), WindowStyle::Normal, "",
                     true);
    if (!ReadList(PROJECT_LIST_SILENT, problem)) {
      return false;
    }
    if (ProjectUsable(true)) {
      return true;
    }
    // Nothing changed in the project manager: starting it again would only
    // repeat the same round for ever.
    if (ProjectListBytes() == listBefore &&
        ProjectStatus(STATUS_PROJECT) == projectBefore) {
      return VerificationFailed(problem,
                                "SKETCHER.INI was not found for project: " +
                                    ProjectStatus(STATUS_PROJECT));
    }
  }
}

void LoadDesignFromSettings(const std::string& project) {
  const std::string ini = ProjectIniPath();
  SetStatus(STATUS_PART, UpperTrimmed(ReadIni(kSettingsSection, "design_part",
                                              "", kIniLength, ini)));
  const std::string type = UpperTrimmed(
      ReadIni(kSettingsSection, "design_type", "SCHEMATIC", kIniLength, ini));
  SetStatus(STATUS_DESIGN_TYPE, type);
  const std::string name = UpperTrimmed(
      ReadIni(kSettingsSection, "design_name", "", kIniLength, ini));
  const std::string file = type == "SCHEMATIC"
                               ? JoinPath(JoinPath(project, "SCH"), name)
                               : JoinPath(project, name);
  SetStatus(STATUS_DESIGN_NAME,
            !name.empty() && Exist(file) ? name : std::string());
  ClearDosError();
}

void KeepSchematicDesign(const std::string& project) {
  ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
  const std::string name = ProjectStatus(STATUS_DESIGN_NAME);
  if (name.empty() || !Exist(JoinPath(JoinPath(project, "SCH"), name))) {
    ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
  }
  ClearDosError();
}

bool ReadList(int mode, std::string& problem) {
  std::string message;
  bool ok = false;
  FindProjectListFile();
  const std::string file = ProjectListFile();
  if (!ProjectDirectoryOverride().empty()) {
    // A project named on the command line stands in for PROJECT.LST's.
    const std::string& directory = ProjectDirectoryOverride();
    SetStatus(STATUS_PROJECT, directory);
    ok = directory.find('\0') == std::string::npos && ChangeDir(directory);
    if (!ok) {
      ClearDosError();
      message = "Could not change to the project directory.";
    }
  } else if (file.empty()) {
    message = "PROJECT.LST file was not found.";
  } else {
    std::string directory;
    if (ReadProjectDirectory(file, directory, message)) {
      SetStatus(STATUS_PROJECT, directory);
      // A NUL byte would cut the name short and change to another directory.
      if (directory.find('\0') != std::string::npos || !ChangeDir(directory)) {
        ClearDosError();
        message = "Could not change to the project directory.";
      } else {
        ok = true;
      }
    }
  }
  if (!ok)
    problem = message;
  if (!ok && mode != PROJECT_LIST_SILENT && !message.empty()) {
    ShowBox(message, Icon::Stop, Buttons::Ok, kProjectVerificationTitle);
  }
  return ok;
}

bool VerifyProject(int mode, std::string& problem) {
  problem.clear();
  if (!MakeProjectUsable(problem)) {
    return false;
  }
  const std::string project = ProjectStatus(STATUS_PROJECT);

  if (!Exist(JoinPath(project, "ZPF.PRO"))) {
    int error = 0;
    const std::string source = VendorZpfProPath();
    if (source.empty()) {
      error = DOSERR_FILE_NOT_FOUND;
    } else {
      FCOPY(source, JoinPath(project, "ZPF.PRO"), error);
    }
    ClearDosError();
    if (error != 0) {
      return VerificationFailed(
          problem, "Problem copying ZPF.PRO into project directory");
    }
  }

  if (!Exist(JoinPath(project, kSettingsFileName))) {
    if (!CreateProjectIni(project)) {
      return VerificationFailed(
          problem, "Problem creating KELT.INI file in for project: " + project);
    }
    WriteIni(kSettingsSection, "design_type", "SCHEMATIC", ProjectIniPath());
    WriteIni(kSettingsSection, "design_name", "", ProjectIniPath());
  }

  if (!EnsureFamily(project, problem) && !KdevLibraryDirectory().empty()) {
    return VerificationFailed(
        problem, "Problem setting the family in project KELT.INI: " + project);
  }

  if (mode == VERIFY_STARTUP) {
    LoadDesignFromSettings(project);
  } else {
    KeepSchematicDesign(project);
  }
  return true;
}

bool EnsureFamily(const std::string& projectDirectory, std::string& problem) {
  if (!Exist(JoinPath(projectDirectory, "SKETCHER.INI"))) {
    ClearDosError();
    return FamilyError(problem, "SKETCHER.INI was not found for project: " +
                                    projectDirectory);
  }
  if (FamilyFromSketcherLines(projectDirectory)) {
    return true;
  }
  // The family held so far may be another project's (the project manager
  // may just have switched projects): the question starts from the family
  // this project's own KELT.INI names, or from none, so that no answer and
  // no unanswered question hands the old project's family to this one.
  SetStatus(STATUS_FAMILY,
            OwnFamilyType(JoinPath(projectDirectory, kSettingsFileName)));
  const std::string family = SelectFamily();
  if (family.empty()) {
    return false;
  }
  if (!WriteFamilyLibraries(projectDirectory, family)) {
    return FamilyError(problem, "Could not add the Family line in KELT.INI");
  }
  const std::string ini = JoinPath(projectDirectory, kSettingsFileName);
  WriteIni(kSettingsSection, "family_type", family, ini);
  WriteIni(kSettingsSection, "design_part", "", ini);
  ProjectStatus(STATUS_PART, STATUS_RESET);
  ProjectStatus(STATUS_DEVICE, STATUS_RESET);
  ModifyZPFPROFILE();
  return true;
}

} // namespace

bool ReadProjectList(int mode) {
  std::string problem;
  return ReadList(mode, problem);
}

bool ProjectVerification(int mode) {
  std::string problem;
  return VerifyProject(mode, problem);
}

bool EnsureProjectFamily(const std::string& projectDirectory) {
  std::string problem;
  return EnsureFamily(projectDirectory, problem);
}

StartupFacts RunVerificationChecks() {
  StartupFacts facts;
  Append(EnvironmentHeadingLines());

  const std::string sdir = EnvironmentValue("SDIR");
  SetSdirList(sdir);
  Append(SdirLines(sdir, SdirList().empty()));
  const std::string path = EnvironmentValue("PATH");
  SetPathList(path);
  Append(PathLines(path, PathList().empty()));

  FindDeviceTableDirectory();
  Append(DeviceTableLines(DeviceTableDirectory()));

  const std::string kdev = EnvironmentValue("KDEV");
  SetKdevList(kdev);
  FindKdevLibraryDirectory();
  Append(KdevLines(kdev, KdevLibraryDirectory()));

  const std::string kdevepld = EnvironmentValue("KDEVEPLD");
  SetKdevepldList(kdevepld);
  FindKdevepldLibraryDirectory();
  Append(KdevepldLines(kdevepld, KdevepldLibraryDirectory()));

  if (!KdevLibraryDirectory().empty()) {
    FindVendorDataDirectories();
  } else {
    InstallationDirectories found = Installation();
    found.vendorData.clear();
    found.partList.clear();
    SetInstallation(found);
  }
  Append(VendorDataLines(VendorDataDirectory()));

  FindSuiteSketcherIni();
  Append(SuiteSketcherLines(!SuiteSketcherIni().empty()));
  FindProjectListFile();

  const bool built = BuildFamilyPackageFile();
  Append(DeviceDataLines(built, DeviceTableDirectory()));

  User().SetBusy(false);
  std::string problem;
  const bool projectOk = VerifyProject(VERIFY_STARTUP, problem);
  facts.projectVerified = projectOk;
  if (!projectOk)
    facts.projectProblem = problem;
  User().SetBusy(true);
  Append(ProjectVerificationLines(projectOk));

  for (const char* tool : kSuiteTools) {
    Append(SuiteToolLines(tool, FindInPATH(tool)));
  }
  facts.suiteHasError =
      VerificationReportText().find("ERROR") != std::string::npos;

  Append(FpgaHeadingLines());
  facts.vendorToolFound = false;
  for (const char* tool : kVendorTools) {
    const bool found = FindInPATH(tool);
    facts.vendorToolFound = facts.vendorToolFound || found;
    Append(VendorToolLines(tool, found));
  }
  return facts;
}

void InstallVerification() {
  SetStartupChecks(RunVerificationChecks);
  SetProjectVerificationHook(ProjectVerification);
}

} // namespace kelt
