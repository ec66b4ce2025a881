// The tool's start decided before it is forked.
#include "LaunchPlan.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Paths.h"
#include "observe/preload/ProgramKind.h"

namespace kelt::observe {
namespace {

// Gives the names to try in order. A command with a slash is taken as it stands, without a search.
// An empty PATH element means the current directory: "/a::/b" and "snl" give "/a/snl", "snl",
// "/b/snl".
std::vector<std::string> Candidates(const std::string& command) {
  if (command.find('/') != std::string::npos)
    return {command};
  const char* set = std::getenv("PATH");
  const std::string search = set != nullptr ? set : "/bin:/usr/bin";
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = search.find(':', at);
    // For the last element colon is npos, and the count is then large enough for substr to take
    // the rest.
    const std::string dir = search.substr(at, colon - at);
    out.push_back(dir.empty() ? command : dir + "/" + command);
    if (colon == std::string::npos)
      return out;
    at = colon + 1;
  }
}

} // namespace

LaunchPlan PlanLaunch(const std::string& command, const std::string& self,
                      const std::string& cwd) {
  LaunchPlan plan;
  if (command.empty())
    return plan;
  for (const std::string& candidate : Candidates(command)) {
    const std::string path = Normalised(cwd, candidate);
    struct stat st;
    if (stat(path.c_str(), &st) < 0) {
      // Other errors, such as a directory that may not be searched, end the search with program
      // empty; the lookups so far are kept.
      if (errno != ENOENT && errno != ENOTDIR)
        return plan;
      plan.lookups.push_back({AccessKind::Absent, self, path});
      continue;
    }
    plan.lookups.push_back(
        {AccessKind::Execute, std::string(BaseName(path)), path});
    // exec goes on past a file it may not run, as the search does.
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) < 0)
      continue;
    // Kept as the search spelt it, so a relative name still depends on the directory.
    plan.program = candidate;
    plan.preload =
        KeltProgramKindOf(AT_FDCWD, path.c_str()) == KELT_PRELOADABLE_PROGRAM;
    return plan;
  }
  return plan;
}

} // namespace kelt::observe
