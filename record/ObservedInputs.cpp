// Where an observed file lies, and a step's inputs from its runs.
#include "ObservedInputs.h"

#include "core/Environment.h"
#include "core/FileLayer.h"

#include <filesystem>
#include <set>
#include <unordered_map>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// The path without "." and ".." parts and with symbolic links resolved
// where they exist, so a directory named two ways is one.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? fs::path(path).lexically_normal().string() : canonical.string();
}

// The part of `path` below `root`, when it lies there.
bool Below(const std::string& path, const std::string& root,
           std::string& relative) {
  if (root.empty())
    return false;
  std::string base = root;
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  if (path.size() <= base.size() + 1 ||
      path.compare(0, base.size(), base) != 0 || path[base.size()] != '/')
    return false;
  relative = path.substr(base.size() + 1);
  return true;
}

bool SystemPath(const std::string& path) {
  static const char* const kSystem[] = {
      "/usr", "/lib",  "/lib32", "/lib64", "/libx32", "/bin", "/sbin",
      "/etc", "/proc", "/sys",   "/dev",   "/run",    "/var"};
  std::string relative;
  for (const char* root : kSystem)
    if (path == root || Below(path, root, relative))
      return true;
  return false;
}

} // namespace

Locator::Locator(std::string project) : m_project(std::move(project)) {}

std::string Locator::CanonicalOf(const std::string& path) {
  if (const auto at = m_canonical.find(path); at != m_canonical.end())
    return at->second;
  // A file that is no link lies where its directory does: thousands of
  // inputs of a few directories resolve each directory once.
  std::string canonical;
  const fs::path p(path);
  const std::string name = p.filename().string();
  std::error_code ec;
  if (p.is_absolute() && !name.empty() && name != "." && name != ".." &&
      p.has_parent_path() && p.parent_path() != p &&
      !fs::is_symlink(fs::symlink_status(p, ec))) {
    const std::string parent = CanonicalOf(p.parent_path().string());
    canonical = (fs::path(parent) / name).string();
  } else {
    canonical = Canonical(path);
  }
  return m_canonical.emplace(path, canonical).first->second;
}

bool Locator::InRoot(const std::string& path, const std::string& root,
                     Located& out) {
  if (root.empty())
    return false;
  std::string relative;
  if (Below(path, CanonicalOf(root), relative) || Below(path, root, relative)) {
    out.name = relative;
    out.path = JoinPath(root, relative);
    return true;
  }
  return false;
}

bool Locator::InAny(const std::string& path,
                    const std::vector<std::string>& roots, Place place,
                    Located& out) {
  for (const std::string& root : roots)
    if (InRoot(path, root, out)) {
      out.place = place;
      return true;
    }
  return false;
}

Located Locator::Locate(const std::string& path) {
  Located out;
  const std::string canonical = CanonicalOf(path);
  if (InRoot(canonical, m_project, out) ||
      (canonical != path && InRoot(path, m_project, out))) {
    out.place = Place::Project;
    return out;
  }
  // The libraries first: a sheet there is named as the library names it.
  const InstallationDirectories& found = Installation();
  if (InAny(canonical, SdirList(), Place::Suite, out) ||
      InAny(canonical, {found.kdevLibrary}, Place::VendorLibrary, out) ||
      InAny(canonical, {found.kdevepldLibrary}, Place::EpldLibrary, out) ||
      InAny(canonical, KdevList(), Place::Vendor, out) ||
      InAny(canonical, KdevepldList(), Place::EpldVendor, out))
    return out;
  out.place = SystemPath(canonical) ? Place::System : Place::Elsewhere;
  out.name = path;
  out.path = path;
  return out;
}

Located Locate(const std::string& path, const std::string& project) {
  return Locator(project).Locate(path);
}

std::string ShownName(const std::string& path, const std::string& project) {
  const Located at = Locate(path, project);
  switch (at.place) {
  case Place::Project:
    return at.name;
  case Place::Suite:
    return at.name + " in the suite";
  case Place::VendorLibrary:
    return at.name + " in the vendor library";
  case Place::Vendor:
    return at.name + " in the vendor's files";
  case Place::EpldLibrary:
    return at.name + " in the EPLD vendor library";
  case Place::EpldVendor:
    return at.name + " in the EPLD vendor's files";
  case Place::System:
  case Place::Elsewhere:
    break;
  }
  return at.name;
}

ObservedAccesses AccessesOf(const std::vector<TracedRun>& runs,
                            const std::string& project) {
  ObservedAccesses out;
  // What the step wrote is its product, not its input, whichever tool
  // read it first.
  std::set<std::string> written;
  std::unordered_map<std::string, Located> located;
  auto locate = [&](const std::string& path) -> const Located& {
    auto at = located.find(path);
    if (at == located.end())
      at = located.emplace(path, Locate(path, project)).first;
    return at->second;
  };
  for (const TracedRun& run : runs)
    for (const FileAccess& a : run.accesses.accesses)
      if (a.kind == AccessKind::Write) {
        const Located& at = locate(a.path);
        if (written.insert(at.path).second && at.place != Place::System) {
          FileFacts f;
          f.path = at.path;
          f.by = a.program;
          out.written.push_back(std::move(f));
        }
      }
  std::set<std::string> seen;
  for (const TracedRun& run : runs)
    for (const FileAccess& a : run.accesses.accesses) {
      if (a.kind == AccessKind::Write)
        continue;
      const Located& at = locate(a.path);
      // A batch file KELT wrote into the project for the run holds the
      // command, which the step's options and design already stand for;
      // one of the installation (the timing run's) is the vendor's tool.
      if (!run.script.empty() && at.place == Place::Project &&
          at.path == locate(run.script).path)
        continue;
      // A tool's own program is its identity, wherever it lies; the
      // system's other files come with it.
      if (at.place == Place::System && a.kind != AccessKind::Execute)
        continue;
      if (written.count(at.path) != 0 || !seen.insert(at.path).second)
        continue;
      FileFacts f;
      f.path = at.path;
      f.exists = a.kind != AccessKind::Absent;
      f.by = a.program;
      out.inputs.push_back(std::move(f));
    }
  return out;
}

bool AllObserved(const std::vector<TracedRun>& runs) {
  if (runs.empty())
    return false;
  for (const TracedRun& run : runs)
    if (!run.accesses.observed)
      return false;
  return true;
}

} // namespace kelt::flow
