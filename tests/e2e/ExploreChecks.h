// The exploration end-to-end tests' fixture and what they look at after a
// run: the make tool's runs in every copy's run record, how many of them
// overlapped, the project's files, and processes left in the copies.
#pragma once

#include "HeadlessFixture.h"

#include "record/RunRecord.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

// The demo project as after a first implementation: its profile set up by
// the checks, its products and run record there.
class ExploreFixture : public HeadlessE2E {
protected:
  void ImplementOnce() {
    const Finished done = Run({"--run", "implement"});
    ASSERT_EQ(done.status, 0) << done.err;
  }
};

struct Interval {
  RunClock::time_point started;
  RunClock::time_point ended;
};

// The qbuild runs recorded in the run records of the copies under explore/.
inline std::vector<Interval> QbuildRuns(const std::string& project) {
  std::vector<Interval> runs;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(project + "/explore", ec)) {
    const std::string db =
        entry.path().string() + "/" + flow::kRunRecordFileName;
    if (!std::filesystem::exists(db))
      continue;
    flow::RunRecord record;
    if (!record.Open(db))
      continue;
    for (const flow::RunRow& row :
         record.Runs(ChartStep::Implementation, "", 100))
      if (row.command.rfind("qbuild", 0) == 0)
        runs.push_back({row.started, row.ended});
  }
  return runs;
}

// The most runs that were running at one moment.
inline int MostAtOnce(const std::vector<Interval>& runs) {
  std::vector<std::pair<RunClock::time_point, int>> events;
  for (const Interval& r : runs) {
    events.emplace_back(r.started, +1);
    events.emplace_back(r.ended, -1);
  }
  // An end and a start at the same moment do not overlap.
  std::sort(events.begin(), events.end());
  int now = 0;
  int most = 0;
  for (const auto& [when, step] : events) {
    now += step;
    most = std::max(most, now);
  }
  return most;
}

// Every file of the project outside explore/ with its bytes.
inline std::map<std::string, std::string>
ProjectFiles(const std::string& project) {
  std::map<std::string, std::string> files;
  const std::filesystem::path root(project);
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string relative =
        std::filesystem::relative(it->path(), root).string();
    if (relative == "explore") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file())
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[relative] = bytes.str();
  }
  return files;
}

// Running processes whose working directory lies under the directory.
inline std::vector<std::string> ProcessesIn(const std::string& directory) {
  std::vector<std::string> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return found;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // A process that has ended but is not yet reaped is not left running.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string statLine;
    std::getline(stat, statLine);
    const std::size_t close = statLine.rfind(')');
    if (close == std::string::npos || close + 2 >= statLine.size() ||
        statLine[close + 2] == 'Z')
      continue;
    char cwd[4096];
    const ssize_t n =
        ::readlink(("/proc/" + pid + "/cwd").c_str(), cwd, sizeof cwd - 1);
    if (n <= 0)
      continue;
    const std::string path(cwd, static_cast<std::size_t>(n));
    if (path.rfind(directory, 0) != 0)
      continue;
    std::ifstream cmdline("/proc/" + pid + "/cmdline");
    std::string command;
    std::getline(cmdline, command, '\0');
    found.push_back(pid + " " + command + " in " + path + " (" +
                    statLine.substr(close + 2, 1) + ")");
  }
  ::closedir(proc);
  return found;
}

} // namespace kelt::test
