// What a step's observed tool runs tell about its inputs: the files its
// tools read or ran and the names they looked for and did not find, less
// what the step itself wrote and the system's own files (shared libraries,
// locale data: the tools' programs stand for them); each where it lies, in
// the project or in the installation, by a name that says so.
#pragma once

#include "ContentFacts.h"
#include "core/TracedRuns.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kelt::flow {

enum class Place {
  Project,       // in the project directory
  Suite,         // under an SDIR directory
  VendorLibrary, // in the vendor's unified libraries (KDEV)
  Vendor,        // elsewhere under a KDEV directory
  EpldLibrary,   // in the EPLD vendor's libraries (KDEVEPLD)
  EpldVendor,    // elsewhere under a KDEVEPLD directory
  System,        // the system's: not an input of its own
  Elsewhere,     // anywhere else (a home directory, a shared disk)
};

struct Located {
  Place place = Place::Elsewhere;
  // Relative to the project or the installation directory; the whole
  // path elsewhere.
  std::string name;
  // The path as the flow names it: the project or installation directory
  // as KELT has it, then the relative name.
  std::string path;
};

Located Locate(const std::string& path, const std::string& project);

// Locate for many paths of one project: each directory is made canonical
// once, not once per file in it (a statement names thousands of inputs).
class Locator {
public:
  explicit Locator(std::string project);
  Located Locate(const std::string& path);

private:
  std::string CanonicalOf(const std::string& path);
  bool InRoot(const std::string& path, const std::string& root, Located& out);
  bool InAny(const std::string& path, const std::vector<std::string>& roots,
             Place place, Located& out);

  std::string m_project;
  std::unordered_map<std::string, std::string> m_canonical;
};

// "SCH/COUNTER.1", "kmods/ADD4.1 in the vendor library", "/home/a/x.lib".
std::string ShownName(const std::string& path, const std::string& project);

struct ObservedAccesses {
  // Read, ran or looked for (exists false): paths as Locate gives them,
  // `by` the first tool; no facts taken yet.
  std::vector<FileFacts> inputs;
  std::vector<FileFacts> written;
};

// The runs' accesses, each path once, in the order first met; a batch file
// KELT wrote into the project for a run is not an input of it. Meant for
// runs that were all observed (AllObserved).
ObservedAccesses AccessesOf(const std::vector<TracedRun>& runs,
                            const std::string& project);
bool AllObserved(const std::vector<TracedRun>& runs);

} // namespace kelt::flow
