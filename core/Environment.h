// Where the suite and the vendor tools are installed: the four directory
// lists taken from SDIR, PATH, KDEV and KDEVEPLD, the lookups over them, and
// the directories and files found in them at start-up. Everything here is
// process-wide and lives for the whole run.
//
// List entries keep the spelling of the variable, so they name directories
// that exist; what the verification report shows is upper-cased there. The
// directories found are stored in their on-disk spelling.
#pragma once

// Lists are split with SplitSearchList: ";" (and ":" on POSIX), empty
// entries skipped, order kept.
#include "LauncherPath.h"

#include <string>
#include <vector>

namespace kelt {

// What the lookups give when no entry holds the file.
inline constexpr const char* kLookupNotFound = "NOT_FOUND";

// A variable of the process environment; empty when it is not set.
std::string EnvironmentValue(const char* name);

// --- the four lists -------------------------------------------------------
// Filled from the variable's value (replacing the list).
void SetSdirList(const std::string& value);
void SetPathList(const std::string& value);
void SetKdevList(const std::string& value);
void SetKdevepldList(const std::string& value);
// All four from the process environment.
void LoadEnvironmentLists();

const std::vector<std::string>& SdirList();
const std::vector<std::string>& PathList();
const std::vector<std::string>& KdevList();
const std::vector<std::string>& KdevepldList();

// --- lookups --------------------------------------------------------------
// The first SDIR entry in which the file exists, else kLookupNotFound.
std::string FindInSDIR(const std::string& fileName);
// The first KDEV entry in which the relative path (e.g. "data\partlist.kdv")
// names an existing file, else kLookupNotFound.
std::string FindInKDEV(const std::string& relativePath);
// True when a PATH entry holds the program file, found as the launcher finds
// programs (FindOnPath): any case, with or without ".exe".
bool FindInPATH(const std::string& fileName);

// --- directories and files found ------------------------------------------
struct InstallationDirectories {
  std::string deviceTable = kLookupNotFound; // directory of qmdevs.ptl
  std::string kdevLibrary;      // KDEV entry + "unified"; empty if none
  std::string kdevepldLibrary;  // KDEVEPLD entry + "LIB/STDLIBS"
  std::string vendorData;       // KDEV entry holding data/zpf.pro + "DATA"
  std::string partList;         // KDEV entry holding data/partlist.kdv + "DATA"
  std::string projectList;      // SDIR entry + "VF/PROJECT.LST"; empty if none
  std::string suiteSketcherIni; // SDIR entry + "SKETCHER.INI"; empty if none
};

// The directories found so far (all empty / kLookupNotFound before start-up).
const InstallationDirectories& Installation();
// Replaces them wholesale (start-up does this step by step; tests at once).
void SetInstallation(const InstallationDirectories& directories);

// Each one computed from the current lists and stored.
void FindDeviceTableDirectory();
void FindKdevLibraryDirectory();
void FindKdevepldLibraryDirectory();
void FindVendorDataDirectories(); // vendor data and part-list directories
void FindProjectListFile();
void FindSuiteSketcherIni();
// All of the above in start-up order (the vendor data only when the KDEV
// library directory was found).
void FindInstallationDirectories();

// Shorthands for the other modules.
const std::string& DeviceTableDirectory();
const std::string& KdevLibraryDirectory();
const std::string& KdevepldLibraryDirectory();
const std::string& VendorDataDirectory();
const std::string& PartListDirectory();
const std::string& ProjectListFile();
const std::string& SuiteSketcherIni();
// The vendor's profile template: vendor data directory + "zpf.pro"; empty
// when the vendor data directory was not found.
std::string VendorZpfProPath();

} // namespace kelt
