// The directory lists of the installation and the lookups over them.
#include "Environment.h"

#include "ErrorReporting.h"
#include "FileLayer.h"

#include <cstdlib>

namespace kelt {
namespace {

// Holds the four search lists and the locations found through them in one process-wide state. The
// Set functions split a variable's value into its list, the Find functions probe the entries in
// order and store the first match, and the getters hand out references into that state. The lists
// must therefore be loaded before the Find functions run, and changing a list leaves the stored
// locations as they were until the matching Find function runs again.
struct EnvironmentState {
  std::vector<std::string> sdir;
  std::vector<std::string> path;
  std::vector<std::string> kdev;
  std::vector<std::string> kdevepld;
  InstallationDirectories found;
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
// Later access takes no lock.
EnvironmentState& State() {
  static EnvironmentState state;
  return state;
}

// The first entry in which the relative name is an existing file.
std::string FindInList(const std::vector<std::string>& list,
                       const std::string& name) {
  for (const std::string& entry : list) {
    if (Exist(JoinPath(entry, name))) {
      return entry;
    }
  }
  // A miss is an ordinary result here, reported by the return value, so no DOS error state is left
  // for a later check to pick up.
  ClearDosError();
  return kLookupNotFound;
}

// The on-disk spelling of entry + sub-directory for the first entry where
// that is a directory; empty when there is none.
std::string FirstWithDirectory(const std::vector<std::string>& list,
                               const std::string& subDirectory) {
  for (const std::string& entry : list) {
    const std::string candidate = JoinPath(entry, subDirectory);
    if (DirExists(candidate)) {
      return ResolvePath(candidate);
    }
  }
  return {};
}

// The on-disk spelling of entry + name for the first entry where it exists.
std::string FirstExistingFile(const std::vector<std::string>& list,
                              const std::string& name) {
  for (const std::string& entry : list) {
    const std::string candidate = JoinPath(entry, name);
    if (Exist(candidate)) {
      return ResolvePath(candidate);
    }
  }
  ClearDosError();
  return {};
}

} // namespace

// getenv gives null for an unset variable, which must not reach the std::string constructor; unset
// and set-but-empty look the same to callers.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

void SetSdirList(const std::string& value) {
  State().sdir = SplitSearchList(value);
}
void SetPathList(const std::string& value) {
  State().path = SplitSearchList(value);
}
void SetKdevList(const std::string& value) {
  State().kdev = SplitSearchList(value);
}
void SetKdevepldList(const std::string& value) {
  State().kdevepld = SplitSearchList(value);
}

void LoadEnvironmentLists() {
  SetSdirList(EnvironmentValue("SDIR"));
  SetPathList(EnvironmentValue("PATH"));
  SetKdevList(EnvironmentValue("KDEV"));
  SetKdevepldList(EnvironmentValue("KDEVEPLD"));
}

const std::vector<std::string>& SdirList() {
  return State().sdir;
}
const std::vector<std::string>& PathList() {
  return State().path;
}
const std::vector<std::string>& KdevList() {
  return State().kdev;
}
const std::vector<std::string>& KdevepldList() {
  return State().kdevepld;
}

std::string FindInSDIR(const std::string& fileName) {
  return FindInList(State().sdir, fileName);
}

std::string FindInKDEV(const std::string& relativePath) {
  return FindInList(State().kdev, relativePath);
}

bool FindInPATH(const std::string& fileName) {
  for (const std::string& entry : State().path) {
    if (!FindOnPath(fileName, entry).empty()) {
      return true;
    }
  }
  return false;
}

const InstallationDirectories& Installation() {
  return State().found;
}
void SetInstallation(const InstallationDirectories& directories) {
  State().found = directories;
}

void FindDeviceTableDirectory() {
  const std::string entry = FindInSDIR("qmdevs.ptl");
  // The not-found marker is stored unchanged, since it is not a path to resolve. The other
  // locations use an empty string for a miss.
  State().found.deviceTable =
      entry == kLookupNotFound ? entry : ResolvePath(entry);
}

void FindKdevLibraryDirectory() {
  State().found.kdevLibrary = FirstWithDirectory(State().kdev, "unified");
}

void FindKdevepldLibraryDirectory() {
  State().found.kdevepldLibrary =
      FirstWithDirectory(State().kdevepld, "LIB\\STDLIBS");
}

void FindVendorDataDirectories() {
  // The lookup returns the list entry, not the file's path, so DATA is joined to it afterwards:
  // with data/zpf.pro under /opt/k, the entry is /opt/k and the result is the on-disk spelling of
  // /opt/k/DATA.
  const auto dataOf = [](const std::string& relativePath) -> std::string {
    const std::string entry = FindInKDEV(relativePath);
    return entry == kLookupNotFound ? std::string()
                                    : ResolvePath(JoinPath(entry, "DATA"));
  };
  // The two files are looked up separately, so their directories can come from different KDEV
  // entries, or one can be empty while the other is set.
  State().found.vendorData = dataOf("data\\zpf.pro");
  State().found.partList = dataOf("data\\partlist.kdv");
}

void FindProjectListFile() {
  State().found.projectList =
      FirstExistingFile(State().sdir, "VF\\PROJECT.LST");
}

void FindSuiteSketcherIni() {
  State().found.suiteSketcherIni =
      FirstExistingFile(State().sdir, "SKETCHER.INI");
}

void FindInstallationDirectories() {
  FindDeviceTableDirectory();
  FindKdevLibraryDirectory();
  FindKdevepldLibraryDirectory();
  // Needs the result of FindKdevLibraryDirectory, so that call has to come first.
  if (!State().found.kdevLibrary.empty()) {
    FindVendorDataDirectories();
  } else {
    // Cleared so that a repeated search does not keep directories from an earlier one.
    State().found.vendorData.clear();
    State().found.partList.clear();
  }
  FindProjectListFile();
  FindSuiteSketcherIni();
}

const std::string& DeviceTableDirectory() {
  return State().found.deviceTable;
}
const std::string& KdevLibraryDirectory() {
  return State().found.kdevLibrary;
}
const std::string& KdevepldLibraryDirectory() {
  return State().found.kdevepldLibrary;
}
const std::string& VendorDataDirectory() {
  return State().found.vendorData;
}
const std::string& PartListDirectory() {
  return State().found.partList;
}
const std::string& ProjectListFile() {
  return State().found.projectList;
}
const std::string& SuiteSketcherIni() {
  return State().found.suiteSketcherIni;
}

std::string VendorZpfProPath() {
  // Keeps an empty result as the sign of a missing directory, instead of joining the file name to
  // nothing.
  const std::string& data = State().found.vendorData;
  return data.empty() ? std::string() : JoinPath(data, "zpf.pro");
}

} // namespace kelt
