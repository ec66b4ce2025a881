// Making and clearing the copies of an exploration.
#include "ExploreCopy.h"

#include "explore/engine/SlurmEngine.h"

#include "ExploreResults.h"

#include "core/FileLayer.h"
#include "project/ProjectLock.h"
#include "record/RunRecord.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// What the implementation writes (or an earlier run left): not taken into
// a copy, so a variant's figures are its own.
bool IsProductOrLog(const std::string& name) {
  const std::string upper = UpperCase(name);
  static const char* const kExtensions[] = {
      ".LOG", ".OUT", ".BIT", ".QBT", ".PRG", ".JED", ".TIM",
      ".VMF", ".IMG", ".WRN", ".BAT", ".ERR", ".QZB", ".QDL"};
  for (const char* extension : kExtensions) {
    const std::size_t n = std::strlen(extension);
    if (upper.size() > n && upper.compare(upper.size() - n, n, extension) == 0)
      return true;
  }
  // Nor the run record, nor the lock of a step running in the project.
  return upper.rfind(UpperCase(kRunRecordFileName), 0) == 0 ||
         upper.rfind(UpperCase(kProjectLockFileName), 0) == 0;
}

bool IsDesignSource(const std::string& relative) {
  const std::string upper = UpperCase(relative);
  auto endsWith = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    return upper.size() > n && upper.compare(upper.size() - n, n, tail) == 0;
  };
  return upper.rfind("SCH/", 0) == 0 || endsWith(".VHD") || endsWith(".ABL");
}

// The file layer's failure as a text naming the file, its error state
// cleared: these routines report by text.
std::string Why(const std::string& what, const std::string& path) {
  std::string why = what + " " + path + ": " + LastErrorText();
  ClearDosError();
  return why;
}

// Copies the bytes, cloning the blocks when the file system shares them.
// Empty text, or why not (no partial target is left). The copies of a
// variant are not flushed one by one: a crash loses only an exploration
// that is made again; what goes into the project is (see ReplaceFileFrom).
std::string CloneOrCopy(const std::string& source, const std::string& target,
                        bool& cloned, std::int64_t& bytes, bool sync = false) {
  const CopyDone done = CloneFile(source, target, sync);
  if (!DosError()) {
    cloned = done.cloned;
    bytes += done.bytesCopied;
    return {};
  }
  switch (FailedFileStep()) {
  case FileStep::Open:
  case FileStep::Read:
    return Why("cannot read", source);
  case FileStep::Create:
    return Why("cannot create", target);
  case FileStep::Write:
  case FileStep::Close:
    break;
  }
  return Why("cannot write", target);
}

// What an exploration leaves in explore/: the numbered copies, the
// results, the record of the project at the start and the cluster's
// script and outputs.
bool IsExplorationEntry(const std::string& name, fs::file_type type) {
  const bool number = !name.empty() && name.size() <= 2 &&
                      name.find_first_not_of("0123456789") == std::string::npos;
  if (number)
    return type == fs::file_type::directory || type == fs::file_type::symlink;
  if (type != fs::file_type::regular && type != fs::file_type::symlink)
    return false;
  if (name == kResultsFileName || name == kStartFactsFileName ||
      name == "variants.sh" || name == kArrayRecordFileName)
    return true;
  // slurm-<task>.out
  const std::string middle =
      name.size() > 10 && name.rfind("slurm-", 0) == 0 &&
              name.compare(name.size() - 4, 4, ".out") == 0
          ? name.substr(6, name.size() - 10)
          : std::string();
  return !middle.empty() &&
         middle.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string ExploreDirectory(const std::string& project) {
  return (fs::path(project) / kExploreDirectory).string();
}

std::string VariantDirectory(const std::string& project, int number) {
  return (fs::path(ExploreDirectory(project)) / std::to_string(number))
      .string();
}

std::vector<std::string> FilesToCopy(const std::string& project) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(project, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) {
      if (!IsProductOrLog(name))
        files.push_back(name);
    } else if (entry.is_directory(typeError) && SameLetters(name, "SCH")) {
      for (const auto& inner : fs::directory_iterator(entry.path(), ec))
        if (inner.is_regular_file(typeError))
          files.push_back(name + "/" + inner.path().filename().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string MakeVariantCopy(const std::string& project,
                            const std::vector<std::string>& files, int number,
                            CopyCounts& counts) {
  return MakeProjectCopy(project, files, VariantDirectory(project, number),
                         counts);
}

std::string MakeProjectCopy(const std::string& project,
                            const std::vector<std::string>& files,
                            const std::string& copyDirectory,
                            CopyCounts& counts) {
  const fs::path copy = copyDirectory;
  RemoveTree(copy.string());
  ClearDosError();
  std::string problem;
  for (const std::string& relative : files) {
    const fs::path source = fs::path(project) / relative;
    const fs::path target = copy / relative;
    MakeDirectories(target.parent_path().string());
    if (DosError()) {
      problem = Why("cannot make the directory", target.parent_path().string());
      break;
    }
    bool cloned = false;
    std::int64_t bytes = 0;
    // A shared block is as safe as a copy; a hard link only for files no
    // run writes.
    problem = CloneOrCopy(source.string(), target.string(), cloned, bytes);
    if (problem.empty() && !cloned && IsDesignSource(relative)) {
      RemoveTree(target.string());
      HardLink(source.string(), target.string());
      if (!DosError()) {
        ++counts.linked;
        continue;
      }
      ClearDosError();
      problem = CloneOrCopy(source.string(), target.string(), cloned, bytes);
    }
    if (!problem.empty())
      break;
    if (cloned) {
      ++counts.cloned;
    } else {
      ++counts.copied;
      counts.bytesCopied += bytes;
    }
  }
  if (!problem.empty()) {
    RemoveTree(copy.string());
    ClearDosError();
  }
  return problem;
}

std::string ExploreLinkProblem(const std::string& project) {
  const std::string dir = ExploreDirectory(project);
  if (!IsLink(dir))
    return {};
  std::error_code ec;
  const fs::path target = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(target, ec))
    return dir + " is a link to no directory: remove the link";
  const fs::path home = fs::canonical(project, ec);
  if (ec)
    return "cannot read " + project + ": " + ec.message();
  // Clearing would remove the project itself, or a project beside it.
  auto within = [](const fs::path& inner, const fs::path& outer) {
    const auto [end, rest] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
  };
  const std::string what = dir + " is a link to " + target.string();
  if (within(target, home))
    return what + ", inside the project: remove the link";
  if (within(home, target))
    return what + ", which holds the project: remove the link";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(target, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (!IsExplorationEntry(name, entry.symlink_status(typeError).type()))
      names.push_back(name);
  }
  if (ec)
    return "cannot read " + target.string() + ": " + ec.message();
  std::sort(names.begin(), names.end());
  std::string foreign;
  for (const std::string& name : names)
    foreign += (foreign.empty() ? "" : ", ") + name;
  if (!foreign.empty())
    return what + ", which holds what no exploration made (" + foreign +
           "): point it at an empty directory or remove the link";
  return {};
}

std::string ClearExploreDirectory(const std::string& project) {
  // explore/ itself may be a link (the copies kept on another disk), but
  // only to a directory of an exploration's own; what is in it goes, and a
  // link among that goes itself, never where it points.
  if (std::string problem = ExploreLinkProblem(project); !problem.empty())
    return problem;
  const std::string dir = ExploreDirectory(project);
  std::error_code ec;
  if (!fs::exists(dir, ec))
    return {};
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    RemoveTree(entry.path().string());
    if (DosError())
      return Why("cannot remove", entry.path().string());
  }
  return ec ? "cannot read " + dir + ": " + ec.message() : std::string();
}

std::string ReplaceFileFrom(const std::string& source,
                            const std::string& target) {
  // Into the project: flushed before it takes the old file's place, and
  // the directory after, so a crash leaves the old file or the new one.
  const std::string temporary = target + ".kelt-new";
  bool cloned = false;
  std::int64_t bytes = 0;
  std::string problem = CloneOrCopy(source, temporary, cloned, bytes, true);
  if (!problem.empty())
    return problem;
  RenameFile(temporary, target);
  if (DosError()) {
    problem = Why("cannot replace", target);
    RemoveTree(temporary);
    ClearDosError();
  }
  return problem;
}

} // namespace kelt::flow
