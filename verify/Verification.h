// The installation and project checks of start-up: the directory lists and
// the directories found, the verification report built line by line, the
// project list of the suite's project manager, and the preparation of the
// current project (ZPF.PRO, KELT.INI, device family, current design).
#pragma once

#include "core/StartupHooks.h"

#include <string>

namespace kelt {

// ReadProjectList modes.
inline constexpr int PROJECT_LIST_REPORT = 1; // show problems in a box
inline constexpr int PROJECT_LIST_SILENT = 2;

// ProjectVerification modes.
inline constexpr int VERIFY_STARTUP = 1;      // load the design from KELT.INI
inline constexpr int VERIFY_AFTER_PLANIX = 2; // after the project manager ran

inline constexpr const char* kProjectVerificationTitle = "Project Verification";

// The whole start-up sequence of checks: clears nothing, appends every line
// of the report, fills the directory lists and the directories found (which
// the device-data readers use), builds devfam.dat and verifies the current
// project. Returns what start-up decides on.
StartupFacts RunVerificationChecks();

// Reads the suite's PROJECT.LST (first SDIR entry holding VF/PROJECT.LST),
// sets STATUS_PROJECT to the current project's directory and makes it the
// current directory. Mode 1 shows a failure's message (stop icon, title
// "Project Verification"); mode 2 is silent.
bool ReadProjectList(int mode);

// Makes the current project usable (starting Planix until it is), copies the
// vendor's ZPF.PRO and creates KELT.INI where missing, makes sure a family is
// set and loads the design into the status table. Failures show
// "Project Verification Error: " + the reason.
bool ProjectVerification(int mode);

// Reads the family from the project's SKETCHER.INI, or lets the designer
// choose one and writes its library lines, KELT.INI and ZPF.PRO.
bool EnsureProjectFamily(const std::string& projectDirectory);

// Plugs the checks into start-up (SetStartupChecks) and ProjectVerification
// into the hook design entry uses. Called once by the program at set-up.
void InstallVerification();

} // namespace kelt
