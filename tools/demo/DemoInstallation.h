// The demo installation: a complete invented Orvane suite and Corvat vendor
// installation with a sample project, written into a directory of the
// user's choice, so that KELT can be tried (and tested) without the real
// tools. The stand-in programs supply the executables.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelt::demo {

// One invented device: family (as in qmdevs.ptl), part name, its packages
// and speed grades.
struct DemoDevice {
  std::string family;
  std::string part;
  std::vector<std::string> packages;
  std::vector<std::string> speeds;
};

// Every device of the demo, all seven families.
const std::vector<DemoDevice>& DemoDevices();

// Where the pieces of a generated installation lie.
struct DemoLayout {
  std::string root;       // absolute
  std::string sdir;       // SDIR: qmdevs.ptl, SKETCHER.INI, VF/PROJECT.LST
  std::string kdev;       // KDEV: unified/..., data/zpf.pro, data/partlist.kdv
  std::string kdevepld;   // KDEVEPLD: LIB/STDLIBS/...
  std::string project;    // the current project
  std::string standinBin; // the stand-in programs, first on PATH
};

DemoLayout LayoutFor(const std::string& root, const std::string& standinBin);

// The file contents, CR LF line ends.
std::string QmdevsPtlText();
std::string PartListText();
std::string ZpfProTemplateText();

// Writes the whole installation (creating directories, replacing files it
// wrote before; a devfam.dat and a project ZPF.PRO of an earlier run are
// removed, so start-up derives and copies them afresh). False with a reason
// on failure.
bool WriteDemoInstallation(const DemoLayout& layout, std::string& error);

// A POSIX shell snippet that sets SDIR, KDEV, KDEVEPLD and PATH (stand-in
// programs first, then the PATH of the shell that sources it).
std::string EnvironmentSnippet(const DemoLayout& layout);

// The variables of the snippet as name/value pairs (PATH already joined).
std::vector<std::pair<std::string, std::string>>
DemoEnvironment(const DemoLayout& layout, const std::string& path);

} // namespace kelt::demo
