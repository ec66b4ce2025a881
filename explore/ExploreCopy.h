// The copies an exploration runs in: <project>/explore/<n>/ with what the
// implementation reads of the project (its top-level files and the SCH
// directory, without earlier products, logs, the run record and the
// exploration itself). Files are cloned where the file system can share
// their blocks; design sources, which the implementation only reads, are
// hard-linked where it cannot; everything else is copied, so nothing run
// in a copy can write into the project's own files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelt::flow {

inline constexpr const char* kExploreDirectory = "explore";
// The facts of the project's files as they were when the exploration
// began, in explore/: what Adopt may replace must still be so.
inline constexpr const char* kStartFactsFileName = "project.facts";

// <project>/explore
std::string ExploreDirectory(const std::string& project);
// <project>/explore/<number>
std::string VariantDirectory(const std::string& project, int number);

// How the files of one copy were made.
struct CopyCounts {
  int cloned = 0;
  int linked = 0;
  int copied = 0;
  std::int64_t bytesCopied = 0;
};

// The files of the project a copy takes, relative to the project.
std::vector<std::string> FilesToCopy(const std::string& project);

// Makes the copy (removing an older one of that number first). Empty text
// on success; otherwise why, with the file, and no copy is left.
std::string MakeVariantCopy(const std::string& project,
                            const std::vector<std::string>& files, int number,
                            CopyCounts& counts);

// The same into any directory (removed first): a rebuild's scratch copy.
std::string MakeProjectCopy(const std::string& project,
                            const std::vector<std::string>& files,
                            const std::string& copyDirectory,
                            CopyCounts& counts);

// Why explore/ must not be cleared or written: it is a link to a directory
// that is not an exploration's own (missing, the project, inside it or
// above it, or holding anything an exploration does not leave there).
// Empty when it is no link or a usable one (the copies on another disk).
std::string ExploreLinkProblem(const std::string& project);

// Removes what an earlier exploration left under explore/ (copies, the
// results, the scripts). Empty text, or why not (ExploreLinkProblem among
// it: nothing is removed then).
std::string ClearExploreDirectory(const std::string& project);

// Copies one file over another through a temporary file beside it, so a
// failure leaves the target as it was. Empty text, or why not.
std::string ReplaceFileFrom(const std::string& source,
                            const std::string& target);

} // namespace kelt::flow
